#include "foundation/math/intersection/rayparallelogram.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_RayParallelogram)
{
    // A slanted parallelogram in the plane z = 2: corners (1, 1), (3, 1), (1, 4), (3, 4).
    const Vector3d Origin(1.0, 1.0, 2.0);
    const Vector3d X(2.0, 0.0, 0.0);
    const Vector3d Y(0.0, 3.0, 0.0);
    const Vector3d N(0.0, 0.0, -5.0);

    struct Row
    {
        Vector3d    org;
        Vector3d    dir;
        double      tmin;
        double      tmax;
        bool        expected_hit;
        double      expected_t;
        double      expected_u;
        double      expected_v;
    };

    TEST_CASE(IntersectParallelogram_GivenRays_ReturnsHitsWithinBoundsAndInterval)
    {
        const double Inf = std::numeric_limits<double>::infinity();
        const double NaN = std::numeric_limits<double>::quiet_NaN();
        const double Max = std::numeric_limits<double>::max();

        const Row rows[] =
        {
            // Straight through the interior, from either side, with a non-unit direction.
            { Vector3d(2.0, 2.5, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, true, 2.0, 0.5, 0.5 },
            { Vector3d(2.0, 2.5, 6.0), Vector3d(0.0, 0.0, -2.0), 0.0, Max, true, 2.0, 0.5, 0.5 },
            // The corners and edges belong to the parallelogram.
            { Vector3d(1.0, 1.0, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, true, 2.0, 0.0, 0.0 },
            { Vector3d(3.0, 4.0, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, true, 2.0, 1.0, 1.0 },
            // Just outside along x, then along y.
            { Vector3d(3.001, 2.0, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, 0.0, 0.0 },
            { Vector3d(2.0, 0.999, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, 0.0, 0.0 },
            // The interval: tmin is inclusive, tmax exclusive, a hit behind the origin misses.
            { Vector3d(2.0, 2.5, 0.0), Vector3d(0.0, 0.0, 1.0), 2.0, 3.0, true, 2.0, 0.5, 0.5 },
            { Vector3d(2.0, 2.5, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, 2.0, false, 0.0, 0.0, 0.0 },
            { Vector3d(2.0, 2.5, 4.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, 0.0, 0.0 },
            // Parallel to the plane, inside it or not.
            { Vector3d(0.0, 2.0, 2.0), Vector3d(1.0, 0.0, 0.0), 0.0, Max, false, 0.0, 0.0, 0.0 },
            { Vector3d(0.0, 2.0, 1.0), Vector3d(1.0, 0.0, 0.0), 0.0, Max, false, 0.0, 0.0, 0.0 },
            // Degenerate inputs never hit.
            { Vector3d(NaN, 2.5, 0.0), Vector3d(0.0, 0.0, 1.0), 0.0, Max, false, 0.0, 0.0, 0.0 },
            { Vector3d(2.0, 2.5, -Inf), Vector3d(0.0, 0.0, 1.0), 0.0, Inf, false, 0.0, 0.0, 0.0 },
        };

        for (const Row& row : rows)
        {
            const Ray3d ray(row.org, row.dir, row.tmin, row.tmax);
            double t = -1.0, u = -1.0, v = -1.0;

            const bool hit = intersect_parallelogram(ray, Origin, X, Y, N, t, u, v);

            ASSERT_EQ(row.expected_hit, hit);

            if (row.expected_hit)
            {
                EXPECT_FEQ(row.expected_t, t);
                EXPECT_FEQ(row.expected_u, u);
                EXPECT_FEQ(row.expected_v, v);
            }
            else
            {
                EXPECT_EQ(-1.0, t);
                EXPECT_EQ(-1.0, u);
                EXPECT_EQ(-1.0, v);
            }
        }
    }
}
