/*
 * Times fast approximations of powers, logarithms, exponentials, reciprocals and square roots, one
 * value at a time or four at a time with SSE. A benchmark passes a small lambda to apply_scalar()
 * or apply_vector(), which copies the inputs to the outputs and then applies the function in
 * place. Scalar and vector cases both process all 100 values per call, so their times compare
 * directly.
 */
#include "foundation/math/fastmath.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/benchmark.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include <xmmintrin.h>

using namespace foundation;

// Each approximation against its standard function on the same 100 values in [0, 1].
BENCHMARK_SUITE(Foundation_Math_FastMath)
{
    struct Fixture
    {
        // _mm_load_ps and _mm_store_ps require addresses that are multiples of 16, and can fault
        // on others. Only m_outputs is accessed that way here.
        alignas(16) float   m_inputs[100];
        alignas(16) float   m_outputs[100];

        Fixture()
        {
            SimdMersenneTwister rng(5489);

            // 2^-32 is the single-precision number nearest to 1 / (2^32 - 1).
            for (std::size_t i = 0; i < 100; ++i)
                m_inputs[i] = static_cast<float>(rng.rand_uint32()) * (1.0f / 4294967296.0f);
        }

        // The function type is a template parameter, so the compiler can inline the lambda into
        // the loop; a function pointer could add the cost of a call per value.
        template <typename Function>
        void apply_scalar(const Function& f)
        {
            // Starts from the inputs again at each call. Without the copy, a call would work on
            // the results of the previous one, and repeated powers or exponentials would soon
            // leave the intended range.
            std::memcpy(m_outputs, m_inputs, sizeof(m_outputs));

            for (std::size_t i = 0; i < 100; ++i)
                m_outputs[i] = f(m_outputs[i]);
        }

        template <typename Function>
        void apply_vector(const Function& f)
        {
            std::memcpy(m_outputs, m_inputs, sizeof(m_outputs));

            // 100 is a multiple of 4, so 25 steps cover the array and the last one handles entries
            // 96 to 99. Another size would make the last step run past the end. Four floats are 16
            // bytes, so each address stays aligned.
            for (std::size_t i = 0; i < 100; i += 4)
                _mm_store_ps(&m_outputs[i], f(_mm_load_ps(&m_outputs[i])));
        }
    };

    // With a float argument, the std functions in this suite resolve to their single-precision
    // overloads, so they are timed at the same precision as the approximations. Inputs in [0, 1]
    // give powers from 1 to 2.
    BENCHMARK_CASE_F(StdPow2, Fixture)              { apply_scalar([](const float x) { return std::exp2(x); }); }
    BENCHMARK_CASE_F(ScalarFastPow2, Fixture)       { apply_scalar([](const float x) { return fast_pow2(x); }); }
    BENCHMARK_CASE_F(ScalarFasterPow2, Fixture)     { apply_scalar([](const float x) { return faster_pow2(x); }); }
    BENCHMARK_CASE_F(VectorFastPow2, Fixture)       { apply_vector([](const __m128 x) { return fast_pow2(x); }); }
    BENCHMARK_CASE_F(VectorFasterPow2, Fixture)     { apply_vector([](const __m128 x) { return faster_pow2(x); }); }

    // Inputs in [0, 1] have logarithms of 0 or less: 0.25 gives -2.
    BENCHMARK_CASE_F(ScalarFastLog2, Fixture)       { apply_scalar([](const float x) { return fast_log2(x); }); }
    BENCHMARK_CASE_F(ScalarFasterLog2, Fixture)     { apply_scalar([](const float x) { return faster_log2(x); }); }
    BENCHMARK_CASE_F(VectorFastLog2, Fixture)       { apply_vector([](const __m128 x) { return fast_log2(x); }); }
    BENCHMARK_CASE_F(VectorFasterLog2, Fixture)     { apply_vector([](const __m128 x) { return faster_log2(x); }); }

    // The exponent is the same for all the power cases and is not an integer, so the power cannot
    // be reduced to a few multiplications: 0.5 gives about 0.189.
    BENCHMARK_CASE_F(StdPow, Fixture)               { apply_scalar([](const float x) { return std::pow(x, 2.4f); }); }
    BENCHMARK_CASE_F(ScalarFastPow, Fixture)        { apply_scalar([](const float x) { return fast_pow(x, 2.4f); }); }
    BENCHMARK_CASE_F(ScalarFasterPow, Fixture)      { apply_scalar([](const float x) { return faster_pow(x, 2.4f); }); }
    // The vector version takes a vector of exponents, so 2.4 is copied to all four lanes.
    BENCHMARK_CASE_F(VectorFastPow, Fixture)        { apply_vector([](const __m128 x) { return fast_pow(x, _mm_set1_ps(2.4f)); }); }
    BENCHMARK_CASE_F(VectorFasterPow, Fixture)      { apply_vector([](const __m128 x) { return faster_pow(x, _mm_set1_ps(2.4f)); }); }

    // Natural logarithm, unlike the base 2 group above: 0.5 gives about -0.693.
    BENCHMARK_CASE_F(StdLog, Fixture)               { apply_scalar([](const float x) { return std::log(x); }); }
    BENCHMARK_CASE_F(ScalarFastLog, Fixture)        { apply_scalar([](const float x) { return fast_log(x); }); }
    BENCHMARK_CASE_F(ScalarFasterLog, Fixture)      { apply_scalar([](const float x) { return faster_log(x); }); }
    BENCHMARK_CASE_F(VectorFastLog, Fixture)        { apply_vector([](const __m128 x) { return fast_log(x); }); }
    BENCHMARK_CASE_F(VectorFasterLog, Fixture)      { apply_vector([](const __m128 x) { return faster_log(x); }); }

    // Inputs in [0, 1] give results from 1 to about 2.718.
    BENCHMARK_CASE_F(StdExp, Fixture)               { apply_scalar([](const float x) { return std::exp(x); }); }
    BENCHMARK_CASE_F(ScalarFastExp, Fixture)        { apply_scalar([](const float x) { return fast_exp(x); }); }
    BENCHMARK_CASE_F(ScalarFasterExp, Fixture)      { apply_scalar([](const float x) { return faster_exp(x); }); }
    BENCHMARK_CASE_F(VectorFastExp, Fixture)        { apply_vector([](const __m128 x) { return fast_exp(x); }); }
    BENCHMARK_CASE_F(VectorFasterExp, Fixture)      { apply_vector([](const __m128 x) { return faster_exp(x); }); }

    BENCHMARK_CASE_F(Rcp, Fixture)                  { apply_scalar([](const float x) { return rcp(x); }); }
    BENCHMARK_CASE_F(FastRcp, Fixture)              { apply_scalar([](const float x) { return fast_rcp(x); }); }
    BENCHMARK_CASE_F(Sqrt, Fixture)                 { apply_scalar([](const float x) { return std::sqrt(x); }); }
    BENCHMARK_CASE_F(FastSqrt, Fixture)             { apply_scalar([](const float x) { return fast_sqrt(x); }); }
    // The reference for the two approximations below does a square root and then a division: 0.25
    // gives 1 / 0.5 = 2.
    BENCHMARK_CASE_F(RcpSqrt, Fixture)              { apply_scalar([](const float x) { return 1.0f / std::sqrt(x); }); }
    BENCHMARK_CASE_F(FastRcpSqrt, Fixture)          { apply_scalar([](const float x) { return fast_rcp_sqrt(x); }); }
    BENCHMARK_CASE_F(FasterRcpSqrt, Fixture)        { apply_scalar([](const float x) { return faster_rcp_sqrt(x); }); }
}
