/*
 * Reduces images to single figures by summing over their pixels in double precision. The luminance
 * walk goes tile by tile over one image, while the comparison reads two images by canvas position,
 * so their tilings may differ. The comparison calls the size check first and throws on a mismatch,
 * which lets its loops take their bounds from the first image alone.
 */
#include "foundation/image/analysis.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

#include <cmath>
#include <cstddef>

namespace foundation
{

double compute_average_luminance(const Image& image)
{
    const CanvasProperties& props = image.properties();

    double sum = 0.0;
    std::size_t count = 0;

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
        {
            const Tile& tile = image.tile(tx, ty);

            // The bounds come from the tile itself, as tiles of the last column and row may be cut
            // short.
            for (std::size_t y = 0; y < tile.get_height(); ++y)
            {
                for (std::size_t x = 0; x < tile.get_width(); ++x)
                {
                    Color4f c(0.0f);
                    tile.get_pixel(x, y, c);

                    // This test must precede the clamp, whose comparison is false for NaN and
                    // would let it through into the sum.
                    if (std::isnan(c.r) || std::isnan(c.g) || std::isnan(c.b))
                        continue;

                    sum += luminance(clamp_low(c.rgb(), 0.0f));
                    ++count;
                }
            }
        }
    }

    return count > 0 ? sum / count : 0.0;
}

bool are_images_compatible(const Image& image1, const Image& image2)
{
    const CanvasProperties& props1 = image1.properties();
    const CanvasProperties& props2 = image2.properties();

    return
        props1.m_canvas_width == props2.m_canvas_width &&
        props1.m_canvas_height == props2.m_canvas_height;
}

double compute_rms_deviation(const Image& image1, const Image& image2)
{
    if (!are_images_compatible(image1, image2))
        throw ExceptionIncompatibleImages();

    const CanvasProperties& props = image1.properties();

    double sum = 0.0;

    for (std::size_t y = 0; y < props.m_canvas_height; ++y)
    {
        for (std::size_t x = 0; x < props.m_canvas_width; ++x)
        {
            Color3f c1, c2;
            image1.get_pixel(x, y, c1);
            image2.get_pixel(x, y, c2);

            const Color3f d = c1 - c2;
            sum += (d.r * d.r + d.g * d.g) + d.b * d.b;
        }
    }

    // Each pixel adds three squared differences, hence the factor 3: images that differ by (0.3,
    // 0, 0) everywhere give sqrt(0.09 / 3), about 0.173.
    return std::sqrt(sum / (props.m_pixel_count * 3.0));
}

}   // namespace foundation
