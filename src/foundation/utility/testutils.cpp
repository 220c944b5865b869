/*
 * Gives tests the means to compare output files and images with references and to look at point
 * sets. The comparisons answer false on the first mismatch and do not say where it lies. For point
 * sets, fit_point_cloud_to_image brings arbitrary coordinates into the unit square that
 * write_point_cloud_image expects, so it runs first unless the points already lie there.
 */
#include "foundation/utility/testutils.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/drawing.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/math/scalar.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace foundation
{

bool load_text_file(const std::string& filename, std::string& contents)
{
    std::ifstream file(filename.c_str());

    // On this path contents keeps its former value.
    if (!file.is_open())
        return false;

    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool compare_text_files(const std::string& filename1, const std::string& filename2)
{
    std::string contents1, contents2;

    // An unreadable file counts as a difference, so two missing files do not compare equal.
    if (!load_text_file(filename1, contents1))
        return false;

    if (!load_text_file(filename2, contents2))
        return false;

    return contents1 == contents2;
}

bool are_images_feq(const Image& image1, const Image& image2, const float eps)
{
    const CanvasProperties& props1 = image1.properties();
    const CanvasProperties& props2 = image2.properties();

    // Checked first, because the loops below index both images with the first one's dimensions.
    // Tile size and pixel format are not compared.
    if (props1.m_canvas_width != props2.m_canvas_width ||
        props1.m_canvas_height != props2.m_canvas_height ||
        props1.m_channel_count != props2.m_channel_count)
        return false;

    const std::size_t channel_count = props1.m_channel_count;
    // Allocated once and overwritten for each pixel.
    std::vector<float> a(channel_count), b(channel_count);

    for (std::size_t y = 0; y < props1.m_canvas_height; ++y)
    {
        for (std::size_t x = 0; x < props1.m_canvas_width; ++x)
        {
            image1.get_pixel(x, y, a.data(), channel_count);
            image2.get_pixel(x, y, b.data(), channel_count);

            for (std::size_t c = 0; c < channel_count; ++c)
            {
                if (!feq(a[c], b[c], eps))
                    return false;
            }
        }
    }

    return true;
}

void fit_point_cloud_to_image(std::vector<Vector2d>& points)
{
    if (points.empty())
        return;

    // Starting from the opposite extremes lets the first point set both corners. The upper corner
    // needs -max(), since numeric_limits<double>::min() is the smallest positive normal number.
    Vector2d min_corner(std::numeric_limits<double>::max());
    Vector2d max_corner(-std::numeric_limits<double>::max());

    for (const Vector2d& p : points)
    {
        for (std::size_t d = 0; d < 2; ++d)
        {
            min_corner[d] = std::min(min_corner[d], p[d]);
            max_corner[d] = std::max(max_corner[d], p[d]);
        }
    }

    const Vector2d extent = max_corner - min_corner;
    // One scale for both axes keeps the aspect ratio. Points (0,0) and (4,2) have extent (4,2),
    // which gives 0.8 / 4 = 0.2.
    const double scale = 0.8 / std::max(extent[0], extent[1]);

    Vector2d offset;
    // Halves the space left over on each axis. In the same example the offsets are (1 - 0.8) / 2 =
    // 0.1 and (1 - 0.4) / 2 = 0.3, so (0,0) goes to (0.1,0.3) and (4,2) to (0.9,0.7).
    for (std::size_t d = 0; d < 2; ++d)
        offset[d] = (1.0 - extent[d] * scale) * 0.5;

    for (Vector2d& p : points)
    {
        for (std::size_t d = 0; d < 2; ++d)
            p[d] = (p[d] - min_corner[d]) * scale + offset[d];
    }
}

void write_point_cloud_image(
    const std::string&              filename,
    const std::size_t               width,
    const std::size_t               height,
    const std::vector<Vector2d>&    points)
{
    Image image(width, height, 32, 32, 4, PixelFormatFloat);
    image.clear(Color4f(0.0f, 0.0f, 0.0f, 1.0f));

    for (const Vector2d& p : points)
        Drawing::draw_dot(image, p, Color4f(1.0f));

    GenericImageFileWriter writer(filename.c_str());
    // The writer is given a pointer, so the image has to exist until write() is done.
    writer.append_image(&image);
    writer.write();
}

void write_point_cloud_image(
    const std::string&              filename,
    const std::vector<Vector2d>&    points)
{
    write_point_cloud_image(filename, 512, 512, points);
}

}   // namespace foundation
