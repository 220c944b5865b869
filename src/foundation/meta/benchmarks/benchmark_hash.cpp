/*
 * Times three 32-bit integer hash functions, each over the inputs 0 to 999. Adding every result to
 * a member gives the calls a use, and the unsigned sum simply wraps on overflow.
 */
#include "foundation/math/hash.h"
#include "foundation/utility/benchmark.h"

#include <cstdint>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Hash)
{
    struct Fixture
    {
        std::uint32_t m_accumulator;

        Fixture()
          : m_accumulator(0)
        {
        }
    };

    BENCHMARK_CASE_F(HashUInt32, Fixture)
    {
        for (std::uint32_t i = 0; i < 1000; ++i)
            m_accumulator += hash_uint32(i);
    }

    BENCHMARK_CASE_F(HashUInt32Wang, Fixture)
    {
        for (std::uint32_t i = 0; i < 1000; ++i)
            m_accumulator += hash_uint32_wang(i);
    }

    // Each step depends on the one before it.
    BENCHMARK_CASE_F(MixUInt32, Fixture)
    {
        for (std::uint32_t i = 0; i < 1000; ++i)
            m_accumulator += mix_uint32(m_accumulator, i);
    }
}
