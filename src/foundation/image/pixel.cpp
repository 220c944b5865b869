/*
 * Holds the run-time side of component conversion: two lookups by format, and routines whose
 * source and destination types are both known only as enumeration values. A conversion picks the
 * source type first, then hands a typed pointer to convert_to_format, which picks the destination
 * type. Shuffled conversion is built on top, as one strided pass per kept channel.
 */
#include "foundation/image/pixel.h"

namespace foundation
{

const char* pixel_format_name(const PixelFormat format)
{
    switch (format)
    {
      case PixelFormatUInt8: return "uint8";
      case PixelFormatUInt16: return "uint16";
      case PixelFormatUInt32: return "uint32";
      case PixelFormatHalf: return "half";
      case PixelFormatFloat: return "float";
      case PixelFormatDouble: return "double";
      default: return "";
    }
}

std::size_t Pixel::size(const PixelFormat format)
{
    switch (format)
    {
      case PixelFormatUInt8: return 1;
      case PixelFormatUInt16: return 2;
      case PixelFormatUInt32: return 4;
      case PixelFormatHalf: return 2;
      case PixelFormatFloat: return 4;
      case PixelFormatDouble: return 8;
      default: return 0;
    }
}

// These emit the functions that pixel.h declares as extern templates. The two lists must match, or
// callers may fail to link.
template void Pixel::convert_to_format<Half>(const Half*, const Half*, std::size_t, PixelFormat, void*, std::size_t);
template void Pixel::convert_to_format<float>(const float*, const float*, std::size_t, PixelFormat, void*, std::size_t);
template void Pixel::convert_to_format<double>(const double*, const double*, std::size_t, PixelFormat, void*, std::size_t);
template void Pixel::convert_from_format<float>(PixelFormat, const void*, const void*, std::size_t, float*, std::size_t);

void Pixel::convert(
    const PixelFormat   src_format,
    const void*         src_begin,
    const void*         src_end,
    const std::size_t   src_stride,
    const PixelFormat   dest_format,
    void*               dest,
    const std::size_t   dest_stride)
{
    // The format is resolved once per call, outside the component loop. An unknown format leaves
    // dest untouched.
    pixel_impl::dispatch(src_format, [&](auto component)
    {
        using S = typename decltype(component)::Type;
        convert_to_format(static_cast<const S*>(src_begin), static_cast<const S*>(src_end), src_stride, dest_format, dest, dest_stride);
    });
}

void Pixel::convert_and_shuffle(
    const PixelFormat   src_format,
    const std::size_t   src_channels,
    const void*         src_begin,
    const void*         src_end,
    const PixelFormat   dest_format,
    const std::size_t   dest_channels,
    void*               dest,
    const std::size_t*  shuffle_table)
{
    const std::size_t src_size = size(src_format);
    const std::size_t dest_size = size(dest_format);
    std::size_t dest_offset = 0;

    for (std::size_t i = 0; i < src_channels; ++i)
    {
        // The entry is the index of the source channel to read. With four uint8 channels and the
        // table {2, 1, 0, SkipChannel}, the passes read from byte offsets 2, 1 and 0 and write to
        // offsets 0, 1 and 2, which reverses the first three channels and drops the fourth.
        const std::size_t channel = shuffle_table[i];
        if (channel == SkipChannel)
            continue;

        // One source channel of every pixel into the next destination channel.
        convert(
            src_format,
            static_cast<const std::uint8_t*>(src_begin) + channel * src_size,
            static_cast<const std::uint8_t*>(src_end) + channel * src_size,
            src_channels,
            dest_format,
            static_cast<std::uint8_t*>(dest) + dest_offset,
            dest_channels);

        // Advances only for kept channels, so a skipped entry leaves no gap in the destination
        // pixel.
        dest_offset += dest_size;
    }
}

std::size_t Pixel::get_dest_channel_count(
    const std::size_t   src_channels,
    const std::size_t*  shuffle_table)
{
    std::size_t count = 0;

    for (std::size_t i = 0; i < src_channels; ++i)
    {
        if (shuffle_table[i] != SkipChannel)
            ++count;
    }

    return count;
}

}   // namespace foundation
