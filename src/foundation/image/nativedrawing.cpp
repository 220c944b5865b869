/*
 * Writes into raw buffers by copying pixel bytes unchanged, so the caller must supply pixels
 * already in the buffer's format and a buffer covering the whole area touched. Lines share one
 * stepping loop, while fills and tile copies proceed row by row.
 */
#include "foundation/image/nativedrawing.h"

#include <cstring>

namespace foundation
{

void NativeDrawing::clear(
    std::uint8_t*           dest,
    const std::size_t       width,
    const std::size_t       height,
    const std::size_t       row_stride,
    const std::uint8_t*     pixel,
    const std::size_t       pixel_size)
{
    if (width == 0)
        return;

    // The first row is built pixel by pixel, then serves as the source for the rows below.
    for (std::size_t x = 0; x < width; ++x)
        std::memcpy(dest + x * pixel_size, pixel, pixel_size);

    // Bytes between row_size and row_stride keep their content.
    const std::size_t row_size = width * pixel_size;
    for (std::size_t y = 1; y < height; ++y)
        std::memcpy(dest + y * row_stride, dest, row_size);
}

void NativeDrawing::draw_hline(
    std::uint8_t*           dest,
    const std::ptrdiff_t    length,
    const std::uint8_t*     pixel,
    const std::size_t       pixel_size)
{
    // A horizontal line is a vertical one whose rows are one pixel apart.
    draw_vline(dest, pixel_size, length, pixel, pixel_size);
}

void NativeDrawing::draw_vline(
    std::uint8_t*           dest,
    const std::size_t       row_stride,
    const std::ptrdiff_t    length,
    const std::uint8_t*     pixel,
    const std::size_t       pixel_size)
{
    // The stride becomes signed before it is negated. With row_stride 100 and length -3, the
    // writes land at offsets 0, -100 and -200.
    const std::ptrdiff_t step = length < 0 ? -static_cast<std::ptrdiff_t>(row_stride) : static_cast<std::ptrdiff_t>(row_stride);
    const std::ptrdiff_t count = length < 0 ? -length : length;

    for (std::ptrdiff_t i = 0; i < count; ++i)
        std::memcpy(dest + i * step, pixel, pixel_size);
}

void NativeDrawing::blit(
    std::uint8_t*           dest,
    const std::size_t       row_stride,
    const Tile&             tile)
{
    const std::size_t row_size = tile.get_width() * tile.get_pixel_size();

    for (std::size_t y = 0; y < tile.get_height(); ++y)
        std::memcpy(dest + y * row_stride, tile.pixel(0, y), row_size);
}

}   // namespace foundation
