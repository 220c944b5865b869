/*
 * Pins down the conventions that transforms follow and the way matrices are split for
 * interpolation. The first suite covers the order of composition, the parameters of carried rays,
 * the bounds of carried boxes and the divide by w for points. The second starts with the split of
 * a 3x3 matrix into scaling factors and a unit quaternion, then goes on to the interpolator, whose
 * set_transforms reports whether its two ends can be split that way.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/ray.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/transforminterpolator.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <limits>

using namespace foundation;

// Rays and boxes carried by transforms, and composition.
TEST_SUITE(Foundation_Math_Transform_RaysAndBoxes)
{
    TEST_CASE(Composition_AppliesTheLeftOperandFirst)
    {
        const Transformd a(Matrix4d::make_scaling(Vector3d(2.0)));
        const Transformd b(Matrix4d::make_translation(Vector3d(1.0, 0.0, 0.0)));
        const Vector3d p(1.0, 0.0, 0.0);

        // With a * b the point is scaled to 2 and then shifted to 3. With b * a it is shifted to 2
        // and then scaled to 4.
        EXPECT_EQ(Vector3d(3.0, 0.0, 0.0), (a * b).point_to_parent(p));
        EXPECT_EQ(Vector3d(4.0, 0.0, 0.0), (b * a).point_to_parent(p));
        // The inverse undoes the steps in reverse order: 3 - 1 = 2, then 2 / 2 = 1.
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), (a * b).point_to_local(Vector3d(3.0, 0.0, 0.0)));
    }

    TEST_CASE(ToParent_GivenScaling_KeepsParameterCorrespondence)
    {
        const Transformd transform(Matrix4d::make_scaling(Vector3d(2.0)));
        const Ray3d ray(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 0.0, 1.0), 0.5, std::numeric_limits<double>::infinity());
        const Ray3d carried = transform.to_parent(ray);

        // The direction is not normalized again, so its length becomes 2. This is what lets the
        // range stay unchanged, infinity included.
        EXPECT_EQ(2.0, norm(carried.m_dir));
        EXPECT_EQ(0.5, carried.m_tmin);
        EXPECT_EQ(std::numeric_limits<double>::infinity(), carried.m_tmax);
        // In local space parameter 1.5 gives (1, 2, 4.5), which scales to (2, 4, 9). The carried
        // ray reaches the same point from (2, 4, 6) with 1.5 * (0, 0, 2).
        EXPECT_EQ(transform.point_to_parent(ray.point_at(1.5)), carried.point_at(1.5));
    }

    TEST_CASE(ToLocal_OfToParent_ReturnsTheRay)
    {
        // In a matrix product the rightmost factor acts first: scaling, then rotation, then
        // translation. This is the reverse of the order for products of transforms. The unequal
        // factors make the matrix differ from a plain rotation, so a transpose used as the inverse
        // would fail.
        const Transformd transform(
            Matrix4d::make_translation(Vector3d(1.0, -2.0, 3.0)) *
            Matrix4d::make_rotation(normalize(Vector3d(1.0, 1.0, 0.0)), 0.8) *
            Matrix4d::make_scaling(Vector3d(1.0, 2.0, 0.5)));
        const Ray3d ray(Vector3d(0.1, 0.2, 0.3), Vector3d(-1.0, 0.5, 2.0), 0.0, 10.0);

        EXPECT_FEQ_EPS(ray, transform.to_local(transform.to_parent(ray)), 1.0e-12);
    }

    TEST_CASE(ToParent_GivenBoxUnderRotation_BoundsTheRotatedCorners)
    {
        // The corners of the unit square land at x = -0.707 to 0.707 and y = 0 to 1.414, so both
        // extents are the square root of 2. Carrying just the minimum and maximum corners would
        // give an x extent of 0.
        const Transformd transform(Matrix4d::make_rotation_z(deg_to_rad(45.0)));
        const AABB3d bbox = transform.to_parent(AABB3d(Vector3d(0.0), Vector3d(1.0)));

        EXPECT_FEQ(std::sqrt(2.0), bbox.extent().x);
        EXPECT_FEQ(std::sqrt(2.0), bbox.extent().y);
        EXPECT_EQ(0.0, bbox.min.z);
        EXPECT_EQ(1.0, bbox.max.z);
    }

    TEST_CASE(ToParent_GivenIdentity_ReturnsValidBoxUnchanged)
    {
        const AABB3d bbox(Vector3d(-1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.5));

        EXPECT_EQ(bbox, Transformd::m_identity.to_parent(bbox));
    }

    TEST_CASE(ToParent_GivenInvalidBoxes_ReturnsThemUnchanged)
    {
        const Transformd transform(Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)));
        const AABB3d empty = AABB3d::invalid();
        // One axis with its minimum above its maximum, here 2 > 1 in y, is enough to make a box
        // invalid. Such a box must come back without the translation added.
        const AABB3d inverted(Vector3d(0.0, 2.0, 0.0), Vector3d(1.0, 1.0, 1.0));
        const AABB3d with_nan(Vector3d(0.0, std::numeric_limits<double>::quiet_NaN(), 0.0), Vector3d(1.0));

        EXPECT_EQ(empty, transform.to_parent(empty));
        EXPECT_EQ(inverted, transform.to_parent(inverted));
        // NaN compares unequal to itself, so the box cannot be checked with EXPECT_EQ.
        EXPECT_TRUE(std::isnan(transform.to_parent(with_nan).min.y));
    }

    TEST_CASE(PointToParent_GivenProjectiveMatrix_DividesByW)
    {
        Matrix4d m = Matrix4d::m_identity;
        // Points now get w = 2, and (1, 2, 3) / 2 gives (0.5, 1, 1.5). Vectors skip the divide and
        // come back unchanged.
        m(3, 3) = 2.0;
        const Transformd transform(m);

        EXPECT_EQ(Vector3d(0.5, 1.0, 1.5), transform.point_to_parent(Vector3d(1.0, 2.0, 3.0)));
        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), transform.vector_to_parent(Vector3d(1.0, 2.0, 3.0)));
    }
}

// Decomposition of matrices into scaling and rotation, and interpolation between transforms.
TEST_SUITE(Foundation_Math_TransformInterpolator_Decomposition)
{
    Matrix3d diagonal(const double x, const double y, const double z)
    {
        return Matrix3d::make_scaling(Vector3d(x, y, z));
    }

    TEST_CASE(ExtractUnitQuaternion_GivenHalfTurnAboutX_ChoosesTheXAxis)
    {
        // A half turn has a quaternion with a scalar part of 0, so the axis cannot be found by
        // dividing by that part. It has to come from the largest diagonal entry, here the one for
        // x.
        EXPECT_EQ(Quaterniond(0.0, Vector3d(1.0, 0.0, 0.0)), diagonal(1.0, -1.0, -1.0).extract_unit_quaternion());
    }

    TEST_CASE(Decompose_GivenMirrors_CarriesTheMirroringInTheXFactor)
    {
        Vector3d s;
        Quaterniond q;

        diagonal(-1.0, 1.0, 1.0).decompose(s, q);
        EXPECT_EQ(Vector3d(-1.0, 1.0, 1.0), s);
        EXPECT_EQ(Quaterniond::make_identity(), q);

        diagonal(1.0, -1.0, 1.0).decompose(s, q);
        // A mirror in y is also expressed with a negative x factor: a half turn about z, diag(-1,
        // -1, 1), times diag(-1, 1, 1) gives diag(1, -1, 1). Mirrored matrices thus share one sign
        // pattern, which lets their factors be blended.
        EXPECT_EQ(Vector3d(-1.0, 1.0, 1.0), s);
        EXPECT_EQ(Quaterniond(0.0, Vector3d(0.0, 0.0, 1.0)), q);
    }

    TEST_CASE(SetTransforms_ReportsTransformsThatAreNotRotationsTimesScalings)
    {
        const Transformd valid(Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)) * Matrix4d::make_rotation_y(0.4));

        Matrix4d zero_column = Matrix4d::m_identity;
        zero_column(1, 1) = 0.0;

        Matrix4d shear = Matrix4d::m_identity;
        // The second column becomes (0.8, 1, 0), which is no longer perpendicular to the first. A
        // rotation times a scaling always has perpendicular columns.
        shear(0, 1) = 0.8;

        TransformInterpolatord interpolator;
        EXPECT_TRUE(interpolator.set_transforms(valid, Transformd::m_identity));
        // A zero column has no direction from which a rotation axis could be recovered. The matrix
        // is singular, so it is passed for both directions and no inverse has to be computed.
        EXPECT_FALSE(interpolator.set_transforms(valid, Transformd(zero_column, zero_column)));
        EXPECT_FALSE(interpolator.set_transforms(Transformd(shear), valid));
    }

    TEST_CASE(Evaluate_GivenRotationsOf0And350Degrees_FollowsTheShorterArc)
    {
        TransformInterpolatord interpolator;
        interpolator.set_transforms(
            Transformd::m_identity,
            Transformd(Matrix4d::make_rotation_z(deg_to_rad(350.0))));

        Transformd result;
        interpolator.evaluate(0.5, result);

        // 350 degrees is the same orientation as -10, so halfway along the short arc lies -5.
        // Blending along the long arc would give 175.
        EXPECT_FEQ_EPS(Matrix4d::make_rotation_z(deg_to_rad(-5.0)), result.get_local_to_parent(), 1.0e-12);
    }

    TEST_CASE(Evaluate_AtTheEnds_ReturnsTheTransformsAsDecomposed)
    {
        const Transformd from(Matrix4d::make_translation(Vector3d(1.0, 0.0, -2.0)) * Matrix4d::make_rotation_x(0.3) * Matrix4d::make_scaling(Vector3d(2.0, 1.0, 3.0)));
        // The x factor is negative here but positive in the other transform, so the mirroring must
        // be restored at this end only.
        const Transformd to(Matrix4d::make_translation(Vector3d(-1.0, 4.0, 0.0)) * Matrix4d::make_rotation_y(1.1) * Matrix4d::make_scaling(Vector3d(-1.0, 0.5, 0.5)));

        TransformInterpolatord interpolator;
        ASSERT_TRUE(interpolator.set_transforms(from, to));

        Transformd start, end;
        interpolator.evaluate(0.0, start);
        interpolator.evaluate(1.0, end);

        EXPECT_FEQ_EPS(from.get_local_to_parent(), start.get_local_to_parent(), 1.0e-12);
        EXPECT_FEQ_EPS(to.get_local_to_parent(), end.get_local_to_parent(), 1.0e-12);
        // The inverse is checked at the mirrored end, where a lost sign would show up as a wrong
        // diagonal entry.
        EXPECT_FEQ_EPS(Matrix4d::m_identity, end.get_local_to_parent() * end.get_parent_to_local(), 1.0e-12);
    }
}
