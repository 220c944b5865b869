#pragma once

#include "foundation/image/color.h"
#include "foundation/image/pixel.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation { class Image; }

namespace foundation
{

//
// Primitives that paint into four-channel images of any pixel format, blending
// with what is there and clipping against the canvas.
//

class Drawing
{
  public:
    // Corners inclusive; blends with the colour's opacity.
    static void draw_filled_rect(
        Image&                  image,
        const Vector2i&         from,
        const Vector2i&         to,
        const Color4f&          color);

    // A 4 x 4 anti-aliased dot at a position in [0, 1]^2, (0, 0) the top-left corner.
    static void draw_dot(
        Image&                  image,
        const Vector2d&         position,
        const Color4f&          color);

    // Composites a bitmap of width x height RGBA pixels of the given format, rows from
    // the top without padding, multiplied by the tint, as premultiplied colour.
    static void blit_bitmap(
        Image&                  image,
        const Vector2i&         position,
        const void*             bitmap,
        const std::size_t       width,
        const std::size_t       height,
        const PixelFormat       format,
        const Color4f&          tint);

    // Blends the colour over pixel (x, y) of the canvas with the given opacity,
    // straight alpha: c = alpha * colour + (1 - alpha) * background per colour
    // channel, alpha + (1 - alpha) * background opacity.
    static void blend_pixel(
        Image&                  image,
        const std::size_t       x,
        const std::size_t       y,
        const Color4f&          color,
        const float             alpha);
};

}   // namespace foundation
