#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/intersection/raytrianglessk.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <limits>

using namespace foundation;

namespace foundation_intersection_raytriangle_test
{
    // Half of the square with corners (+-0.5, 0, +-0.5); its edge from P to R is the diagonal.
    template <typename TriangleType>
    struct RayTriangleFixture
    {
        const TriangleType m_triangle;

        RayTriangleFixture()
          : m_triangle(
                Vector3d(0.5, 0.0, 0.5),
                Vector3d(-0.5, 0.0, 0.5),
                Vector3d(-0.5, 0.0, -0.5))
        {
        }
    };
}

// The same cases for every triangle type; Fixture is the suite's.
#define RAY_TRIANGLE_CASES()                                                                                    \
    TEST_CASE_F(Intersect_GivenRayWithTMinEqualToHitDistance_ReturnsTrue, Fixture)                              \
    {                                                                                                           \
        const Ray3d ray(Vector3d(-0.2, 1.0, 0.2), Vector3d(0.0, -1.0, 0.0), 1.0, 10.0);                         \
        const bool hit = m_triangle.intersect(ray);                                                             \
                                                                                                                \
        ASSERT_TRUE(hit);                                                                                       \
    }                                                                                                           \
                                                                                                                \
    TEST_CASE_F(Intersect_GivenRayWithTMaxEqualToHitDistance_ReturnsFalse, Fixture)                             \
    {                                                                                                           \
        const Ray3d ray(Vector3d(-0.2, 1.0, 0.2), Vector3d(0.0, -1.0, 0.0), 0.0, 1.0);                          \
        const bool hit = m_triangle.intersect(ray);                                                             \
                                                                                                                \
        ASSERT_FALSE(hit);                                                                                      \
    }                                                                                                           \
                                                                                                                \
    TEST_CASE_F(Intersect_GivenRayWithTMinEqualToHitDistance_ReturnsHit, Fixture)                               \
    {                                                                                                           \
        const Ray3d ray(Vector3d(-0.2, 1.0, 0.2), Vector3d(0.0, -1.0, 0.0), 1.0, 10.0);                         \
        double t, u, v;                                                                                         \
        const bool hit = m_triangle.intersect(ray, t, u, v);                                                    \
                                                                                                                \
        ASSERT_TRUE(hit);                                                                                       \
        EXPECT_FEQ(1.0, t);                                                                                     \
    }                                                                                                           \
                                                                                                                \
    TEST_CASE_F(Intersect_GivenRayWithTMaxEqualToHitDistance_ReturnsNoHit, Fixture)                             \
    {                                                                                                           \
        const Ray3d ray(Vector3d(-0.2, 1.0, 0.2), Vector3d(0.0, -1.0, 0.0), 0.0, 1.0);                          \
        double t, u, v;                                                                                         \
        const bool hit = m_triangle.intersect(ray, t, u, v);                                                    \
                                                                                                                \
        ASSERT_FALSE(hit);                                                                                      \
    }                                                                                                           \
                                                                                                                \
    TEST_CASE_F(Intersect_GivenRayHittingDiagonalOfQuad_ReturnsHit, Fixture)                                    \
    {                                                                                                           \
        const double tmax = std::numeric_limits<double>::max();                                                 \
        const Ray3d ray(Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, -1.0, 0.0), 0.0, tmax);                          \
        double t, u, v;                                                                                         \
        const bool hit = m_triangle.intersect(ray, t, u, v);                                                    \
                                                                                                                \
        ASSERT_TRUE(hit);                                                                                       \
        EXPECT_FEQ(1.0, t);                                                                                     \
        EXPECT_FEQ(0.0, u);                                                                                     \
        EXPECT_FEQ(0.5, v);                                                                                     \
    }

TEST_SUITE(Foundation_Math_Intersection_RayTriangleMT)
{
    using namespace foundation_intersection_raytriangle_test;

    using Fixture = RayTriangleFixture<TriangleMT<double> >;
    RAY_TRIANGLE_CASES()
}

TEST_SUITE(Foundation_Math_Intersection_RayTriangleSSK)
{
    using namespace foundation_intersection_raytriangle_test;

    using Fixture = RayTriangleFixture<TriangleSSK<double> >;
    RAY_TRIANGLE_CASES()
}

#undef RAY_TRIANGLE_CASES
