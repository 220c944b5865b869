/*
 * Converts tiles and images between sRGB and linear RGB in place, and brings finite values that a
 * half float can't hold back into range. Image conversions visit the tiles one at a time and hand
 * each to the per-tile routine, which applies the transfer function pixel by pixel. Range limiting
 * instead leaves its input untouched and makes a copy only when some value needs changing. A
 * separate check classifies file formats by extension alone.
 */
#include "foundation/image/conversion.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/utility/fileformat.h"

#include <cmath>
#include <cstddef>

namespace foundation
{

namespace
{
    // Tiles with neither three nor four channels are left unchanged. Results are saturated, so
    // values above 1 don't survive the conversion.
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

                // The transfer curve is not linear, so it must see colour without alpha multiplied
                // in. When decoding, a stored 0.25 at alpha 0.5 becomes 0.5, decodes to about
                // 0.214 and is stored as about 0.107. Zero alpha skips the division, and the final
                // product is then black.
                Color3f rgb = c.rgb();
                if (c.a != 0.0f)
                    rgb *= 1.0f / c.a;

                // The division above uses the stored alpha; only the multiplication and the
                // written alpha use the clamped one.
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

    // Calls the visitor with each channel value of the image, by tile, pixel and channel:
    // visit(tile, pixel, channel, value).
    template <typename ImageType, typename Visit>
    void for_each_value(ImageType& image, Visit visit)
    {
        const CanvasProperties& props = image.properties();

        for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
        {
            for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
            {
                // Deduces a const tile for a const image, so one traversal serves both the
                // counting and the modifying visitor.
                auto& tile = image.tile(tx, ty);

                for (std::size_t i = 0, e = tile.get_pixel_count(); i < e; ++i)
                {
                    for (std::size_t c = 0, n = tile.get_channel_count(); c < n; ++c)
                        visit(tile, i, c, tile.template get_component<float>(i, c));
                }
            }
        }
    }

    // Infinities and NaNs are not reported, so they pass through limiting unchanged.
    bool is_beyond_half_float_range(const float value)
    {
        return std::isfinite(value) && std::abs(value) > MaxHalfFloat;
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

// The result refers either to the input or to the copy owned by storage, so both must outlive its
// use. With a zero count, storage is not touched.
const Image& limit_to_half_float_range(const Image& image, std::unique_ptr<Image>& storage, std::size_t& count)
{
    count = 0;
    for_each_value(
        image,
        [&count](const Tile&, std::size_t, std::size_t, const float value)
        {
            if (is_beyond_half_float_range(value))
                ++count;
        });

    if (count == 0)
        return image;

    storage.reset(new Image(image));
    for_each_value(
        *storage,
        [](Tile& tile, const std::size_t i, const std::size_t c, const float value)
        {
            // Keeps the sign: -1e6 becomes -MaxHalfFloat.
            if (is_beyond_half_float_range(value))
                tile.set_component(i, c, std::copysign(MaxHalfFloat, value));
        });

    return *storage;
}

bool is_linear_image_file_format(const std::string& path)
{
    const std::string ext = get_lowercase_extension(path);
    return ext == ".exr" || ext == ".tiff" || ext == ".tif" || ext == ".hdr";
}

}   // namespace foundation
