/*
 * Times lookups in a sampling table built from a one-dimensional Blackman-Harris filter. The
 * fixture draws the 64 table inputs in its constructor, so the loop in the case holds only lookups
 * and additions. One run covers 64 lookups, enough to place 32 camera samples.
 */
#include "foundation/math/filter.h"
#include "foundation/math/filtersamplingtable.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;

// Placing a camera sample in its pixel: one lookup along x and one along y.
BENCHMARK_SUITE(Foundation_Math_FilterSamplingTable)
{
    struct Fixture
    {
        FilterSamplingTable m_table;
        float               m_draws[64];
        float               m_sum;

        Fixture()
          : m_table(BlackmanHarrisFilter1<float>(1.5f))
          , m_sum(0.0f)
        {
            Xoroshiro128plus rng;

            for (std::size_t i = 0; i < 64; ++i)
                m_draws[i] = rand_float2(rng);
        }
    };

    BENCHMARK_CASE_F(Sample, Fixture)
    {
        for (std::size_t i = 0; i < 64; ++i)
            m_sum += m_table.sample(m_draws[i]);
    }
}
