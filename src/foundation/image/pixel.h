/*
 * Converts runs of pixel components between six storage formats. A format value known at run time
 * is turned into a C++ type by dispatch, which calls a generic lambda with a tag object; the
 * lambda then runs a loop compiled for that exact source and destination pair. The arithmetic of
 * each pair sits in a Convert specialization, so the loop has no format test inside. When both
 * formats are run-time values, two dispatches are nested, source outside and destination inside.
 */
#pragma once

#include "foundation/image/half.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace foundation
{

//
// Component types of tiles and images. Integer components are normalized (the
// largest value stands for 1.0); floating-point components hold the value itself.
//

enum PixelFormat
{
    // A new format also needs a case in pixel_format_name, size and dispatch, a Component
    // specialization, and Convert specializations to and from the existing types.
    PixelFormatUInt8,
    PixelFormatUInt16,
    PixelFormatUInt32,
    PixelFormatHalf,
    PixelFormatFloat,
    PixelFormatDouble
};

// "uint8", "uint16", "uint32", "half", "float", "double"; empty for any other value.
const char* pixel_format_name(const PixelFormat format);

//
// Every conversion of components between formats goes through these routines.
// Strides count components, not bytes; a run ends where the source pointer reaches
// the source end. Integers read as value / largest value; floating-point values
// write as value * 2^bits, clamped to the largest value and truncated.
//

class Pixel
{
  public:
    // Marks a shuffle table position that yields no destination channel.
    static constexpr std::size_t SkipChannel = ~std::size_t(0);

    // Component size in bytes; 0 for a value outside the enumeration.
    static std::size_t size(const PixelFormat format);

    // Both pointers are cast to the component types, so they must be suitably aligned. Destination
    // components that lie between two strides are left as they were.
    static void convert(
        const PixelFormat   src_format,
        const void*         src_begin,
        const void*         src_end,
        const std::size_t   src_stride,
        const PixelFormat   dest_format,
        void*               dest,
        const std::size_t   dest_stride);

    // For callers whose source type is fixed at compile time; only the destination format is
    // looked up. T needs a Convert specialization towards all six stored types, because dispatch
    // compiles every case.
    template <typename T>
    static void convert_to_format(
        const T*            src_begin,
        const T*            src_end,
        const std::size_t   src_stride,
        const PixelFormat   dest_format,
        void*               dest,
        const std::size_t   dest_stride);

    // The mirror case: the destination type is fixed and the source format is looked up.
    template <typename T>
    static void convert_from_format(
        const PixelFormat   src_format,
        const void*         src_begin,
        const void*         src_end,
        const std::size_t   src_stride,
        T*                  dest,
        const std::size_t   dest_stride);

    // Converts whole pixels, reordering and dropping channels by the shuffle table
    // (one entry per source channel; the k-th non-skip entry feeds destination channel k).
    static void convert_and_shuffle(
        const PixelFormat   src_format,
        const std::size_t   src_channels,
        const void*         src_begin,
        const void*         src_end,
        const PixelFormat   dest_format,
        const std::size_t   dest_channels,
        void*               dest,
        const std::size_t*  shuffle_table);

    // Counts the entries other than SkipChannel, which gives the dest_channels value that matches
    // the table in convert_and_shuffle.
    static std::size_t get_dest_channel_count(
        const std::size_t   src_channels,
        const std::size_t*  shuffle_table);
};


//
// Implementation.
//

namespace pixel_impl
{
    // The type stored for each pixel format.
    template <PixelFormat F> struct Component;
    // These types must agree with the byte counts returned by Pixel::size, since
    // convert_and_shuffle computes its byte offsets from those counts while the loops step by
    // these types.
    template <> struct Component<PixelFormatUInt8>  { using Type = std::uint8_t; };
    template <> struct Component<PixelFormatUInt16> { using Type = std::uint16_t; };
    template <> struct Component<PixelFormatUInt32> { using Type = std::uint32_t; };
    template <> struct Component<PixelFormatHalf>   { using Type = Half; };
    template <> struct Component<PixelFormatFloat>  { using Type = float; };
    template <> struct Component<PixelFormatDouble> { using Type = double; };

    // Conversion of one component from type S to type D.
    template <typename S, typename D> struct Convert;

    // Floating point to unsigned integer of the given largest value, in float.
    template <typename D>
    inline D float_to_uint(const float x, const float scale, const float largest)
    {
        // The scale is one more than the largest value, so that truncation splits 0 to 1 into
        // equal steps. For uint8, 0.5 * 256 gives 128, and 1.0 * 256 gives 256, which is clamped
        // to 255.
        const float v = x * scale;
        // Clamping comes before the cast because converting an out-of-range float to an integer is
        // undefined. Negative values give 0, and so does NaN, as it fails v > 0.
        return static_cast<D>(v > 0.0f ? (v < largest ? v : largest) : 0.0f);
    }

    // Floating point to unsigned integer, in double (uint32 and double sources).
    template <typename D>
    inline D double_to_uint(const double x, const double scale, const double largest)
    {
        // Double is needed for uint32: 4294967295 has no exact float form and would round up to
        // 4294967296, one past the range, which would defeat the clamp.
        const double v = x * scale;
        return static_cast<D>(v > 0.0 ? (v < largest ? v : largest) : 0.0);
    }

    // Same type on both sides: the value passes through unscaled and unclamped. The primary
    // template has no definition, so a pair without a specialization fails to compile.
    template <typename T> struct Convert<T, T> { static T run(const T x) { return x; } };

    // Widening multiplies so that the largest value maps to the largest value: 255 * 257 = 65535.
    // This repeats the byte, so 0x80 becomes 0x8080.
    template <> struct Convert<std::uint8_t, std::uint16_t> { static std::uint16_t run(const std::uint8_t x) { return static_cast<std::uint16_t>(x * 257u); } };
    // The factor is 0x01010101, which repeats the byte four times; 255 becomes 4294967295.
    template <> struct Convert<std::uint8_t, std::uint32_t> { static std::uint32_t run(const std::uint8_t x) { return x * 16843009u; } };
    // Converting the result back to uint8 restores the input: 128 / 255 * 256 is about 128.5,
    // which truncates to 128.
    template <> struct Convert<std::uint8_t, float>         { static float run(const std::uint8_t x) { return static_cast<float>(x) * (1.0f / 255); } };
    template <> struct Convert<std::uint8_t, double>        { static double run(const std::uint8_t x) { return static_cast<double>(x) * (1.0 / 255); } };
    template <> struct Convert<std::uint8_t, Half>          { static Half run(const std::uint8_t x) { return Half(static_cast<float>(x) * (1.0f / 255)); } };

    // Keeps the high byte, which exactly undoes the widening by 257: 0x8080 gives 0x80 again.
    // Other values are truncated, not rounded, so 0x80FF also gives 0x80.
    template <> struct Convert<std::uint16_t, std::uint8_t>  { static std::uint8_t run(const std::uint16_t x) { return static_cast<std::uint8_t>(x >> 8); } };
    // The same repetition with 16-bit halves: 65535 * 65537 = 4294967295.
    template <> struct Convert<std::uint16_t, std::uint32_t> { static std::uint32_t run(const std::uint16_t x) { return x * 65537u; } };
    template <> struct Convert<std::uint16_t, float>         { static float run(const std::uint16_t x) { return static_cast<float>(x) * (1.0f / 65535); } };
    template <> struct Convert<std::uint16_t, double>        { static double run(const std::uint16_t x) { return static_cast<double>(x) * (1.0 / 65535); } };
    template <> struct Convert<std::uint16_t, Half>          { static Half run(const std::uint16_t x) { return Half(static_cast<float>(x) * (1.0f / 65535)); } };

    // Narrowing from 32 bits keeps the top bits in the same way, here the highest byte.
    template <> struct Convert<std::uint32_t, std::uint8_t>  { static std::uint8_t run(const std::uint32_t x) { return static_cast<std::uint8_t>(x >> 24); } };
    template <> struct Convert<std::uint32_t, std::uint16_t> { static std::uint16_t run(const std::uint32_t x) { return static_cast<std::uint16_t>(x >> 16); } };
    // A float has 24 significant bits, so large neighbouring integers can give the same result.
    template <> struct Convert<std::uint32_t, float>         { static float run(const std::uint32_t x) { return static_cast<float>(x) * static_cast<float>(1.0 / 4294967295.0); } };
    template <> struct Convert<std::uint32_t, double>        { static double run(const std::uint32_t x) { return static_cast<double>(x) * (1.0 / 4294967295.0); } };
    template <> struct Convert<std::uint32_t, Half>          { static Half run(const std::uint32_t x) { return Half(static_cast<float>(x) * static_cast<float>(1.0 / 4294967295.0)); } };

    template <> struct Convert<float, std::uint8_t>  { static std::uint8_t run(const float x) { return float_to_uint<std::uint8_t>(x, 256.0f, 255.0f); } };
    template <> struct Convert<float, std::uint16_t> { static std::uint16_t run(const float x) { return float_to_uint<std::uint16_t>(x, 65536.0f, 65535.0f); } };
    // Goes through double even though the source is float, because the clamp limit needs it.
    template <> struct Convert<float, std::uint32_t> { static std::uint32_t run(const float x) { return double_to_uint<std::uint32_t>(x, 4294967296.0, 4294967295.0); } };
    template <> struct Convert<float, Half>          { static Half run(const float x) { return Half(x); } };
    template <> struct Convert<float, double>        { static double run(const float x) { return x; } };

    // Half sources are converted to float and reuse the float rules. The float specializations
    // must therefore stay above these.
    template <> struct Convert<Half, std::uint8_t>  { static std::uint8_t run(const Half x) { return Convert<float, std::uint8_t>::run(x); } };
    template <> struct Convert<Half, std::uint16_t> { static std::uint16_t run(const Half x) { return Convert<float, std::uint16_t>::run(x); } };
    template <> struct Convert<Half, std::uint32_t> { static std::uint32_t run(const Half x) { return Convert<float, std::uint32_t>::run(x); } };
    template <> struct Convert<Half, float>         { static float run(const Half x) { return x; } };
    template <> struct Convert<Half, double>        { static double run(const Half x) { return static_cast<float>(x); } };

    template <> struct Convert<double, std::uint8_t>  { static std::uint8_t run(const double x) { return double_to_uint<std::uint8_t>(x, 256.0, 255.0); } };
    template <> struct Convert<double, std::uint16_t> { static std::uint16_t run(const double x) { return double_to_uint<std::uint16_t>(x, 65536.0, 65535.0); } };
    template <> struct Convert<double, std::uint32_t> { static std::uint32_t run(const double x) { return double_to_uint<std::uint32_t>(x, 4294967296.0, 4294967295.0); } };
    // The value is narrowed to float first, so it can be rounded twice on its way to half.
    template <> struct Convert<double, Half>          { static Half run(const double x) { return Half(static_cast<float>(x)); } };
    template <> struct Convert<double, float>         { static float run(const double x) { return static_cast<float>(x); } };

    // One tight loop per source/destination pair.
    template <typename S, typename D>
    inline void convert_run(
        const S*            src_begin,
        const S*            src_end,
        const std::size_t   src_stride,
        D*                  dest,
        const std::size_t   dest_stride)
    {
        // The end need not be a whole number of strides from the start. With stride 4, a start at
        // index 1 and an end at index 13, the loop reads indices 1, 5 and 9. The stride must not
        // be zero for a non-empty run.
        for (const S* src = src_begin; src < src_end; src += src_stride, dest += dest_stride)
            *dest = Convert<S, D>::run(*src);
    }

    // Calls f with the Component of the format (its Type is the stored type); nothing
    // for a value outside the enumeration.
    template <typename F>
    inline void dispatch(const PixelFormat format, F&& f)
    {
        // The argument passed to f is an empty object that only carries a type. The body of f must
        // compile for all six types, even if the caller uses just one format.
        switch (format)
        {
          case PixelFormatUInt8:  f(Component<PixelFormatUInt8>()); break;
          case PixelFormatUInt16: f(Component<PixelFormatUInt16>()); break;
          case PixelFormatUInt32: f(Component<PixelFormatUInt32>()); break;
          case PixelFormatHalf:   f(Component<PixelFormatHalf>()); break;
          case PixelFormatFloat:  f(Component<PixelFormatFloat>()); break;
          case PixelFormatDouble: f(Component<PixelFormatDouble>()); break;
          default: break;
        }
    }
}

// The half, float and double instances exist as separate functions (pixel.cpp).
template <typename T>
inline void Pixel::convert_to_format(
    const T*            src_begin,
    const T*            src_end,
    const std::size_t   src_stride,
    const PixelFormat   dest_format,
    void*               dest,
    const std::size_t   dest_stride)
{
    pixel_impl::dispatch(dest_format, [&](auto component)
    {
        using D = typename decltype(component)::Type;
        // Here S is T and D comes from the tag, so each case instantiates its own convert_run.
        pixel_impl::convert_run(src_begin, src_end, src_stride, static_cast<D*>(dest), dest_stride);
    });
}

template <typename T>
inline void Pixel::convert_from_format(
    const PixelFormat   src_format,
    const void*         src_begin,
    const void*         src_end,
    const std::size_t   src_stride,
    T*                  dest,
    const std::size_t   dest_stride)
{
    // Capturing by reference is fine here because dispatch calls the lambda before it returns.
    pixel_impl::dispatch(src_format, [&](auto component)
    {
        using S = typename decltype(component)::Type;
        pixel_impl::convert_run(static_cast<const S*>(src_begin), static_cast<const S*>(src_end), src_stride, dest, dest_stride);
    });
}

// Tells including files to rely on the copies emitted in pixel.cpp. Other types, such as an
// integer source in Pixel::convert, are instantiated where they are used.
extern template void Pixel::convert_to_format<Half>(const Half*, const Half*, std::size_t, PixelFormat, void*, std::size_t);
extern template void Pixel::convert_to_format<float>(const float*, const float*, std::size_t, PixelFormat, void*, std::size_t);
extern template void Pixel::convert_to_format<double>(const double*, const double*, std::size_t, PixelFormat, void*, std::size_t);
extern template void Pixel::convert_from_format<float>(PixelFormat, const void*, const void*, std::size_t, float*, std::size_t);

}   // namespace foundation
