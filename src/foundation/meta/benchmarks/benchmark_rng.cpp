/*
 * Times random number generators by drawing a million 32-bit values per call. One templated
 * fixture owns the generator and does the drawing, so the cases differ only in the generator type,
 * which needs a default constructor and a rand_uint32() member. Generator state and accumulator
 * carry over between calls.
 */
#include "foundation/math/rng/lcg.h"
#include "foundation/math/rng/pcg.h"
#include "foundation/math/rng/serialmersennetwister.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/rng/xorshift32.h"
#include "foundation/math/rng/xorshift64.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_RNG)
{
    template <typename RNG>
    struct Fixture
    {
        RNG             m_rng;
        std::uint32_t   m_accumulator;

        Fixture()
          : m_accumulator(0)
        {
        }

        void draw()
        {
            // Xor makes the accumulator depend on each draw at the cost of one cheap operation,
            // and it cannot overflow. The long loop makes the cost of the call itself negligible.
            for (std::size_t i = 0; i < 1000000; ++i)
                m_accumulator ^= m_rng.rand_uint32();
        }
    };

    BENCHMARK_CASE_F(LCG_RandUint32, Fixture<LCG>)
    {
        draw();
    }

    BENCHMARK_CASE_F(PCG_RandUint32, Fixture<PCG>)
    {
        draw();
    }

    BENCHMARK_CASE_F(SerialMersenneTwister_RandUint32, Fixture<SerialMersenneTwister>)
    {
        draw();
    }

    BENCHMARK_CASE_F(SimdMersenneTwister_RandUint32, Fixture<SimdMersenneTwister>)
    {
        draw();
    }

    BENCHMARK_CASE_F(Xoroshiro128plus, Fixture<Xoroshiro128plus>)
    {
        draw();
    }

    BENCHMARK_CASE_F(Xorshift32_RandUint32, Fixture<Xorshift32>)
    {
        draw();
    }

    BENCHMARK_CASE_F(Xorshift64_RandUint32, Fixture<Xorshift64>)
    {
        draw();
    }
}
