/*
 * Times several sign comparisons for two and three floats, then checks them against a table of
 * expected answers. The fixture prepares random values, and its two drivers slide a window of two
 * or three values over them, folding each answer into one flag. Cases with an empty function go
 * through the same drivers and show the cost of the loop alone. The tests call the very functions
 * that are timed.
 */
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/benchmark.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

using namespace foundation;

// Ways of telling whether two or three floats have the same sign; zero of either
// sign has the same sign as anything.
BENCHMARK_SUITE(SameSign)
{
    // Baseline for the two-value cases: what it costs is loop, loads and xor, to be set against
    // the times of the real variants.
    bool empty_function(const float a, const float b)
    {
        return false;
    }

    bool empty_function(const float a, const float b, const float c)
    {
        return false;
    }

    bool same_sign_naive(const float a, const float b)
    {
        // Needed because the comparison below counts zero as non-negative: without it, -1 and 0
        // would give false == true. Comparing with 0.0f also catches -0.0f.
        if (a == 0.0f || b == 0.0f)
            return true;

        return (a >= 0.0f) == (b >= 0.0f);
    }

    // All three pairs are needed, since zero matches both signs: with (+1, 0, -3), a matches b and
    // b matches c, yet a and c differ.
    bool same_sign_naive(const float a, const float b, const float c)
    {
        return same_sign_naive(a, b) && same_sign_naive(a, c) && same_sign_naive(b, c);
    }

    inline std::uint32_t float_bits(const float x)
    {
        std::uint32_t bits;
        // Copying the bytes reads the representation without breaking the aliasing rules, as a
        // pointer cast would; both types are 4 bytes wide.
        std::memcpy(&bits, &x, sizeof(bits));
        return bits;
    }

    bool same_sign_integer(const float a, const float b)
    {
        const std::uint32_t ia = float_bits(a);
        const std::uint32_t ib = float_bits(b);
        // Masking off the top bit makes both zeros compare as 0. The xor has its top bit set only
        // when the signs differ: -1 is 0xBF800000 and +2 is 0x40000000, giving 0xFF800000 and so
        // false. The operator | evaluates all three terms, where || would add branches.
        return ((ia & 0x7FFFFFFFu) == 0) | ((ib & 0x7FFFFFFFu) == 0) | (((ia ^ ib) & 0x80000000u) == 0);
    }

    // All three pairs are tested, without branches.
    bool same_sign_integer(const float a, const float b, const float c)
    {
        return same_sign_integer(a, b) & same_sign_integer(a, c) & same_sign_integer(b, c);
    }

    bool same_sign_multiplication(const float a, const float b)
    {
        // A product of -0 passes too, because -0.0f >= 0.0f holds; this is how -0 matches +1.
        return a * b >= 0.0f;
    }

    bool same_sign_multiplication(const float a, const float b, const float c)
    {
        return a * b >= 0.0f && a * c >= 0.0f && b * c >= 0.0f;
    }

    // (a, a, b, c) times (b, c, c, b), all four products compared with 0 at once.
    bool same_sign_multiplication_sse(const float a, const float b, const float c)
    {
        // _mm_set_ps takes the highest lane first, so the arguments read backwards. The products
        // are ab, ac, bc and cb; the last repeats a pair to fill the fourth lane, which lets the
        // mask be compared with 0xF.
        const __m128 lhs = _mm_set_ps(c, b, a, a);
        const __m128 rhs = _mm_set_ps(b, c, c, b);
        const __m128 ge = _mm_cmpge_ps(_mm_mul_ps(lhs, rhs), _mm_setzero_ps());
        return _mm_movemask_ps(ge) == 0xF;
    }

    // -1, -0, +0 and +1, each about a quarter of the time.
    struct Fixture
    {
        bool    m_result;
        // 100 windows of three need two more values: the last triple starts at 99 and reads up to
        // index 101.
        float   m_values[102];

        Fixture()
          : m_result(false)
        {
            static const float Values[4] = { -1.0f, -0.0f, +0.0f, +1.0f };

            SimdMersenneTwister rng(5489);

            for (std::size_t i = 0; i < 102; ++i)
            {
                const std::size_t index = static_cast<std::size_t>(4.0 * rand_double2(rng));
                // A draw of 0.6 gives 2.4, hence index 2 and the value +0. The bound test keeps
                // the lookup inside the table if the scaled draw ever reaches 4.
                m_values[i] = index < 4 ? Values[index] : 0.0f;
            }
        }

        template <typename Function>
        void test_pairs(const Function& f)
        {
            // Neighbouring windows overlap, so each step brings in one new value. The xor makes
            // the flag depend on all 100 answers.
            for (std::size_t k = 0; k < 100; ++k)
                m_result ^= f(m_values[k], m_values[k + 1]);
        }

        template <typename Function>
        void test_triples(const Function& f)
        {
            for (std::size_t k = 0; k < 100; ++k)
                m_result ^= f(m_values[k], m_values[k + 1], m_values[k + 2]);
        }
    };

    BENCHMARK_CASE_F(EmptyFunction2, Fixture)
    {
        // The function names are overloaded for two and three arguments, so a bare name could not
        // be deduced as the template argument. The lambda picks the overload, and its distinct
        // type makes inlining easy.
        test_pairs([](const float a, const float b) { return empty_function(a, b); });
    }

    BENCHMARK_CASE_F(EmptyFunction3, Fixture)
    {
        test_triples([](const float a, const float b, const float c) { return empty_function(a, b, c); });
    }

    BENCHMARK_CASE_F(SameSignNaive2, Fixture)
    {
        test_pairs([](const float a, const float b) { return same_sign_naive(a, b); });
    }

    BENCHMARK_CASE_F(SameSignNaive3, Fixture)
    {
        test_triples([](const float a, const float b, const float c) { return same_sign_naive(a, b, c); });
    }

    BENCHMARK_CASE_F(SameSignInteger2, Fixture)
    {
        test_pairs([](const float a, const float b) { return same_sign_integer(a, b); });
    }

    BENCHMARK_CASE_F(SameSignInteger3, Fixture)
    {
        test_triples([](const float a, const float b, const float c) { return same_sign_integer(a, b, c); });
    }

    BENCHMARK_CASE_F(SameSignMultiplication2, Fixture)
    {
        test_pairs([](const float a, const float b) { return same_sign_multiplication(a, b); });
    }

    BENCHMARK_CASE_F(SameSignMultiplication3, Fixture)
    {
        test_triples([](const float a, const float b, const float c) { return same_sign_multiplication(a, b, c); });
    }

    BENCHMARK_CASE_F(SameSignMultiplicationSSE3, Fixture)
    {
        test_triples([](const float a, const float b, const float c) { return same_sign_multiplication_sse(a, b, c); });
    }
}

