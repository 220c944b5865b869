#pragma once

#include "foundation/image/tile.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// Fills and copies on raw byte buffers (display buffers); a pixel is given as its
// bytes and their count.
//

class NativeDrawing
{
  public:
    // A width x height rectangle, rows row_stride bytes apart.
    static void clear(
        std::uint8_t*           dest,
        const std::size_t       width,
        const std::size_t       height,
        const std::size_t       row_stride,
        const std::uint8_t*     pixel,
        const std::size_t       pixel_size);

    // |length| pixels to the right (positive length) or to the left (negative).
    static void draw_hline(
        std::uint8_t*           dest,
        const std::ptrdiff_t    length,
        const std::uint8_t*     pixel,
        const std::size_t       pixel_size);

    // |length| pixels downwards (positive length) or upwards (negative).
    static void draw_vline(
        std::uint8_t*           dest,
        const std::size_t       row_stride,
        const std::ptrdiff_t    length,
        const std::uint8_t*     pixel,
        const std::size_t       pixel_size);

    // The tile's rows as they are; the destination uses the tile's format and layout.
    static void blit(
        std::uint8_t*           dest,
        const std::size_t       row_stride,
        const Tile&             tile);
};

}   // namespace foundation
