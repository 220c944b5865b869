#include "foundation/math/fp.h"
#include "foundation/math/intersection/raysphere.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_Intersection_RaySphere)
{
    const Vector3d SphereCenter(6.0, 4.0, 0.0);
    const Vector3d RayOrigin(2.0, 1.0, 0.0);
    const Vector3d RayDirection(2.0, 1.0, 0.0);

    // A NaN that FP<double>::is_snan recognizes, so that outputs left unwritten show.
    double untouched()
    {
        return FP<double>::from_bits(0x7FFFFFFFFFFFFFFFull);
    }

    TEST_CASE(IntersectSphere_RayMissesSphere_ReturnsFalse)
    {
        const Ray3d ray(RayOrigin + Vector3d(6.0, 0.0, 0.0), RayDirection, 1.0, 6.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_FALSE(hit);
    }

    TEST_CASE(IntersectSphere_RayMissesSphere_ReturnsFalseAndLeavesTMinUntouched)
    {
        const Ray3d ray(RayOrigin + Vector3d(6.0, 0.0, 0.0), RayDirection, 1.0, 6.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_FALSE(hit);
        EXPECT_TRUE(FP<double>::is_snan(tmin));
    }

    TEST_CASE(IntersectSphere_RayMissesSphere_ReturnsFalseAndLeavesTOutUntouched)
    {
        const Ray3d ray(RayOrigin + Vector3d(6.0, 0.0, 0.0), RayDirection, 1.0, 6.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(0u, hits);
        EXPECT_TRUE(FP<double>::is_snan(t_out[0]));
        EXPECT_TRUE(FP<double>::is_snan(t_out[1]));
    }

    TEST_CASE(IntersectSphere_TMaxTooSmall_ReturnsFalse)
    {
        const Ray3d ray(RayOrigin, RayDirection, 0.5, 1.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_FALSE(hit);
    }

    TEST_CASE(IntersectSphere_TMaxTooSmall_ReturnsFalseAndLeavesTMinUntouched)
    {
        const Ray3d ray(RayOrigin, RayDirection, 0.5, 1.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_FALSE(hit);
        EXPECT_TRUE(FP<double>::is_snan(tmin));
    }

    TEST_CASE(IntersectSphere_TMaxTooSmall_ReturnsFalseAndLeavesTOutUntouched)
    {
        const Ray3d ray(RayOrigin, RayDirection, 0.5, 1.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(0u, hits);
        EXPECT_TRUE(FP<double>::is_snan(t_out[0]));
        EXPECT_TRUE(FP<double>::is_snan(t_out[1]));
    }

    TEST_CASE(IntersectSphere_TMinTooBig_ReturnsFalse)
    {
        const Ray3d ray(RayOrigin, RayDirection, 6.0, 8.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_FALSE(hit);
    }

    TEST_CASE(IntersectSphere_TMinTooBig_ReturnsFalseAndLeavesTMinUntouched)
    {
        const Ray3d ray(RayOrigin, RayDirection, 6.0, 8.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_FALSE(hit);
        EXPECT_TRUE(FP<double>::is_snan(tmin));
    }

    TEST_CASE(IntersectSphere_TMinTooBig_ReturnsFalseAndLeavesTOutUntouched)
    {
        const Ray3d ray(RayOrigin, RayDirection, 6.0, 8.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(0u, hits);
        EXPECT_TRUE(FP<double>::is_snan(t_out[0]));
        EXPECT_TRUE(FP<double>::is_snan(t_out[1]));
    }

    TEST_CASE(IntersectSphere_TMinAndTMaxInsideSphere_ReturnsFalse)
    {
        const Ray3d ray(RayOrigin, RayDirection, 2.0, 3.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_FALSE(hit);
    }

    TEST_CASE(IntersectSphere_TMinAndTMaxInsideSphere_ReturnsFalseAndLeavesTMinUntouched)
    {
        const Ray3d ray(RayOrigin, RayDirection, 2.0, 3.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_FALSE(hit);
        EXPECT_TRUE(FP<double>::is_snan(tmin));
    }

    TEST_CASE(IntersectSphere_TMinAndTMaxInsideSphere_ReturnsFalseAndLeavesTOutUntouched)
    {
        const Ray3d ray(RayOrigin, RayDirection, 2.0, 3.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(0u, hits);
        EXPECT_TRUE(FP<double>::is_snan(t_out[0]));
        EXPECT_TRUE(FP<double>::is_snan(t_out[1]));
    }

    TEST_CASE(IntersectSphere_TMinInsideSphere_ReturnsTrue)
    {
        const Ray3d ray(RayOrigin, RayDirection, 2.0, 6.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_TRUE(hit);
    }

    TEST_CASE(IntersectSphere_TMinInsideSphere_ReturnsTrueAndDistanceToClosestHit)
    {
        const Ray3d ray(RayOrigin, RayDirection, 2.0, 6.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(3.0, tmin);
    }

    TEST_CASE(IntersectSphere_TMinInsideSphere_ReturnsTrueAndDistancesToUniqueHit)
    {
        const Ray3d ray(RayOrigin, RayDirection, 2.0, 6.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(1u, hits);
        EXPECT_FEQ(3.0, t_out[0]);
        EXPECT_TRUE(FP<double>::is_snan(t_out[1]));
    }

    TEST_CASE(IntersectSphere_TMaxInsideSphere_ReturnsTrue)
    {
        const Ray3d ray(RayOrigin, RayDirection, 1.0, 2.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_TRUE(hit);
    }

    TEST_CASE(IntersectSphere_TMaxInsideSphere_ReturnsTrueAndDistanceToClosestHit)
    {
        const Ray3d ray(RayOrigin, RayDirection, 1.0, 2.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(1.4, tmin);
    }

    TEST_CASE(IntersectSphere_TMaxInsideSphere_ReturnsTrueAndDistancesToUniqueHit)
    {
        const Ray3d ray(RayOrigin, RayDirection, 1.0, 2.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(1u, hits);
        EXPECT_FEQ(1.4, t_out[0]);
        EXPECT_TRUE(FP<double>::is_snan(t_out[1]));
    }

    TEST_CASE(IntersectSphere_RaySegmentsSpansEntireSphere_ReturnsTrue)
    {
        const Ray3d ray(RayOrigin, RayDirection, 1.0, 6.0);
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0);

        ASSERT_TRUE(hit);
    }

    TEST_CASE(IntersectSphereUnitDirection_RaySegmentsSpansEntireSphere_ReturnsTrue)
    {
        const double len = norm(RayDirection);
        const Ray3d ray(RayOrigin, normalize(RayDirection), len, 6.0 * len);
        const bool hit = intersect_sphere_unit_direction(ray, SphereCenter, 2.0);

        ASSERT_TRUE(hit);
    }

    TEST_CASE(IntersectSphere_RaySegmentsSpansEntireSphere_ReturnsTrueAndDistanceToClosestHit)
    {
        const Ray3d ray(RayOrigin, RayDirection, 1.0, 6.0);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(1.4, tmin);
    }

    TEST_CASE(IntersectSphereUnitDirection_RaySegmentsSpansEntireSphere_ReturnsTrueAndDistanceToClosestHit)
    {
        const double len = norm(RayDirection);
        const Ray3d ray(RayOrigin, normalize(RayDirection), len, 6.0 * len);
        double tmin = untouched();
        const bool hit = intersect_sphere(ray, SphereCenter, 2.0, tmin);

        ASSERT_TRUE(hit);
        EXPECT_FEQ(1.4 * len, tmin);
    }

    TEST_CASE(IntersectSphere_RaySegmentsSpansEntireSphere_ReturnsTrueAndDistancesToBothHits)
    {
        const Ray3d ray(RayOrigin, RayDirection, 1.0, 6.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(2u, hits);
        EXPECT_FEQ(1.4, t_out[0]);
        EXPECT_FEQ(3.0, t_out[1]);
    }

    TEST_CASE(IntersectSphereUnitDirection_RaySegmentsSpansEntireSphere_ReturnsTrueAndDistancesToBothHits)
    {
        const double len = norm(RayDirection);
        const Ray3d ray(RayOrigin, normalize(RayDirection), len, 6.0 * len);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(2u, hits);
        EXPECT_FEQ(1.4 * len, t_out[0]);
        EXPECT_FEQ(3.0 * len, t_out[1]);
    }

    TEST_CASE(IntersectSphere_RaySegmentsSpansEntireSphere_ReversedDirection_ReturnsTrueAndDistancesToBothHits)
    {
        const Ray3d ray(SphereCenter + SphereCenter - RayOrigin, -RayDirection, 1.0, 6.0);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(2u, hits);
        EXPECT_FEQ(1.4, t_out[0]);
        EXPECT_FEQ(3.0, t_out[1]);
    }

    TEST_CASE(IntersectSphereUnitDirection_RaySegmentsSpansEntireSphere_ReversedDirection_ReturnsTrueAndDistancesToBothHits)
    {
        const double len = norm(RayDirection);
        const Ray3d ray(SphereCenter + SphereCenter - RayOrigin, -normalize(RayDirection), len, 6.0 * len);
        double t_out[2] = { untouched(), untouched() };
        const std::size_t hits = intersect_sphere(ray, SphereCenter, 2.0, t_out);

        ASSERT_EQ(2u, hits);
        EXPECT_FEQ(1.4 * len, t_out[0]);
        EXPECT_FEQ(3.0 * len, t_out[1]);
    }
}
