#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>
#include <xmmintrin.h>

namespace foundation
{

//
// Fast approximations of single-precision functions, built on the bit layout of IEEE
// 754 numbers and on the processor's estimate instructions. The "fast" forms are
// accurate to a few units in the fifth significant digit, the "faster" forms to a few
// percent. Every operation rounds to single precision in the order written; the
// estimate instructions may differ in their last bits between processor makers.
//

namespace fastmath_impl
{
    inline float as_float(const std::uint32_t bits)
    {
        float x;
        std::memcpy(&x, &bits, sizeof(x));
        return x;
    }

    inline std::uint32_t as_uint(const float x)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        return bits;
    }

    // Truncations toward zero with the conversion instructions' behavior out of range.
    inline std::int32_t truncate_int32(const float x)
    {
        return _mm_cvttss_si32(_mm_set_ss(x));
    }

    inline std::uint32_t truncate_low32(const float x)
    {
        return static_cast<std::uint32_t>(_mm_cvttss_si64(_mm_set_ss(x)));
    }
}

// 2^p, for p < 128; arguments below -126 give the result of -126.
inline float fast_pow2(const float p)
{
    const float offset = p < 0.0f ? 1.0f : 0.0f;
    const float t = p < -126.0f ? -126.0f : p;
    const std::int32_t w = fastmath_impl::truncate_int32(t);
    const float z = (t - static_cast<float>(w)) + offset;
    const float v = (27.728024f / (4.8425255f - z) + (t + 121.274055f)) - 1.4901291f * z;
    return fastmath_impl::as_float(fastmath_impl::truncate_low32(v * 8388608.0f));
}

inline float faster_pow2(const float p)
{
    const float t = p < -126.0f ? -126.0f : p;
    return fastmath_impl::as_float(fastmath_impl::truncate_low32((t + 126.942696f) * 8388608.0f));
}

// log2(x) for x > 0.
inline float fast_log2(const float x)
{
    const std::uint32_t i = fastmath_impl::as_uint(x);
    const float y = static_cast<float>(i) * 1.1920929e-07f;
    const float m = fastmath_impl::as_float((i & 0x007FFFFFu) | 0x3F000000u);
    return -1.72588f / (m + 0.35208872f) + ((-1.4980303f * m) + (y + -124.22552f));
}

inline float faster_log2(const float x)
{
    const std::uint32_t i = fastmath_impl::as_uint(x);
    return static_cast<float>(i) * 1.1920929e-07f + -126.942696f;
}

inline float fast_log(const float x)
{
    return fast_log2(x) * 0.6931472f;
}

inline float faster_log(const float x)
{
    const std::uint32_t i = fastmath_impl::as_uint(x);
    return static_cast<float>(i) * 8.262958e-08f + -87.98997f;
}

inline float fast_exp(const float x)
{
    return fast_pow2(x * 1.442695f);
}

inline float faster_exp(const float x)
{
    return faster_pow2(x * 1.442695f);
}

// x^p for x > 0.
inline float fast_pow(const float x, const float p)
{
    return fast_pow2(p * fast_log2(x));
}

inline float faster_pow(const float x, const float p)
{
    return faster_pow2(p * faster_log2(x));
}

template <typename T>
inline T rcp(const T x)
{
    return T(1.0) / x;
}

// The processor's reciprocal estimate (relative error at most 1.5 x 2^-12).
inline float fast_rcp(const float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

// Bit-shift square root for x >= 0; exact for even powers of two.
inline float fast_sqrt(const float x)
{
    std::int32_t j;
    std::memcpy(&j, &x, sizeof(j));
    const std::int32_t r = ((j - 0x00800000) >> 1) + 0x20000000;
    float result;
    std::memcpy(&result, &r, sizeof(result));
    return result;
}

// The processor's reciprocal square root estimate alone.
inline float faster_rcp_sqrt(const float x)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}

// The estimate refined by one Newton-Raphson step.
inline float fast_rcp_sqrt(const float x)
{
    const float r = faster_rcp_sqrt(x);
    return r * (1.5f + ((x * -0.5f) * r) * r);
}


//
// The same, four lanes at a time.
//

inline __m128 fast_pow2(const __m128 p)
{
    const __m128 offset = _mm_and_ps(_mm_cmplt_ps(p, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128 t = _mm_max_ps(_mm_set1_ps(-126.0f), p);     // keeps NaN lanes
    const __m128 w = _mm_cvtepi32_ps(_mm_cvttps_epi32(t));
    const __m128 z = _mm_add_ps(_mm_sub_ps(t, w), offset);
    const __m128 v =
        _mm_sub_ps(
            _mm_add_ps(
                _mm_div_ps(_mm_set1_ps(27.728024f), _mm_sub_ps(_mm_set1_ps(4.8425255f), z)),
                _mm_add_ps(t, _mm_set1_ps(121.274055f))),
            _mm_mul_ps(_mm_set1_ps(1.4901291f), z));
    return _mm_castsi128_ps(_mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(8388608.0f))));
}

inline __m128 faster_pow2(const __m128 p)
{
    const __m128 t = _mm_max_ps(_mm_set1_ps(-126.0f), p);
    return _mm_castsi128_ps(
        _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(t, _mm_set1_ps(126.942696f)), _mm_set1_ps(8388608.0f))));
}

// The bit patterns convert as signed integers: the same as the scalar forms for x >= 0.
inline __m128 fast_log2(const __m128 x)
{
    const __m128i i = _mm_castps_si128(x);
    const __m128 y = _mm_mul_ps(_mm_cvtepi32_ps(i), _mm_set1_ps(1.1920929e-07f));
    const __m128 m = _mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(i, _mm_set1_epi32(0x007FFFFF)), _mm_set1_epi32(0x3F000000)));
    return
        _mm_add_ps(
            _mm_div_ps(_mm_set1_ps(-1.72588f), _mm_add_ps(m, _mm_set1_ps(0.35208872f))),
            _mm_add_ps(
                _mm_mul_ps(_mm_set1_ps(-1.4980303f), m),
                _mm_add_ps(y, _mm_set1_ps(-124.22552f))));
}

inline __m128 faster_log2(const __m128 x)
{
    const __m128 y = _mm_mul_ps(_mm_cvtepi32_ps(_mm_castps_si128(x)), _mm_set1_ps(1.1920929e-07f));
    return _mm_add_ps(y, _mm_set1_ps(-126.942696f));
}

inline __m128 fast_log(const __m128 x)
{
    return _mm_mul_ps(fast_log2(x), _mm_set1_ps(0.6931472f));
}

inline __m128 faster_log(const __m128 x)
{
    const __m128 y = _mm_mul_ps(_mm_cvtepi32_ps(_mm_castps_si128(x)), _mm_set1_ps(8.262958e-08f));
    return _mm_add_ps(y, _mm_set1_ps(-87.98997f));
}

inline __m128 fast_exp(const __m128 x)
{
    return fast_pow2(_mm_mul_ps(x, _mm_set1_ps(1.442695f)));
}

inline __m128 faster_exp(const __m128 x)
{
    return faster_pow2(_mm_mul_ps(x, _mm_set1_ps(1.442695f)));
}

inline __m128 fast_pow(const __m128 x, const __m128 p)
{
    return fast_pow2(_mm_mul_ps(p, fast_log2(x)));
}

inline __m128 faster_pow(const __m128 x, const __m128 p)
{
    return faster_pow2(_mm_mul_ps(p, faster_log2(x)));
}

}   // namespace foundation