// The using directive names the namespace that holds the functions of the SameSign benchmark
// suite, so renaming that suite means changing the directive as well.
TEST_SUITE(SameSign_BenchmarkFunctions)
{
    using namespace BenchmarkSuiteSameSign;

    TEST_CASE(EveryVariant_AgreesOnSignedPairsAndTriples)
    {
        const struct
        {
            float   m_a, m_b, m_c;
            bool    m_expected_pair;        // a and b
            bool    m_expected_triple;      // a, b and c
        } Rows[] =
        {
            { +0.0f, -1.0f, -2.0f, true, true },
            { -0.0f, +1.0f, +2.0f, true, true },
            { -1.0f, -2.0f, -0.0f, true, true },
            { +1.0f, +2.0f, -3.0f, true, false },
            { -1.0f, +2.0f, +3.0f, false, false },
            { +1.0f, +0.0f, -3.0f, true, false },
        };

        // The last row tells pairs from triples: +1 and +0 match, but +1 and -3 do not, so the
        // triple fails although the first pair passes.
        for (const auto& row : Rows)
        {
            EXPECT_EQ(row.m_expected_pair, same_sign_naive(row.m_a, row.m_b));
            EXPECT_EQ(row.m_expected_pair, same_sign_integer(row.m_a, row.m_b));
            EXPECT_EQ(row.m_expected_pair, same_sign_multiplication(row.m_a, row.m_b));

            EXPECT_EQ(row.m_expected_triple, same_sign_naive(row.m_a, row.m_b, row.m_c));
            EXPECT_EQ(row.m_expected_triple, same_sign_integer(row.m_a, row.m_b, row.m_c));
            EXPECT_EQ(row.m_expected_triple, same_sign_multiplication(row.m_a, row.m_b, row.m_c));
            EXPECT_EQ(row.m_expected_triple, same_sign_multiplication_sse(row.m_a, row.m_b, row.m_c));
        }
    }

    TEST_CASE(NaiveAndMultiplicationVariants_GivenNaN_TreatItAsNegativeOrRefuseIt)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();

        // NaN fails both the zero test and >= 0, so the naive form groups it with the negatives:
        // it differs from 1 and matches -1. With multiplication the product is NaN, and every
        // ordered comparison with NaN is false. The integer form is left out, as its answer
        // depends on the sign bit of the NaN.
        EXPECT_FALSE(same_sign_naive(nan, 1.0f));
        EXPECT_TRUE(same_sign_naive(nan, -1.0f));
        EXPECT_FALSE(same_sign_multiplication(nan, 1.0f));
    }
}
