/*
 * Times scalar conversions between float and Half, with alternative implementations run over the
 * same data. A fixture fills its input vector before the case runs; the case then passes one
 * conversion function to convert, which applies it element by element into an output vector that
 * already has its full size. The inputs come from a default-seeded generator, so cases of the same
 * size and direction differ only in the function they call.
 */
#include "foundation/image/half.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <vector>

using namespace foundation;

// Conversions of a 2x2 block, a 32x32 tile and a 2048x2048 texture of RGBA values.
BENCHMARK_SUITE(Foundation_Math_Half)
{
    // The value sequence shared by every fixture, in [-1, 100].
    std::vector<float> make_values(const std::size_t n)
    {
        Xoroshiro128plus rng;
        std::vector<float> values(n);

        for (std::size_t i = 0; i < n; ++i)
        {
            // Scales the 32-bit integer by 2^-32. The largest integers round up to 2^32 when cast
            // to float, so x can be exactly 1.
            const float x = static_cast<float>(rng.rand_uint32()) * (1.0f / 4294967296.0f);
            // Blends from -1 at x = 0 to 100 at x = 1; x = 0.5 gives 50 - 0.5 = 49.5. The whole
            // range is far below 65504, the largest finite half, so no input overflows.
            values[i] = x * 100.0f - (1.0f - x);
        }

        return values;
    }

    template <std::size_t N>
    struct FloatToHalfFixture
    {
        std::vector<float>  m_input;
        std::vector<Half>   m_output;

        FloatToHalfFixture()
          : m_input(make_values(N))
          , m_output(N)
        {
        }

        // Conversion is deduced as a function type and taken by reference, so each element costs a
        // call unless the compiler inlines it.
        template <typename Conversion>
        void convert(const Conversion& conversion)
        {
            for (std::size_t i = 0; i < N; ++i)
                m_output[i] = conversion(m_input[i]);
        }
    };

    template <std::size_t N>
    struct HalfToFloatFixture
    {
        // Already rounded to half precision by float_to_half, whichever conversion the case then
        // times.
        std::vector<Half>   m_input;
        std::vector<float>  m_output;

        HalfToFloatFixture()
          : m_input(N)
          , m_output(N, 0.0f)
        {
            const std::vector<float> values = make_values(N);

            for (std::size_t i = 0; i < N; ++i)
                m_input[i] = float_to_half(values[i]);
        }

        template <typename Conversion>
        void convert(const Conversion& conversion)
        {
            for (std::size_t i = 0; i < N; ++i)
                m_output[i] = conversion(m_input[i]);
        }
    };

    // One plain function per implementation, so that convert can take its name as an argument.
    inline Half convert_float_to_half(const float f)        { return float_to_half(f); }
    inline Half convert_float_to_half_alt(const float f)    { return float_to_half_alt(f); }
    inline Half convert_fast_float_to_half(const float f)   { return fast_float_to_half(f); }
    inline float convert_half_to_float(const Half h)        { return half_to_float(h); }
    inline float convert_half_to_float_alt(const Half h)    { return half_to_float_alt(h); }

    // These count channel values, not pixels: 16, 4096 and 16,777,216. Times for different sizes
    // compare only after division by the count. The float vector of the texture alone takes 64
    // MiB, so those cases also measure memory traffic.
    const std::size_t BlockSize = 2 * 2 * 4;
    const std::size_t TileSize = 32 * 32 * 4;
    const std::size_t TextureSize = 2048 * 2048 * 4;

    BENCHMARK_CASE_F(FloatToHalf_2x2RGBABlock, FloatToHalfFixture<BlockSize>)               { convert(convert_float_to_half); }
    BENCHMARK_CASE_F(FloatToHalfAlt_2x2RGBABlock, FloatToHalfFixture<BlockSize>)            { convert(convert_float_to_half_alt); }
    BENCHMARK_CASE_F(FastFloatToHalf_2x2RGBABlock, FloatToHalfFixture<BlockSize>)           { convert(convert_fast_float_to_half); }
    BENCHMARK_CASE_F(FloatToHalf_32x32RGBATile, FloatToHalfFixture<TileSize>)               { convert(convert_float_to_half); }
    BENCHMARK_CASE_F(FloatToHalfAlt_32x32RGBATile, FloatToHalfFixture<TileSize>)            { convert(convert_float_to_half_alt); }
    BENCHMARK_CASE_F(FastFloatToHalf_32x32RGBATile, FloatToHalfFixture<TileSize>)           { convert(convert_fast_float_to_half); }
    BENCHMARK_CASE_F(FloatToHalf_2Kx2KRGBATexture, FloatToHalfFixture<TextureSize>)         { convert(convert_float_to_half); }
    BENCHMARK_CASE_F(FloatToHalfAlt_2Kx2KRGBATexture, FloatToHalfFixture<TextureSize>)      { convert(convert_float_to_half_alt); }
    BENCHMARK_CASE_F(FastFloatToHalf_2Kx2KRGBATexture, FloatToHalfFixture<TextureSize>)     { convert(convert_fast_float_to_half); }
    BENCHMARK_CASE_F(HalfToFloat_2x2RGBABlock, HalfToFloatFixture<BlockSize>)               { convert(convert_half_to_float); }
    BENCHMARK_CASE_F(HalfToFloatAlt_2x2RGBABlock, HalfToFloatFixture<BlockSize>)            { convert(convert_half_to_float_alt); }
    BENCHMARK_CASE_F(HalfToFloat_32x32RGBATile, HalfToFloatFixture<TileSize>)               { convert(convert_half_to_float); }
    BENCHMARK_CASE_F(HalfToFloatAlt_32x32RGBATile, HalfToFloatFixture<TileSize>)            { convert(convert_half_to_float_alt); }
    BENCHMARK_CASE_F(HalfToFloat_2Kx2KRGBATexture, HalfToFloatFixture<TextureSize>)         { convert(convert_half_to_float); }
    BENCHMARK_CASE_F(HalfToFloatAlt_2Kx2KRGBATexture, HalfToFloatFixture<TextureSize>)      { convert(convert_half_to_float_alt); }
}
