#include "foundation/image/regularspectrum.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Image_RegularSpectrum31f)
{
    // The first spectrum carries over from call to call; the multiplications take it
    // to infinity after a few hundred calls.
    struct Fixture
    {
        RegularSpectrum31f  m_s1;
        RegularSpectrum31f  m_s2;

        Fixture()
          : m_s1(42.0f)
          , m_s2(1.1f)
        {
        }
    };

    BENCHMARK_CASE_F(Set, Fixture)
    {
        for (std::size_t i = 0; i < RegularSpectrum31f::Samples; ++i)
            m_s1[i] = 0.0f;
    }

    BENCHMARK_CASE_F(InPlaceAddition, Fixture)
    {
        m_s1 += m_s2;
    }

    BENCHMARK_CASE_F(InPlaceMultiplicationByScalar, Fixture)
    {
        m_s1 *= 1.1f;
    }

    BENCHMARK_CASE_F(InPlaceMultiplicationBySpectrum, Fixture)
    {
        m_s1 *= m_s2;
    }
}
