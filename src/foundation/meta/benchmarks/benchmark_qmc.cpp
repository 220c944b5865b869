/*
 * Times integer division and modulo by prime constants, several radical inverse routines, and the
 * Halton and Hammersley sequences built on such inverses. The fixtures are templates on the scalar
 * type, and each case picks a type and calls one payload. The scalar and vector payloads clear
 * their accumulator, add up a fixed set of samples and leave the sum in the fixture, so every call
 * does the same work and its result stays observable. The division fixtures instead update one
 * value in place, which carries over from call to call.
 */
#include "foundation/math/permutation.h"
#include "foundation/math/primes.h"
#include "foundation/math/qmc.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_QMC)
{
    template <typename T>
    struct DivisionFixture
    {
        T m_value;

        DivisionFixture()
          : m_value(156878697)
        {
        }
    };

    // Working through a reference leaves the result in the fixture. Starting from 156878697, the
    // divisions down to 23 leave 1, as their divisors multiply to 111546435, and the division by
    // 29 then leaves 0. Each divisor is a literal, so the compiler may replace the division by a
    // multiplication and shifts.
    template <typename T>
    void divide_by_prime_constants(T& value)
    {
        for (std::size_t pass = 0; pass < 32; ++pass)
        {
            // The product of the divisors exceeds the range of T.
            value /= 3; value /= 5; value /= 7; value /= 11; value /= 13; value /= 17; value /= 19; value /= 23;
            value /= 29; value /= 31; value /= 37; value /= 41;
        }
    }

    // T must be an integer type. The divisors rise within a pass, so once the value is below 3 the
    // remaining remainders leave it unchanged. The operations still form a chain, each one taking
    // the result of the one before.
    template <typename T>
    void modulo_by_prime_constants(T& value)
    {
        for (std::size_t pass = 0; pass < 32; ++pass)
        {
            value %= 3; value %= 5; value %= 7; value %= 11; value %= 13; value %= 17; value %= 19; value %= 23;
            value %= 29; value %= 31; value %= 37; value %= 41;
        }
    }

    // Radical inverse with the base known at compile time.
    template <std::size_t Base, typename T, typename Int>
    T static_radical_inverse(Int i)
    {
        // The reciprocal is computed once, so the loop scales by multiplication and its only
        // divisions are integer ones.
        const T rcp_base = T(1.0) / static_cast<T>(Base);
        // The base takes the type of the index. Left as std::size_t, it would turn a signed 64-bit
        // index into an unsigned one, and the signed cases would time unsigned arithmetic.
        const Int base = static_cast<Int>(Base);

        // The scale ends as the base to the power of minus the digit count, while the reversed
        // digits are gathered exactly in an integer. That integer must fit in Int, which holds
        // easily for the indices below 32 used here.
        T scale = T(1.0);
        Int reversed = 0;

        // The loop would give 0 for this index too; returning early just skips it.
        if (i == 0)
            return T(0.0);

        while (true)
        {
            scale *= rcp_base;
            const Int digit = i % base;
            reversed = reversed * base + digit;
            // Decided before the division: an index below the base is its own last digit, and its
            // quotient would be 0. This saves testing the quotient in another pass.
            const bool last = i < base;
            i /= base;
            if (last)
                break;
        }

        // For base 3 and index 5, the digits come out as 2 then 1, so reversed goes from 2 to 2 *
        // 3 + 1 = 7 and scale from 1/3 to 1/9. The result is 7/9, which is 0.21 in base 3.
        return static_cast<T>(reversed) * scale;
    }

    template <typename T>
    struct ScalarFixture
    {
        T m_accumulator;

        void permuted_radical_inverse_payload()
        {
            m_accumulator = T(0.0);

            // The index n is not reset between dimensions: d = 1 takes 0 to 3, d = 2 takes 4 to 7,
            // and d = 32 takes 124 to 127. That makes 128 evaluations, starting from table entry 1
            // rather than 0.
            for (std::size_t d = 1, n = 0; d <= 32; ++d)
            {
                for (std::size_t k = 0; k < 4; ++k, ++n)
                    m_accumulator += permuted_radical_inverse<T>(Primes[d], FaurePermutations[d], n);
            }
        }

        void fast_permuted_radical_inverse_payload()
        {
            m_accumulator = T(0.0);

            for (std::size_t d = 1, n = 0; d <= 32; ++d)
            {
                // The fast variant takes the dimension index d where the plain one takes the prime
                // Primes[d]; passing the prime here would select another dimension.
                for (std::size_t k = 0; k < 4; ++k, ++n)
                    m_accumulator += fast_permuted_radical_inverse<T>(d, FaurePermutations[d], n);
            }
        }

        // Int selects signed or unsigned index arithmetic. Six bases for 32 indices give 192
        // evaluations per call, against 128 in the other payloads, so times must be divided by
        // these counts before they are compared.
        template <typename Int>
        void static_radical_inverse_payload()
        {
            m_accumulator = T(0.0);

            for (Int i = 0; i < 32; ++i)
            {
                m_accumulator += static_radical_inverse<3, T>(i);
                m_accumulator += static_radical_inverse<5, T>(i);
                m_accumulator += static_radical_inverse<7, T>(i);
                m_accumulator += static_radical_inverse<11, T>(i);
                m_accumulator += static_radical_inverse<13, T>(i);
                m_accumulator += static_radical_inverse<17, T>(i);
            }
        }

        void static_radical_inverse_unsigned_payload()
        {
            static_radical_inverse_payload<std::uint64_t>();
        }

        void static_radical_inverse_signed_payload()
        {
            static_radical_inverse_payload<std::int64_t>();
        }

        void radical_inverse_base2_payload()
        {
            m_accumulator = T(0.0);

            // 128 evaluations, the same number as in the payloads that loop over 32 dimensions.
            for (std::size_t n = 0; n < 128; ++n)
                m_accumulator += radical_inverse_base2<T>(n);
        }

        void radical_inverse_payload()
        {
            m_accumulator = T(0.0);

            for (std::size_t d = 1, n = 0; d <= 32; ++d)
            {
                for (std::size_t k = 0; k < 4; ++k, ++n)
                    m_accumulator += radical_inverse<T>(Primes[d], n);
            }
        }

        void fast_radical_inverse_payload()
        {
            m_accumulator = T(0.0);

            for (std::size_t d = 1, n = 0; d <= 32; ++d)
            {
                // As in the permuted pair, the fast form is given d itself and not Primes[d]; the
                // (d, n) pairs are the same as in the plain payload.
                for (std::size_t k = 0; k < 4; ++k, ++n)
                    m_accumulator += fast_radical_inverse<T>(d, n);
            }
        }
    };

    template <typename T>
    struct Vector2Fixture
    {
        Vector<T, 2> m_accumulator;

        void halton_payload()
        {
            // One base for each of the two coordinates.
            static const std::size_t Bases[] = { 2, 3 };

            m_accumulator = Vector<T, 2>(T(0.0));

            for (std::size_t i = 0; i < 64; ++i)
                m_accumulator += halton_sequence<T, 2>(Bases, i);
        }

        void hammersley_payload()
        {
            // A single base is enough for two dimensions, because a Hammersley point takes one
            // coordinate from the index divided by the point count. The count of 64 passed below
            // therefore has to agree with the loop bound.
            static const std::size_t Bases[] = { 2 };

            m_accumulator = Vector<T, 2>(T(0.0));

            for (std::size_t i = 0; i < 64; ++i)
                m_accumulator += hammersley_sequence<T, 2>(Bases, 64, i);
        }
    };

    BENCHMARK_CASE_F(UnsignedDivisionsByPrimeConstants, DivisionFixture<unsigned int>)
    {
        divide_by_prime_constants(m_value);
    }

    BENCHMARK_CASE_F(SignedDivisionsByPrimeConstants, DivisionFixture<int>)
    {
        divide_by_prime_constants(m_value);
    }

    BENCHMARK_CASE_F(UnsignedModulosByPrimeConstants, DivisionFixture<unsigned int>)
    {
        modulo_by_prime_constants(m_value);
    }

    BENCHMARK_CASE_F(SignedModulosByPrimeConstants, DivisionFixture<int>)
    {
        modulo_by_prime_constants(m_value);
    }

    BENCHMARK_CASE_F(RadicalInverseBase2_SinglePrecision, ScalarFixture<float>)
    {
        radical_inverse_base2_payload();
    }

    BENCHMARK_CASE_F(RadicalInverse_SinglePrecision, ScalarFixture<float>)
    {
        radical_inverse_payload();
    }

    BENCHMARK_CASE_F(FastRadicalInverse_SinglePrecision, ScalarFixture<float>)
    {
        fast_radical_inverse_payload();
    }

    BENCHMARK_CASE_F(PermutedRadicalInverse_SinglePrecision, ScalarFixture<float>)
    {
        permuted_radical_inverse_payload();
    }

    BENCHMARK_CASE_F(FastPermutedRadicalInverse_SinglePrecision, ScalarFixture<float>)
    {
        fast_permuted_radical_inverse_payload();
    }

    BENCHMARK_CASE_F(RadicalInverseBase2_DoublePrecision, ScalarFixture<double>)
    {
        radical_inverse_base2_payload();
    }

    BENCHMARK_CASE_F(RadicalInverse_DoublePrecision, ScalarFixture<double>)
    {
        radical_inverse_payload();
    }

    BENCHMARK_CASE_F(FastRadicalInverse_DoublePrecision, ScalarFixture<double>)
    {
        fast_radical_inverse_payload();
    }

    BENCHMARK_CASE_F(PermutedRadicalInverse_DoublePrecision, ScalarFixture<double>)
    {
        permuted_radical_inverse_payload();
    }

    BENCHMARK_CASE_F(FastPermutedRadicalInverse_DoublePrecision, ScalarFixture<double>)
    {
        fast_permuted_radical_inverse_payload();
    }

    BENCHMARK_CASE_F(StaticRadicalInverseUnsigned_SinglePrecision, ScalarFixture<float>)
    {
        static_radical_inverse_unsigned_payload();
    }

    BENCHMARK_CASE_F(StaticRadicalInverseSigned_SinglePrecision, ScalarFixture<float>)
    {
        static_radical_inverse_signed_payload();
    }

    BENCHMARK_CASE_F(StaticRadicalInverseUnsigned_DoublePrecision, ScalarFixture<double>)
    {
        static_radical_inverse_unsigned_payload();
    }

    BENCHMARK_CASE_F(StaticRadicalInverseSigned_DoublePrecision, ScalarFixture<double>)
    {
        static_radical_inverse_signed_payload();
    }

    BENCHMARK_CASE_F(HaltonSequence_Bases2And3_SinglePrecision, Vector2Fixture<float>)
    {
        halton_payload();
    }

    BENCHMARK_CASE_F(HaltonSequence_Bases2And3_DoublePrecision, Vector2Fixture<double>)
    {
        halton_payload();
    }

    BENCHMARK_CASE_F(HammersleySequence_Base2_SinglePrecision, Vector2Fixture<float>)
    {
        hammersley_payload();
    }

    BENCHMARK_CASE_F(HammersleySequence_Base2_DoublePrecision, Vector2Fixture<double>)
    {
        hammersley_payload();
    }
}
