/*
 * Times 1000 integer divisions against 1000 multiplications by precomputed double reciprocals.
 * Both cases get the same operands, since each fixture seeds its generator with the same number.
 */
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

// Dividing by an integer against multiplying by its precomputed reciprocal.
BENCHMARK_SUITE(IntegerDivision)
{
    struct Fixture
    {
        std::uint64_t   m_numerators[1000];     // 0 to 100
        std::uint64_t   m_denominators[1000];   // 1 to 100
        double          m_reciprocals[1000];
        std::uint64_t   m_result;

        Fixture()
          : m_result(0)
        {
            SimdMersenneTwister rng(5489);

            for (std::size_t j = 0; j < 1000; ++j)
            {
                const double t1 = rand_double2(rng);
                m_numerators[j] = static_cast<std::uint64_t>(t1 * 101.0 + (1.0 - t1) * 0.0);

                const double t2 = rand_double2(rng);
                // Draws in [0, 1) map to [1, 101) and truncate to 1 to 100, so t2 = 0.5 gives 51
                // and the denominator is never 0.
                m_denominators[j] = static_cast<std::uint64_t>(t2 * 101.0 + (1.0 - t2) * 1.0);

                m_reciprocals[j] = 1.0 / static_cast<double>(m_denominators[j]);
            }
        }
    };

    BENCHMARK_CASE_F(IntegerDivision, Fixture)
    {
        for (std::size_t i = 0; i < 1000; ++i)
            m_result += m_numerators[i] / m_denominators[i];
    }

    BENCHMARK_CASE_F(MultiplicationByReciprocal, Fixture)
    {
        // The cast truncates a rounded product, so the two cases need not reach the same sum: 49
        // times the double 1 / 49 falls just under 1 and gives 0, where 49 / 49 is 1.
        for (std::size_t i = 0; i < 1000; ++i)
            m_result += static_cast<std::uint64_t>(static_cast<double>(m_numerators[i]) * m_reciprocals[i]);
    }
}
