/*
 * Checks that rays and their precomputed direction data survive conversion from single to double
 * precision, and that RayInfo derives the right reciprocals and signs from a direction.
 */
#include "foundation/math/fp.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_Ray)
{
    TEST_CASE(ConversionConstructor_PreservesValues)
    {
        // Small integers are exact in both precisions, so the copies can be compared for equality.
        const Ray3f ray(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(4.0f, 5.0f, 6.0f), 7.0f, 8.0f);
        const Ray3d copy(ray);

        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), copy.m_org);
        EXPECT_EQ(Vector3d(4.0, 5.0, 6.0), copy.m_dir);
        EXPECT_EQ(7, copy.m_tmin);
        EXPECT_EQ(8, copy.m_tmax);
    }
}

TEST_SUITE(Foundation_Math_RayInfo)
{
    // One negative, one zero and one positive direction component, so each kind is covered by the
    // cases that share this ray.
    const Ray3d TestRay(Vector3d(0.0), Vector3d(-2.0, 0.0, 2.0));

    TEST_CASE(Constructor_ComputesDirectionReciprocal)
    {
        const RayInfo3d ray_info(TestRay);

        EXPECT_EQ(-0.5, ray_info.m_rcp_dir[0]);
        // 1 / 0.0 is positive infinity in IEEE arithmetic; a component of -0.0 would give negative
        // infinity instead.
        EXPECT_TRUE(FP<double>::is_pos_inf(ray_info.m_rcp_dir[1]));
        EXPECT_FEQ(0.5, ray_info.m_rcp_dir[2]);
    }

    TEST_CASE(Constructor_ComputesDirectionSign)
    {
        const RayInfo3d ray_info(TestRay);

        EXPECT_EQ(0, ray_info.m_sgn_dir[0]);
        // A zero component counts as positive: only a negative one gets sign 0.
        EXPECT_EQ(1, ray_info.m_sgn_dir[1]);
        EXPECT_EQ(1, ray_info.m_sgn_dir[2]);
    }

    TEST_CASE(ConversionConstructor_PreservesValues)
    {
        // 1/5 and 1/6 are inexact, so the expected values are the float reciprocals widened to
        // double, not reciprocals computed afresh in double.
        const RayInfo3f ray_info(Ray3f(Vector3f(0.0f), Vector3f(4.0f, 5.0f, 6.0f)));
        const RayInfo3d copy(ray_info);

        EXPECT_EQ(static_cast<double>(ray_info.m_rcp_dir[0]), copy.m_rcp_dir[0]);
        EXPECT_EQ(static_cast<double>(ray_info.m_rcp_dir[1]), copy.m_rcp_dir[1]);
        EXPECT_EQ(static_cast<double>(ray_info.m_rcp_dir[2]), copy.m_rcp_dir[2]);
        EXPECT_EQ(ray_info.m_sgn_dir[0], copy.m_sgn_dir[0]);
        EXPECT_EQ(ray_info.m_sgn_dir[1], copy.m_sgn_dir[1]);
        EXPECT_EQ(ray_info.m_sgn_dir[2], copy.m_sgn_dir[2]);
    }
}
