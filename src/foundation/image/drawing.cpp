/*
 * Paints rectangles, dots and bitmaps into a tiled image one pixel at a time: a pixel is read from
 * the canvas, mixed with the new colour and written back into the tile that holds it. Rectangles
 * and dots mix with a straight opacity, bitmaps as premultiplied colour. The loops clip against
 * the canvas before they touch a pixel, since blend_pixel and write_pixel compare no coordinates
 * with its size.
 */
#include "foundation/image/drawing.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

#include <algorithm>
#include <cstdint>

namespace foundation
{

namespace
{
    // Coverage of the dot out of 255, indexed by row, then column: full in the four middle pixels,
    // faintest at the corners.
    const std::uint8_t DotAlphaMask[4][4] =
    {
        {  24, 171, 178,  48 },
        { 159, 255, 255, 207 },
        { 183, 255, 255, 231 },
        {  64, 227, 241, 112 }
    };

    // Splits canvas coordinates into a tile and a pixel within it: with tiles 32 wide, x = 70 is
    // column 6 of tile 2.
    void write_pixel(Image& image, const std::size_t x, const std::size_t y, const Color4f& color)
    {
        const CanvasProperties& props = image.properties();
        image.tile(x / props.m_tile_width, y / props.m_tile_height).set_pixel(
            x % props.m_tile_width, y % props.m_tile_height, color);
    }
}

void Drawing::draw_filled_rect(
    Image&                  image,
    const Vector2i&         from,
    const Vector2i&         to,
    const Color4f&          color)
{
    const CanvasProperties& props = image.properties();
    const int w = static_cast<int>(props.m_canvas_width);
    const int h = static_cast<int>(props.m_canvas_height);

    // Cutting the corners to the canvas keeps negative values out of the conversion to std::size_t
    // below. A rectangle wholly outside, or with from beyond to, leaves an empty range and paints
    // nothing.
    const int x0 = std::max(from[0], 0);
    const int y0 = std::max(from[1], 0);
    const int x1 = std::min(to[0], w - 1);
    const int y1 = std::min(to[1], h - 1);

    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
            blend_pixel(image, x, y, color, color.a);
    }
}

void Drawing::draw_dot(
    Image&                  image,
    const Vector2d&         position,
    const Color4f&          color)
{
    const CanvasProperties& props = image.properties();
    const std::int64_t w = static_cast<std::int64_t>(props.m_canvas_width);
    const std::int64_t h = static_cast<std::int64_t>(props.m_canvas_height);

    const std::int64_t cx = static_cast<std::int64_t>(w * position[0]);
    const std::int64_t cy = static_cast<std::int64_t>(h * position[1]);

    for (std::int64_t j = 0; j < 4; ++j)
    {
        for (std::int64_t i = 0; i < 4; ++i)
        {
            // The dot reaches from two pixels before the centre to one after it: on a canvas 100
            // wide, position 0.5 gives cx = 50 and columns 48 to 51.
            const std::int64_t x = cx - 2 + i;
            const std::int64_t y = cy - 2 + j;

            if (x < 0 || y < 0 || x >= w || y >= h)
                continue;

            const float alpha = (DotAlphaMask[j][i] * 0.003921569f) * color.a;
            blend_pixel(image, static_cast<std::size_t>(x), static_cast<std::size_t>(y), color, alpha);
        }
    }
}

void Drawing::blit_bitmap(
    Image&                  image,
    const Vector2i&         position,
    const void*             bitmap,
    const std::size_t       width,
    const std::size_t       height,
    const PixelFormat       format,
    const Color4f&          tint)
{
    const CanvasProperties& props = image.properties();
    const int w = static_cast<int>(props.m_canvas_width);
    const int h = static_cast<int>(props.m_canvas_height);
    const std::size_t pixel_size = 4 * Pixel::size(format);
    const std::uint8_t* pixels = static_cast<const std::uint8_t*>(bitmap);

    for (std::size_t y = 0; y < height; ++y)
    {
        for (std::size_t x = 0; x < width; ++x)
        {
            const int tx = position[0] + static_cast<int>(x);
            const int ty = position[1] + static_cast<int>(y);

            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;

            const std::uint8_t* src = pixels + (y * width + x) * pixel_size;
            Color4f s(0.0f);
            Pixel::convert_from_format(format, src, src + pixel_size, 1, &s[0], 1);
            // The tint scales alpha too, so fading to half takes 0.5 in all four channels.
            s *= tint;

            Color4f background(0.0f);
            image.get_pixel(tx, ty, background);

            // Half-opaque red, (0.5, 0, 0, 0.5), over opaque white gives (1, 0.5, 0.5, 1).
            write_pixel(image, tx, ty, s + (1.0f - s.a) * background);
        }
    }
}

// color.a is not read here; callers put it into alpha.
void Drawing::blend_pixel(
    Image&                  image,
    const std::size_t       x,
    const std::size_t       y,
    const Color4f&          color,
    const float             alpha)
{
    Color4f background(0.0f);
    image.get_pixel(x, y, background);

    write_pixel(
        image, x, y,
        Color4f(
            alpha * color.r + (1.0f - alpha) * background.r,
            alpha * color.g + (1.0f - alpha) * background.g,
            alpha * color.b + (1.0f - alpha) * background.b,
            alpha + (1.0f - alpha) * background.a));
}

}   // namespace foundation
