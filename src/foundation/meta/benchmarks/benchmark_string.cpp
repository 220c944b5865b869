/*
 * Times std::strtol and std::strtod against fast_strtol_base10 and fast_strtod on the same
 * literals, in fixed and scientific notation. Each result is added to a total in the fixture, so
 * the parsing has a lasting effect.
 */
#include "foundation/utility/benchmark.h"
#include "foundation/utility/string.h"

#include <cstdlib>

using namespace foundation;

// The library's number parsers against the standard library's.
BENCHMARK_SUITE(Foundation_Utility_String)
{
    template <typename T>
    struct Fixture
    {
        T m_total;

        Fixture()
          : m_total(0)
        {
        }
    };

    BENCHMARK_CASE_F(Strtol, Fixture<long>)
    {
        m_total += std::strtol("123456", nullptr, 10);
    }

    BENCHMARK_CASE_F(FastStrtolBase10, Fixture<long>)
    {
        // The cast brings the result to the type of the total. Passing nullptr means that the end
        // position is not requested.
        m_total += static_cast<long>(fast_strtol_base10("123456", nullptr));
    }

    BENCHMARK_CASE_F(Strtod_FixedNotation, Fixture<double>)
    {
        m_total += std::strtod("12345.67891", nullptr);
    }

    BENCHMARK_CASE_F(Strtod_ScientificNotation, Fixture<double>)
    {
        m_total += std::strtod("123.4567e-4", nullptr);
    }

    BENCHMARK_CASE_F(FastStrtod_FixedNotation, Fixture<double>)
    {
        m_total += fast_strtod("12345.67891", nullptr);
    }

    BENCHMARK_CASE_F(FastStrtod_ScientificNotation, Fixture<double>)
    {
        m_total += fast_strtod("123.4567e-4", nullptr);
    }
}
