/*
 * Times normalize() and improve_normalization() on the same input, a vector that already has unit
 * length up to rounding, in single and in double precision. The fixture builds the input once, and
 * the cases only read it.
 */
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <cmath>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Vector)
{
    template <typename T>
    struct Fixture
    {
        Vector<T, 3>    m_vector;
        // The cases add their results here, so that the calls feed a value that outlives the case
        // body.
        Vector<T, 3>    m_sum;

        // The unit vector of direction (3, -5, 7), whose norm is sqrt(83).
        Fixture()
          : m_vector(Vector<T, 3>(T(3.0), T(-5.0), T(7.0)) * (T(1.0) / std::sqrt(T(83.0))))
          , m_sum(T(0.0))
        {
        }
    };

    BENCHMARK_CASE_F(Normalize_SinglePrecision, Fixture<float>)
    {
        m_sum += normalize(m_vector);
    }

    BENCHMARK_CASE_F(ImproveNormalization_SinglePrecision, Fixture<float>)
    {
        m_sum += improve_normalization(m_vector);
    }

    BENCHMARK_CASE_F(Normalize_DoublePrecision, Fixture<double>)
    {
        m_sum += normalize(m_vector);
    }

    BENCHMARK_CASE_F(ImproveNormalization_DoublePrecision, Fixture<double>)
    {
        m_sum += improve_normalization(m_vector);
    }
}
