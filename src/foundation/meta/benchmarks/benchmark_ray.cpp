/*
 * Times building a RayInfo3d from a fixed ray whose direction has no zero component and one
 * negative one, storing the result in the fixture.
 */
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <limits>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Math_RayInfo)
{
    struct Fixture
    {
        Ray3d       m_ray;
        RayInfo3d   m_ray_info;

        Fixture()
          : m_ray(Vector3d(0.0, 0.0, -2.0), Vector3d(0.1, -0.1, 1.0), 0.0, std::numeric_limits<double>::max())
        {
        }
    };

    BENCHMARK_CASE_F(RayInfo3d, Fixture)
    {
        m_ray_info = RayInfo3d(m_ray);
    }
}
