#include "foundation/utility/testutils.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/math/scalar.h"

#include <fstream>
#include <iterator>

namespace foundation
{

bool load_text_file(const std::string& filename, std::string& contents)
{
    std::ifstream file(filename.c_str());

    if (!file.is_open())
        return false;

    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool compare_text_files(const std::string& filename1, const std::string& filename2)
{
    std::string contents1, contents2;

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

    if (props1.m_canvas_width != props2.m_canvas_width ||
        props1.m_canvas_height != props2.m_canvas_height ||
        props1.m_channel_count != props2.m_channel_count)
        return false;

    const std::size_t channel_count = props1.m_channel_count;

    for (std::size_t y = 0; y < props1.m_canvas_height; ++y)
    {
        for (std::size_t x = 0; x < props1.m_canvas_width; ++x)
        {
            float a[4], b[4];
            image1.get_pixel(x, y, a, channel_count);
            image2.get_pixel(x, y, b, channel_count);

            for (std::size_t c = 0; c < channel_count; ++c)
            {
                if (!feq(a[c], b[c], eps))
                    return false;
            }
        }
    }

    return true;
}

}   // namespace foundation
