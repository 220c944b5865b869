#include "foundation/math/aabb.h"
#include "foundation/math/distance.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_Distance)
{
    struct Fixture
    {
        Vector2d    m_point;
        AABB2d      m_bbox;
        double      m_result;

        Fixture()
          : m_point(4.0, 3.0)
          , m_bbox(Vector2d(-1.0, -1.0), Vector2d(1.0, 1.0))
          , m_result(1.0)
        {
        }
    };

    // The product keeps every distance; it reaches infinity after a few hundred calls.
    BENCHMARK_CASE_F(SquareDistance, Fixture)
    {
        m_result *= square_distance(m_point, m_bbox);
    }
}
