#include "foundation/image/conversion.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/fileformat.h"

#include <cstddef>

namespace foundation
{

namespace
{
    template <typename Transfer>
    void convert_tile(Tile& tile, Transfer transfer)
    {
        const std::size_t pixel_count = tile.get_pixel_count();

        switch (tile.get_channel_count())
        {
          case 3:
            for (std::size_t i = 0; i < pixel_count; ++i)
            {
                Color3f c;
                tile.get_pixel(i, c);
                tile.set_pixel(i, saturate(transfer(c)));
            }
            break;

          case 4:
            for (std::size_t i = 0; i < pixel_count; ++i)
            {
                Color4f c;
                tile.get_pixel(i, c);

                Color3f rgb = c.rgb();
                if (c.a != 0.0f)
                    rgb *= 1.0f / c.a;

                const float alpha = c.a < 0.0f ? 0.0f : c.a > 1.0f ? 1.0f : c.a;
                rgb = saturate(transfer(rgb)) * alpha;

                tile.set_pixel(i, Color4f(rgb, alpha));
            }
            break;

          default:
            break;
        }
    }

    template <typename Transfer>
    void convert_image(Image& image, Transfer transfer)
    {
        const CanvasProperties& props = image.properties();

        for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
        {
            for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
                convert_tile(image.tile(tx, ty), transfer);
        }
    }

    Color3f decode(const Color3f& c) { return fast_srgb_to_linear_rgb(c); }
    Color3f encode(const Color3f& c) { return fast_linear_rgb_to_srgb(c); }
}

void convert_srgb_to_linear_rgb(Tile& tile)
{
    convert_tile(tile, decode);
}

void convert_linear_rgb_to_srgb(Tile& tile)
{
    convert_tile(tile, encode);
}

void convert_srgb_to_linear_rgb(Image& image)
{
    convert_image(image, decode);
}

void convert_linear_rgb_to_srgb(Image& image)
{
    convert_image(image, encode);
}

bool is_linear_image_file_format(const std::string& path)
{
    const std::string ext = get_lowercase_extension(path);
    return ext == ".exr" || ext == ".tiff" || ext == ".tif" || ext == ".hdr";
}

}   // namespace foundation
