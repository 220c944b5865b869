/*
 * Checks the fast radical inverses bit for bit, so results are compared with exact equality and
 * the expected numbers include the rounding of the computation. A base index picks the base from
 * Primes, and the value's digits in that base are mirrored behind the point, optionally through a
 * digit permutation. Evidence comes from three sides: literal reference values, a slow reference
 * routine that gathers one digit at a time, and agreement between plain, permuted and cached
 * variants. Loops over many bases fold their outcome into one flag or mismatch count, which is
 * expected once at the end. The last suite recomputes the prime table on which the other tests
 * rely.
 */
#include "foundation/math/permutation.h"
#include "foundation/math/primes.h"
#include "foundation/math/qmc.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace foundation;

// A worked value: 5 in base 3 has the digits 1 2, mirrored to 0.21 in base 3, which is 2/3 + 1/9 =
// 7/9. Base 3 is base index 1, since index 0 stands for base 2.
TEST_SUITE(Foundation_Math_QMC_FastRadicalInverse)
{
    // Has all 64 digits set in base 2 and takes the largest number of digits in the other bases.
    // Adding one to it wraps to zero.
    const std::size_t AllOnes = ~std::size_t(0);

    // Nothing guards against overflow, and a product beyond 64 bits would wrap silently. The
    // largest power of three that fits is 3^40, about 1.2e19, and the largest power of five is
    // 5^27, so the calls in these tests stay in range.
    std::size_t power(const std::size_t base, const std::size_t exponent)
    {
        std::size_t result = 1;
        for (std::size_t i = 0; i < exponent; ++i)
            result *= base;
        return result;
    }

    // The first member is a position in Primes, not a base: { 2, 1, ... } asks for the value 1 in
    // base 5.
    struct FloatCase
    {
        std::size_t m_base_index;
        std::size_t m_value;
        float       m_expected;
    };

    struct DoubleCase
    {
        std::size_t m_base_index;
        std::size_t m_value;
        double      m_expected;
    };

    // The index has to be rejected before anything else is looked at: the last check passes a null
    // permutation, and the two entries of identity would not cover the digits of a larger base.
    TEST_CASE(FastRadicalInverse_GivenBaseIndexAbove999_ReturnsZero)
    {
        const std::size_t identity[2] = { 0, 1 };

        for (const std::size_t base_index : { std::size_t(1000), std::size_t(4096), AllOnes })
        {
            for (const std::size_t value : { std::size_t(0), std::size_t(1), std::size_t(12345), AllOnes })
            {
                EXPECT_EQ(0.0f, fast_radical_inverse<float>(base_index, value));
                EXPECT_EQ(0.0, fast_radical_inverse<double>(base_index, value));
                EXPECT_EQ(0.0f, fast_permuted_radical_inverse<float>(base_index, identity, value));
                // Reading even the first entry of the permutation would fail here, so this also
                // fixes the order of the checks inside the function.
                EXPECT_EQ(0.0, fast_permuted_radical_inverse<double>(base_index, nullptr, value));
            }
        }
    }

    TEST_CASE(FastRadicalInverse_GivenValueZero_ReturnsZeroInEveryBase)
    {
        // Folding the comparisons into one flag keeps a broken build from reporting a failure per
        // base. The && also stops calling the function after the first mismatch.
        bool all_zero = true;

        for (std::size_t i = 0; i < PrimeCount; ++i)
        {
            all_zero = all_zero && fast_radical_inverse<float>(i, 0) == 0.0f;
            all_zero = all_zero && fast_radical_inverse<double>(i, 0) == 0.0;
        }

        EXPECT_TRUE(all_zero);
    }

    // In base 2 the expected numbers lie a factor of 1 - 2^-23 under the exact ones: 1 gives
    // 0.49999994 rather than 0.5, and all ones gives 0.9999999, still below 1. The odd bases have
    // no such margin, and rounding may carry them to 1 or past it, as 3^38 - 1 does with
    // 1.0000013. Code that uses these results cannot assume that they are below 1.
    TEST_CASE(FastRadicalInverse_SinglePrecision_MatchesReferenceBits)
    {
        // 2 * 3^13 - 1 is a digit 1 followed by thirteen digits 2. Its exact inverse is 1 - 2 /
        // 3^14, about 0.9999996, yet the expected float is 1.0, which makes it a sensitive probe
        // of the rounding.
        const std::size_t p3_13 = power(3, 13);

        const FloatCase Cases[] =
        {
            { 0, 1, 0.49999994f },
            { 0, 2, 0.24999997f },
            { 0, 3, 0.7499999f },
            { 0, 5, 0.62499994f },
            { 0, std::size_t(1) << 63, 0x1.fffffcp-65f },
            { 0, (std::size_t(1) << 63) - 1, 0.9999999f },
            { 0, AllOnes, 0.9999999f },
            { 1, 1, 0x1.555556p-2f },
            { 1, 2, 0.6666667f },
            { 1, 3, 0.11111112f },
            { 1, 4, 0.44444448f },
            { 1, 2 * p3_13 - 1, 1.0f },
            { 1, 3 * p3_13 - 1, 1.0000002f },
            { 1, power(3, 38) - 1, 1.0000013f },
            { 1, power(3, 39) - 1, 1.0000013f },
            { 1, power(3, 40) - 1, 1.0000013f },
            { 1, power(3, 40) + 2, 0.16090244f },
            { 1, AllOnes, 0.31576502f },
            { 2, 1, 0x1.99999ap-3f },
            { 3, 1, 0x1.24924ap-3f },
            { 999, 1, 0x1.08d34ap-13f },
            { 999, 7918, 0.9998737f },
            { 999, 7919, 1.5946277e-08f },
            { 999, 7919 * 7919 - 1, 1.0f },
            { 999, AllOnes, 0.50371665f },
        };

        // The table's entry for 3^40 + 2 pins down integer wrapping. Mirrored, its digits form 2 *
        // 3^40 + 1, about 2.43e19, which exceeds 64 bits and wraps to about 5.87e18. Divided by
        // 3^41 that gives 0.1609, where the unwrapped digits would give about 0.667.
        for (const FloatCase& c : Cases)
            EXPECT_EQ(c.m_expected, fast_radical_inverse<float>(c.m_base_index, c.m_value));
    }

    // The base 5 entries show where the last bits come from. The value 7 has the digits 1 2,
    // mirrored to 2 1, which is the integer 11. The weight 0.2 * 0.2 is already rounded up, so 11
    // times it gives 0.44000000000000006 instead of 0.44. In base 2 the factor below the exact
    // value is 1 - 2^-52.
    TEST_CASE(FastRadicalInverse_DoublePrecision_MatchesReferenceBits)
    {
        const DoubleCase Cases[] =
        {
            { 0, 1, 0.4999999999999999 },
            { 0, 2, 0.24999999999999994 },
            { 0, 3, 0.7499999999999998 },
            { 0, std::size_t(1) << 63, 5.421010862427521e-20 },
            { 0, AllOnes - 1, 0.4999999999999999 },
            { 0, AllOnes, 0.9999999999999998 },
            { 1, 1, 0.3333333333333333 },
            { 1, 2, 0.6666666666666666 },
            { 1, 3, 0.1111111111111111 },
            { 1, 4, 0.4444444444444444 },
            { 1, power(3, 33) - 1, 0.9999999999999983 },
            { 1, power(3, 40) - 1, 0.9999999999999979 },
            { 1, power(3, 40) + 2, 0.16090224076236206 },
            { 2, 3, 0.6000000000000001 },
            { 2, 7, 0.44000000000000006 },
            { 2, 3 * power(5, 21) - 2, 0.7999999999999997 },
            { 2, 3 * power(5, 21) - 1, 1.0 },
            { 2, power(5, 22) - 1, 1.0000000000000009 },
            { 2, power(5, 27) - 1, 1.0000000000000016 },
            { 3, 6, 0.8571428571428571 },
            { 330, 2220, 0.9995497523638001 },
            { 330, 2221, 2.0272293390360647e-07 },
        };

        for (const DoubleCase& c : Cases)
            EXPECT_EQ(c.m_expected, fast_radical_inverse<double>(c.m_base_index, c.m_value));
    }

    // A power of the base has a single digit 1, so its mirrored integer is 1 and the result is the
    // bare weight. That exposes how the weight is built: one rounded multiplication by the
    // reciprocal per digit, not a division by the power of the base.
    TEST_CASE(FastRadicalInverse_GivenPowerOfBase_ReturnsRunningProductOfReciprocal)
    {
        for (const std::size_t base_index : { std::size_t(1), std::size_t(2), std::size_t(57), std::size_t(999) })
        {
            const std::size_t base = Primes[base_index];
            const float rcp_float = 1.0f / static_cast<float>(base);
            const double rcp_double = 1.0 / static_cast<double>(base);

            // The weight starts at one reciprocal because the value 1 already has one digit. In
            // base 3, the value 9 is reached after two more products and expects (1/3) * (1/3) *
            // (1/3), rounded after each step.
            float w_float = rcp_float;
            double w_double = rcp_double;
            std::size_t value = 1;

            for (std::size_t j = 0; j < 4; ++j)
            {
                EXPECT_EQ(w_float, fast_radical_inverse<float>(base_index, value));
                EXPECT_EQ(w_double, fast_radical_inverse<double>(base_index, value));
                // Weight and value must advance together, after the checks, so that value = base^j
                // always meets a weight of j + 1 factors.
                w_float *= rcp_float;
                w_double *= rcp_double;
                value *= base;
            }
        }
    }

    // Rounding the product of the digit 3 and the reciprocal differs from rounding 3 / p.
    TEST_CASE(FastRadicalInverse_DoublePrecision_GivenValue3_DiffersFromCorrectlyRoundedIn316Bases)
    {
        std::size_t count = 0;

        for (std::size_t i = 1; i < PrimeCount; ++i)
        {
            const double p = static_cast<double>(Primes[i]);
            // In base 3 the value 3 has two digits, 1 0, so its inverse is 1/9. In the larger
            // bases it is a single digit and the inverse is 3 / p.
            const double exact = Primes[i] == 3 ? 1.0 / 9.0 : 3.0 / p;

            if (fast_radical_inverse<double>(i, 3) != exact)
                ++count;
        }

        // The count fixes the method of computing, not only its accuracy: dividing 3 by p directly
        // would bring it to 0. Base 5 is one of the 316, as 3 * 0.2 gives 0.6000000000000001 while
        // 3.0 / 5.0 gives 0.6.
        EXPECT_EQ(316, count);
    }

    // Multiplying the rounded reciprocal by 1 or 2 is exact in binary floating point, so no second
    // rounding occurs and the result equals the quotient. The digit 3 is the first for which this
    // breaks down. Base 2 is left out because its results lie slightly under the exact ones.
    TEST_CASE(FastRadicalInverse_GivenValues0To2_ReturnsCorrectlyRoundedInEveryBase)
    {
        bool exact = true;

        for (std::size_t i = 1; i < PrimeCount; ++i)
        {
            const double p = static_cast<double>(Primes[i]);
            exact = exact && fast_radical_inverse<double>(i, 1) == 1.0 / p;
            exact = exact && fast_radical_inverse<double>(i, 2) == 2.0 / p;
        }

        EXPECT_TRUE(exact);
    }

    // The branch reciprocal is the float nearest to 1 / p: the single-precision
    // quotient, and the double quotient rounded to single precision.
    TEST_CASE(FastRadicalInverse_SinglePrecision_GivenValue1_ReturnsNearestFloatToReciprocalInEveryBase)
    {
        bool nearest = true;

        for (std::size_t i = 1; i < PrimeCount; ++i)
        {
            const float received = fast_radical_inverse<float>(i, 1);
            nearest = nearest && received == 1.0f / static_cast<float>(Primes[i]);
            // Rounding to double first and to float afterwards could in principle land on another
            // float than rounding once. The flag stays true only if both ways agree for each of
            // these primes.
            nearest = nearest && received == static_cast<float>(1.0 / static_cast<double>(Primes[i]));
        }

        EXPECT_TRUE(nearest);
    }

    // One digit at a time, in the stated order: the mirrored digits gathered into an
    // integer, the running product of the reciprocal, then the leading zero term.
    template <typename T>
    T gather_one_digit_at_a_time(const std::size_t base, const std::size_t perm[], std::size_t value, const bool permuted)
    {
        // Rounded once here and reused for each digit. Dividing the weight by the base in the loop
        // would round differently and change the last bits.
        const T rcp_base = T(1.0) / static_cast<T>(base);
        T weight = T(1.0);
        std::size_t reversed = 0;

        // The body runs at least once, so a plain value of 0 still counts as one digit 0 and
        // yields 0 times the reciprocal.
        do
        {
            const std::size_t digit = value % base;
            // Only a permuted value of 0 gets here with nothing left, on the first pass. Leaving
            // before the weight is scaled keeps it at 1, so the result is perm[0] / (base - 1) up
            // to rounding.
            if (value == 0 && permuted)
                break;
            weight *= rcp_base;
            // The integer may wrap modulo 2^64 when a value has the maximum number of digits, as
            // 41 digits in base 3 can. The wrap is part of the result being compared, so a wider
            // type here would break the match.
            reversed = reversed * base + (permuted ? perm[digit] : digit);
            value /= base;
        } while (value != 0);

        // The integer is converted once, after all digits are gathered, which leaves one rounding
        // for the conversion and one for the product.
        const T partial = static_cast<T>(reversed) * weight;
        // The plain variant must be tested first, because its callers pass a null permutation.
        // With perm[0] at 0, the endless leading zeros of the value add nothing.
        if (!permuted || perm[0] == 0)
            return partial;

        // The leading zeros above the top digit each become perm[0], a geometric series that sums
        // to perm[0] * weight / (base - 1). For value 1 in base 3 with { 2, 1, 0 }, the digit
        // gives 1/3 and the series 2 * (1/3) / 2 = 1/3, together 2/3.
        T term;
        if (sizeof(T) == sizeof(float))
            term = (static_cast<T>(perm[0]) * weight) / static_cast<T>(base - 1);
        else
        {
            // The reciprocal and the later factor base cancel on paper but not in the last bits.
            // Shortening this to the single-precision form would give exactly 1 for each reversed
            // permutation at value 0, which the tests further down do not expect.
            term = weight * rcp_base;
            term *= static_cast<T>(perm[0]);
            term *= static_cast<T>(base);
            term /= static_cast<T>(base - 1);
        }
        return partial + term;
    }

    TEST_CASE(FastRadicalInverses_InEveryOddBase_MatchOneDigitAtATime)
    {
        Xoroshiro128plus rng;
        std::vector<std::size_t> perm;
        std::size_t mismatches = 0;

        // Base 2 stays out, here and in the Faure test below, because the reference has no
        // counterpart for its lowered results: it would return exactly 0.5 for the value 1.
        for (std::size_t i = 1; i < PrimeCount; ++i)
        {
            const std::size_t base = Primes[i];
            perm.resize(base);
            // These are random digits below the base, with repeats allowed, rather than a true
            // permutation. Digits are merely looked up, so that is enough, and perm[0] is often
            // nonzero, which brings the leading zero term into play.
            for (std::size_t d = 0; d < base; ++d)
                perm[d] = static_cast<std::size_t>(rng.rand_uint64() % base);

            for (std::size_t k = 0; k < 64; ++k)
            {
                // Every digit count, from one digit to the full 64 bits.
                const std::size_t value = rng.rand_uint64() >> (k % 64);

                // The fixed values sit where the digit count changes: the largest and smallest
                // values of one, two and three digits. In base 3 they are 2, 3, 8 and 9, next to
                // 0.
                for (const std::size_t v : { value, std::size_t(0), base - 1, base, base * base - 1, base * base })
                {
                    // Each comparison adds 0 or 1, so the total tells how widespread a failure is.
                    mismatches += fast_radical_inverse<float>(i, v) != gather_one_digit_at_a_time<float>(base, nullptr, v, false);
                    mismatches += fast_radical_inverse<double>(i, v) != gather_one_digit_at_a_time<double>(base, nullptr, v, false);
                    mismatches += fast_permuted_radical_inverse<float>(i, perm.data(), v) != gather_one_digit_at_a_time<float>(base, perm.data(), v, true);
                    mismatches += fast_permuted_radical_inverse<double>(i, perm.data(), v) != gather_one_digit_at_a_time<double>(base, perm.data(), v, true);
                }
            }
        }

        EXPECT_EQ(0u, mismatches);
    }

    // The Faure permutations, whose first bases take tabulated digit pairs, give the
    // same bits as one digit at a time.
    TEST_CASE(FastPermutedRadicalInverse_OfTheFaurePermutations_MatchesOneDigitAtATime)
    {
        Xoroshiro128plus rng;
        std::size_t mismatches = 0;

        for (std::size_t i = 1; i < FaurePermutationCount; ++i)
        {
            const std::size_t base = Primes[i];
            const std::size_t* perm = FaurePermutations[i];

            for (std::size_t k = 0; k < 256; ++k)
            {
                // The modulo is needed because k runs to 255, and shifting a 64-bit number by 64
                // or more is undefined. Each shift is thus used four times with new random bits.
                const std::size_t value = rng.rand_uint64() >> (k % 64);

                for (const std::size_t v : { value, std::size_t(0), base - 1, base, base * base - 1, base * base, AllOnes })
                {
                    mismatches += fast_permuted_radical_inverse<float>(i, perm, v) != gather_one_digit_at_a_time<float>(base, perm, v, true);
                    mismatches += fast_permuted_radical_inverse<double>(i, perm, v) != gather_one_digit_at_a_time<double>(base, perm, v, true);
                }
            }
        }

        EXPECT_EQ(0u, mismatches);
    }

    // Whether the cached radical inverses of a value in a base differ from the
    // uncached ones: the Faure-permuted in double precision, and the plain in single
    // precision in the bases that have a cache.
    std::size_t cached_mismatches(RadicalInverseCache& cache, const std::size_t i, const std::size_t v)
    {
        // The index must be below FaurePermutationCount. The cache is taken by reference and
        // carries its state from call to call, so the sequence of values passed in is as much
        // under test as each single value.
        std::size_t mismatches =
            cached_faure_radical_inverse(cache, i, v) != fast_permuted_radical_inverse<double>(i, FaurePermutations[i], v);

        // Index 0 is excluded and HaltonBaseCount itself is included: the plain cached variant
        // covers the base indices from 1 on.
        if (i >= 1 && i <= RadicalInverseCache::HaltonBaseCount)
            mismatches += cached_halton_radical_inverse(cache, i, v) != fast_radical_inverse<float>(i, v);

        return mismatches;
    }

    // One cache for every base, the bases taken in turn: runs of consecutive values
    // across block boundaries, steps back, jumps, values below base^2 and the ends
    // of the range, each against the uncached result.
    TEST_CASE(CachedRadicalInverses_OverRunsStepsBackAndJumps_MatchUncachedOnes)
    {
        Xoroshiro128plus rng;
        RadicalInverseCache cache;
        std::vector<std::size_t> values;

        for (std::size_t k = 0; k < 64; ++k)
        {
            const std::size_t start = rng.rand_uint64() >> (k % 64);
            for (std::size_t j = 0; j < 8; ++j)
                values.push_back(start + j);
            values.push_back(start);
            // One less than the start leaves the run at its lower end, and k then jumps to a small
            // value. A start of 0 wraps to the largest value, which is a legal input too.
            values.push_back(start - 1);
            values.push_back(k);
        }
        values.push_back(0);
        values.push_back(AllOnes - 1);
        values.push_back(AllOnes);
        // Going from the largest value straight back to 0 checks that nothing remembered from the
        // top of the range leaks into the bottom.
        values.push_back(0);

        std::size_t mismatches = 0;

        // The first round takes the values as they are, the second moves them next to a block
        // boundary. The same cache serves both, so the second round starts with whatever the first
        // left in it.
        for (std::size_t r = 0; r < 2; ++r)
        {
            for (const std::size_t value : values)
            {
                // With the bases in the inner loop, consecutive values of one base are separated
                // by calls for all the others, so state kept for one base must survive them.
                for (std::size_t i = 0; i < FaurePermutationCount; ++i)
                {
                    // A run that starts three values before a block boundary of the base.
                    const std::size_t base2 = Primes[i] * Primes[i];
                    // The result lies between three below and three above the next multiple of
                    // base^2. For value 20 in base 3, the multiple after 20 is 27, and 27 - 3 + 20
                    // % 7 = 30. Near the top of the range the sum may wrap, which does no harm
                    // because both sides receive the same v.
                    const std::size_t v = r == 0 ? value : (value / base2 + 1) * base2 - 3 + (value % 7);
                    mismatches += cached_mismatches(cache, i, v);
                }
            }
        }

        // Every lowest pair of one block, in the smallest and largest bases of each kind.
        for (const std::size_t i : { 1, 3, 10, 11, 99 })
        {
            const std::size_t base2 = Primes[i] * Primes[i];
            // Rounding down to a multiple of base^2 starts the sweep with both lowest digits at 0.
            // The high digits then stay fixed until the last step, where v = first + base2 enters
            // the next block.
            const std::size_t first = (std::size_t(0x9e3779b97f4a7c15ULL) / base2) * base2;

            for (std::size_t v = first; v <= first + base2; ++v)
                mismatches += cached_mismatches(cache, i, v);
        }

        EXPECT_EQ(0u, mismatches);
    }

    TEST_CASE(FastPermutedRadicalInverse_GivenIdentityPermutation_MatchesFastRadicalInverse)
    {
        // One table sized for the largest prime serves all bases, as a lookup never goes beyond
        // base - 1. Its first entry is 0, so no leading zero term appears and the two variants can
        // agree exactly.
        std::vector<std::size_t> identity(Primes[PrimeCount - 1]);
        identity_permutation(identity.size(), identity.data());

        const std::size_t Values[] =
        {
            0, 1, 2, 3, 5, 7, 255, 256, 1234567, 0x123456789abcULL,
            power(3, 40) - 1, power(3, 40) + 2, AllOnes - 1, AllOnes
        };

        bool same = true;

        for (std::size_t i = 0; i < PrimeCount; ++i)
        {
            for (const std::size_t value : Values)
            {
                same = same && fast_permuted_radical_inverse<float>(i, identity.data(), value) == fast_radical_inverse<float>(i, value);
                same = same && fast_permuted_radical_inverse<double>(i, identity.data(), value) == fast_radical_inverse<double>(i, value);
            }
        }

        EXPECT_TRUE(same);
    }

    TEST_CASE(FastPermutedRadicalInverse_SinglePrecision_MatchesReferenceBits)
    {
        // A single entry is enough in base 2, since perm[0] settles where both digits go. The
        // function must therefore not read perm[1] for that base.
        const std::size_t Swap2[1] = { 1 };
        const std::size_t Reverse3[3] = { 2, 1, 0 };
        const std::size_t Swap3[3] = { 1, 0, 2 };
        const std::size_t Faure5[5] = { 0, 3, 2, 1, 4 };
        const std::size_t Reverse5[5] = { 4, 3, 2, 1, 0 };

        std::vector<std::size_t> reverse7919(7919);
        for (std::size_t d = 0; d < 7919; ++d)
            reverse7919[d] = 7918 - d;

        EXPECT_EQ(0.9999999f, fast_permuted_radical_inverse<float>(0, Swap2, 0));
        EXPECT_EQ(0.49999994f, fast_permuted_radical_inverse<float>(0, Swap2, 1));
        EXPECT_EQ(0.0f, fast_permuted_radical_inverse<float>(0, Swap2, AllOnes));
        EXPECT_EQ(1.0f, fast_permuted_radical_inverse<float>(1, Reverse3, 0));
        EXPECT_EQ(0.6666667f, fast_permuted_radical_inverse<float>(1, Reverse3, 1));
        EXPECT_EQ(0x1.555556p-2f, fast_permuted_radical_inverse<float>(1, Reverse3, 2));
        EXPECT_EQ(0.5f, fast_permuted_radical_inverse<float>(1, Swap3, 0));
        // The digit 1 becomes 0 and the leading zeros become ones: 0.0111... in base 3, which is
        // 1/6.
        EXPECT_EQ(0.16666667f, fast_permuted_radical_inverse<float>(1, Swap3, 1));
        EXPECT_EQ(0.6f, fast_permuted_radical_inverse<float>(2, Faure5, 1));
        // The value 5 has the digits 1 0 in base 5. Mirrored and permuted they become 0 3, hence
        // 3/25 = 0.12 before rounding.
        EXPECT_EQ(0.120000005f, fast_permuted_radical_inverse<float>(2, Faure5, 5));
        EXPECT_EQ(1.0f, fast_permuted_radical_inverse<float>(2, Reverse5, 0));
        EXPECT_EQ(1.0f, fast_permuted_radical_inverse<float>(999, reverse7919.data(), 0));
        EXPECT_EQ(0.9998737f, fast_permuted_radical_inverse<float>(999, reverse7919.data(), 1));
    }

    TEST_CASE(FastPermutedRadicalInverse_DoublePrecision_MatchesReferenceBits)
    {
        const std::size_t Identity2[2] = { 0, 1 };
        const std::size_t Swap2[1] = { 1 };
        const std::size_t Identity3[3] = { 0, 1, 2 };
        const std::size_t Rotate3[3] = { 1, 2, 0 };
        const std::size_t Reverse3[3] = { 2, 1, 0 };
        const std::size_t Shifted5[5] = { 3, 0, 1, 2, 4 };
        const std::size_t Faure5[5] = { 0, 3, 2, 1, 4 };

        // The identity with its first two entries swapped. For value 0 only the leading zeros
        // count, giving 1 / (17 - 1) = 0.0625.
        std::size_t leading_one17[17];
        identity_permutation(17, leading_one17);
        leading_one17[0] = 1;
        leading_one17[1] = 0;

        EXPECT_EQ(0.0, fast_permuted_radical_inverse<double>(0, Identity2, 0));
        EXPECT_EQ(0.4999999999999999, fast_permuted_radical_inverse<double>(0, Identity2, 1));
        EXPECT_EQ(0.9999999999999998, fast_permuted_radical_inverse<double>(0, Identity2, AllOnes));
        EXPECT_EQ(0.9999999999999998, fast_permuted_radical_inverse<double>(0, Swap2, 0));
        EXPECT_EQ(0.4999999999999999, fast_permuted_radical_inverse<double>(0, Swap2, 1));
        EXPECT_EQ(0.9999999999999998, fast_permuted_radical_inverse<double>(0, Swap2, std::size_t(1) << 63));
        EXPECT_EQ(0.0, fast_permuted_radical_inverse<double>(0, Swap2, AllOnes));
        EXPECT_EQ(0.7777777777777777, fast_permuted_radical_inverse<double>(1, Identity3, 5));
        EXPECT_EQ(0.5, fast_permuted_radical_inverse<double>(1, Rotate3, 0));
        EXPECT_EQ(1.0, fast_permuted_radical_inverse<double>(1, Reverse3, 0));
        EXPECT_EQ(0.6666666666666666, fast_permuted_radical_inverse<double>(1, Reverse3, 1));
        EXPECT_EQ(0.3333333333333333, fast_permuted_radical_inverse<double>(1, Reverse3, 2));
        EXPECT_EQ(0.8888888888888888, fast_permuted_radical_inverse<double>(1, Reverse3, 3));
        // The exact result is 3/4. The last bit comes from the extra roundings in the
        // double-precision leading zero term.
        EXPECT_EQ(0.7500000000000001, fast_permuted_radical_inverse<double>(2, Shifted5, 0));
        EXPECT_EQ(0.6000000000000001, fast_permuted_radical_inverse<double>(2, Faure5, 1));
        EXPECT_EQ(0.5200000000000001, fast_permuted_radical_inverse<double>(2, Faure5, 7));
        EXPECT_EQ(0.0625, fast_permuted_radical_inverse<double>(6, leading_one17, 0));
        EXPECT_EQ(0.3655557549254711, fast_permuted_radical_inverse<double>(1, Identity3, AllOnes - 1));
        EXPECT_EQ(2.741754446656647e-20, fast_permuted_radical_inverse<double>(1, Identity3, power(3, 40)));
    }

    // Value 0 with the reverse permutation, whose exact result is 1.
    TEST_CASE(FastPermutedRadicalInverse_DoublePrecision_GivenReversePermutationAndValueZero_SplitsAsExpected)
    {
        std::size_t exactly_one = 0, one_ulp_above = 0, half_ulp_below = 0, one_ulp_below = 0;
        std::vector<std::size_t> perm;

        for (std::size_t i = 1; i < PrimeCount; ++i)
        {
            const std::size_t base = Primes[i];
            perm.resize(base);
            for (std::size_t d = 0; d < base; ++d)
                perm[d] = base - 1 - d;

            const double result = fast_permuted_radical_inverse<double>(i, perm.data(), 0);

            // Doubles are spaced 2^-52 apart just above 1 but 2^-53 just below it, hence the half
            // step in one name. A result outside these four values would go uncounted.
            if (result == 1.0)
                ++exactly_one;
            else if (result == 1.0 + 0x1p-52)
                ++one_ulp_above;
            else if (result == 1.0 - 0x1p-53)
                ++half_ulp_below;
            else if (result == 1.0 - 0x1p-52)
                ++one_ulp_below;
        }

        // The four counts add up to 999, the number of bases visited, so no result can fall
        // elsewhere. A change in the order of the multiplications shows up as a shift between
        // them.
        EXPECT_EQ(771, exactly_one);
        EXPECT_EQ(104, one_ulp_above);
        EXPECT_EQ(115, half_ulp_below);
        EXPECT_EQ(9, one_ulp_below);
    }

    TEST_CASE(FastPermutedRadicalInverse_DoublePrecision_GivenReversePermutationAndValueZero_MatchesTelltaleBases)
    {
        // These are the bases 29, 61 and 1109, one for each way of missing 1. They catch bases
        // trading places between the groups, which the counts alone would not notice.
        const std::size_t BaseIndices[] = { 9, 17, 185 };
        const double Expected[] = { 0.9999999999999999, 1.0000000000000002, 0.9999999999999998 };

        for (std::size_t k = 0; k < 3; ++k)
        {
            const std::size_t base = Primes[BaseIndices[k]];
            std::vector<std::size_t> perm(base);
            for (std::size_t d = 0; d < base; ++d)
                perm[d] = base - 1 - d;

            EXPECT_EQ(Expected[k], fast_permuted_radical_inverse<double>(BaseIndices[k], perm.data(), 0));
        }
    }
}

TEST_SUITE(Foundation_Math_Primes)
{
    TEST_CASE(Primes_AreTheFirst1000Primes)
    {
        std::vector<std::size_t> primes;

        for (std::size_t candidate = 2; primes.size() < PrimeCount; ++candidate)
        {
            bool is_prime = true;
            // Trial division by the primes found so far, up to the square root of the candidate.
            // It relies on the list being in ascending order, which holds because candidates are
            // tried in that order. For 2 the list is empty and the candidate is accepted.
            for (std::size_t k = 0; k < primes.size() && primes[k] * primes[k] <= candidate; ++k)
                is_prime = is_prime && candidate % primes[k] != 0;
            if (is_prime)
                primes.push_back(candidate);
        }

        EXPECT_SEQUENCE_EQ(PrimeCount, &primes[0], Primes);
    }
}
