/*
 * Checks how a transform carries points, vectors, normals and rays in both directions, then how an
 * interpolator blends two transforms. Fixtures hold a constant identity, translation or rotation
 * transform, and the cases that use them compare results with values worked out by hand. The
 * interpolator cases follow one order: set_transforms with the two ends, then evaluate with a
 * parameter from 0 to 1 into a result. The last case writes its frames to a script for viewing.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/transforminterpolator.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/vpythonfile.h"

using namespace foundation;

TEST_SUITE(Foundation_Math_Transform)
{
    struct FixtureTransformByIdentity
    {
        const Transformd transform;

        FixtureTransformByIdentity()
          : transform(Transformd::m_identity)
        {
        }
    };

    // The fixture supplies the local-to-parent matrix alone, so the to_local checks also exercise
    // the inverse that the transform works out from it.
    struct FixtureTransformByTranslation
    {
        const Transformd transform;

        FixtureTransformByTranslation()
          : transform(Matrix4d::make_translation(Vector3d(10.0, 20.0, 30.0)))
        {
        }
    };

    // The rotation by +pi/2 about z, with cos(pi/2) rounded to a double on the diagonal.
    Matrix4d make_rotation_matrix()
    {
        // The values are listed row by row, with the translation in the last column. The matrix
        // sends (x, y, z) to (-y, x, z), apart from the tiny diagonal terms.
        static const double Values[] =
        {
            6.123233995736766e-17, -1.0, 0.0, 0.0,
            1.0, 6.123233995736766e-17, 0.0, 0.0,
            0.0, 0.0, 1.0, 0.0,
            0.0, 0.0, 0.0, 1.0
        };

        return Matrix4d::from_array(Values);
    }

    struct FixtureTransformByRotation
    {
        const Transformd transform;

        FixtureTransformByRotation()
          : transform(make_rotation_matrix())
        {
        }
    };

    TEST_CASE(Identity_ReturnsIdentityTransform)
    {
        static const double ExpectedValues[] =
        {
            1.0, 0.0, 0.0, 0.0,
            0.0, 1.0, 0.0, 0.0,
            0.0, 0.0, 1.0, 0.0,
            0.0, 0.0, 0.0, 1.0
        };

        const Transformd transform(Transformd::m_identity);

        // The address of element 0 stands for the whole matrix as a flat run of 16 doubles, so the
        // elements must be stored contiguously. Both directions are checked, since the transform
        // keeps a matrix for each.
        EXPECT_ARRAY_EQ(ExpectedValues, &transform.get_local_to_parent()[0]);
        EXPECT_ARRAY_EQ(ExpectedValues, &transform.get_parent_to_local()[0]);
    }

    TEST_CASE_F(TransformPointByIdentity, FixtureTransformByIdentity)
    {
        const Vector3d v(1.0, 2.0, 3.0);

        EXPECT_FEQ(v, transform.point_to_parent(v));
        EXPECT_FEQ(v, transform.point_to_local(v));
    }

    TEST_CASE_F(TransformVectorByIdentity, FixtureTransformByIdentity)
    {
        const Vector3d v(1.0, 2.0, 3.0);

        EXPECT_FEQ(v, transform.vector_to_parent(v));
        EXPECT_FEQ(v, transform.vector_to_local(v));
    }

    TEST_CASE_F(TransformNormalByIdentity, FixtureTransformByIdentity)
    {
        const Vector3d v(1.0, 2.0, 3.0);

        EXPECT_FEQ(v, transform.normal_to_parent(v));
        EXPECT_FEQ(v, transform.normal_to_local(v));
    }

    TEST_CASE_F(TransformRayByIdentity, FixtureTransformByIdentity)
    {
        const Ray3d r(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0), 0.1, 1000.0);

        EXPECT_FEQ(r, transform.to_parent(r));
        EXPECT_FEQ(r, transform.to_local(r));
    }

    TEST_CASE_F(TransformPointByTranslation, FixtureTransformByTranslation)
    {
        const Vector3d v(1.0, 2.0, 3.0);

        // Going to the parent adds the offset, 1 + 10 = 11, and going to local space subtracts it,
        // 1 - 10 = -9.
        EXPECT_FEQ(Vector3d(11.0, 22.0, 33.0), transform.point_to_parent(v));
        EXPECT_FEQ(Vector3d(-9.0, -18.0, -27.0), transform.point_to_local(v));
    }

    TEST_CASE_F(TransformVectorByTranslation, FixtureTransformByTranslation)
    {
        const Vector3d v(1.0, 2.0, 3.0);

        // A vector is a displacement between two points, so the translation cancels out and must
        // not appear in the result.
        EXPECT_FEQ(v, transform.vector_to_parent(v));
        EXPECT_FEQ(v, transform.vector_to_local(v));
    }

    TEST_CASE_F(TransformNormalByTranslation, FixtureTransformByTranslation)
    {
        const Vector3d v(1.0, 2.0, 3.0);

        // Normals are directions too: the translation column must not leak into them, whichever of
        // the two matrices is used to carry them.
        EXPECT_FEQ(v, transform.normal_to_parent(v));
        EXPECT_FEQ(v, transform.normal_to_local(v));
    }

    TEST_CASE_F(TransformRayByTranslation, FixtureTransformByTranslation)
    {
        const Ray3d r(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0), 0.1, 1000.0);

        // Only the origin moves. The direction and the parameter range are taken over from the
        // input ray, so a given parameter still reaches the same point along it.
        EXPECT_FEQ(Ray3d(Vector3d(11.0, 22.0, 33.0), r.m_dir, r.m_tmin, r.m_tmax), transform.to_parent(r));
        EXPECT_FEQ(Ray3d(Vector3d(-9.0, -18.0, -27.0), r.m_dir, r.m_tmin, r.m_tmax), transform.to_local(r));
    }

    TEST_CASE_F(TransformPointByRotation, FixtureTransformByRotation)
    {
        const Vector3d v(2.0, 2.0, 3.0);

        // To the parent, x becomes -y = -2 and y becomes x = 2. To local space, x becomes y = 2
        // and y becomes -x = -2. The tolerant comparison absorbs the 6.1e-17 terms on the
        // diagonal.
        EXPECT_FEQ(Vector3d(-2.0, 2.0, 3.0), transform.point_to_parent(v));
        EXPECT_FEQ(Vector3d(2.0, -2.0, 3.0), transform.point_to_local(v));
    }

    TEST_CASE_F(TransformVectorByRotation, FixtureTransformByRotation)
    {
        const Vector3d v(2.0, 2.0, 3.0);

        EXPECT_FEQ(Vector3d(-2.0, 2.0, 3.0), transform.vector_to_parent(v));
        EXPECT_FEQ(Vector3d(2.0, -2.0, 3.0), transform.vector_to_local(v));
    }

    TEST_CASE_F(TransformNormalByRotation, FixtureTransformByRotation)
    {
        const Vector3d v(2.0, 2.0, 3.0);

        // The inverse transpose of a rotation is the rotation itself, so normals turn exactly as
        // vectors do. This case cannot tell the two rules apart; a non-uniform scaling would.
        EXPECT_FEQ(Vector3d(-2.0, 2.0, 3.0), transform.normal_to_parent(v));
        EXPECT_FEQ(Vector3d(2.0, -2.0, 3.0), transform.normal_to_local(v));
    }

    TEST_CASE_F(TransformRayByRotation, FixtureTransformByRotation)
    {
        const Ray3d r(Vector3d(2.0, 2.0, 3.0), Vector3d(4.0, 4.0, 6.0), 0.1, 1000.0);

        // Origin and direction both turn, (4, 4, 6) becoming (-4, 4, 6) on the way to the parent.
        // The range 0.1 to 1000 stays as it was.
        EXPECT_FEQ(Ray3d(Vector3d(-2.0, 2.0, 3.0), Vector3d(-4.0, 4.0, 6.0), 0.1, 1000.0), transform.to_parent(r));
        EXPECT_FEQ(Ray3d(Vector3d(2.0, -2.0, 3.0), Vector3d(4.0, -4.0, 6.0), 0.1, 1000.0), transform.to_local(r));
    }

    TEST_CASE(MultiplicationOperator_GivenTwoIdentityTransforms_ReturnsIdentityTransform)
    {
        const Transformd result = Transformd::m_identity * Transformd::m_identity;

        // Exact comparison is possible because products and sums of zeros and ones do not round.
        EXPECT_EQ(Matrix4d::m_identity, result.get_local_to_parent());
    }

    TEST_CASE(MultiplicationOperator_GivenIdentityTransformAndRotationTransform_ReturnsRotationTransform)
    {
        const Transformd rotation(make_rotation_matrix());
        const Transformd result = Transformd::m_identity * rotation;

        // Multiplying by the identity must preserve even the 6.1e-17 entries bit for bit, hence
        // the exact comparison. The next case swaps the operands, so that a product that ignores
        // one side is caught.
        EXPECT_EQ(make_rotation_matrix(), result.get_local_to_parent());
    }

    TEST_CASE(MultiplicationOperator_GivenRotationTransformAndIdentityTransform_ReturnsRotationTransform)
    {
        const Transformd rotation(make_rotation_matrix());
        const Transformd result = rotation * Transformd::m_identity;

        EXPECT_EQ(make_rotation_matrix(), result.get_local_to_parent());
    }
}

TEST_SUITE(Foundation_Math_TransformInterpolator)
{
    TEST_CASE(Evaluate_GivenScalingComponents_ReturnsValidScalingInterpolationTransform)
    {
        const Transformd start = Transformd::m_identity;
        const Transformd end(Matrix4d::make_scaling(Vector3d(3.0, 5.0, 0.6)));

        TransformInterpolatord interpolator;
        interpolator.set_transforms(start, end);

        Transformd result;
        interpolator.evaluate(0.5, result);

        // The interpolator fills in both matrices of the result. Their product must be the
        // identity, which shows that the inverse belongs to this blended matrix and not to one of
        // the ends.
        EXPECT_FEQ_EPS(Matrix4d::m_identity, result.get_local_to_parent() * result.get_parent_to_local(), 1.0e-14);
        // Scaling factors are blended linearly: halfway from 1 the results are (1 + 3) / 2 = 2, (1
        // + 5) / 2 = 3 and (1 + 0.6) / 2 = 0.8.
        EXPECT_FEQ(Vector3d(2.0, 3.0, 0.8), result.get_local_to_parent().extract_matrix3().extract_scaling());
    }

    TEST_CASE(Evaluate_GivenIdenticalFromAndToMatricesWithMirroring_ReturnsInputTransform)
    {
        // The -1 on the diagonal gives a negative determinant, which no rotation has. The sign
        // must therefore travel through the scaling part, or the result would come back without
        // its mirroring. The translation is (4, 6, 8).
        static const double Values[] =
        {
            -1.0, 0.0, 0.0, 4.0,
            0.0, 1.0, 0.0, 6.0,
            0.0, 0.0, 1.0, 8.0,
            0.0, 0.0, 0.0, 1.0
        };

        const Transformd transform(Matrix4d::from_array(Values));

        TransformInterpolatord interpolator;
        interpolator.set_transforms(transform, transform);

        Transformd result;
        interpolator.evaluate(0.5, result);

        // With equal ends the parameter must not matter. Comparing the transforms themselves
        // covers the inverse as well as the forward matrix.
        EXPECT_FEQ(transform, result);
    }

    TEST_CASE(Evaluate_GivenRealWorldMatricesWithMirroring_ReturnsValidInterpolationTransform)
    {
        // Both matrices have a determinant close to -1 and orientations that differ slightly, so
        // the mirroring has to be separated out before the rotations can be blended. Their entries
        // are rounded decimals, so the columns are only nearly perpendicular.
        static const double FromValues[] =
        {
            -0.997021305940621, 0.07708747820526, -0.0025112020321310003, 0.763655161859663,
            0.077096829499782, 0.997016259839433, -0.00390718863562, 146.2725015794507,
            -0.002202516510773, 0.004089097028324, 0.999989533739521, 8.987135818158869,
            0.0, 0.0, 0.0, 1.0
        };

        static const double ToValues[] =
        {
            -0.9966523195325, 0.081673207457143, -0.0036906925368350003, 0.652717324954296,
            0.081677812416244, 0.996658226014356, -0.001157887262254, 145.34519371726373,
            -0.0035839072864200005, 0.001455493196789, 0.99999257746505, 9.002205693767898,
            0.0, 0.0, 0.0, 1.0
        };

        const Transformd start(Matrix4d::from_array(FromValues));
        const Transformd end(Matrix4d::from_array(ToValues));

        TransformInterpolatord interpolator;
        interpolator.set_transforms(start, end);

        Transformd result;
        // The parameter is 0.02432, close to the start transform.
        interpolator.evaluate(1.0 - 0.97568, result);

        // Only the agreement of the two matrices is checked, not the blended values. Translations
        // of about 146 enlarge the rounding errors in the last column, which the 1.0e-9 tolerance
        // has to cover.
        EXPECT_FEQ_EPS(Matrix4d::m_identity, result.get_local_to_parent() * result.get_parent_to_local(), 1.0e-9);
    }

    // This case has no expectations: it draws the moving y axis as a series of arrows, for a
    // person to look at. The output path is relative to the working directory.
    TEST_CASE(VisualizeTransform)
    {
        // The rotation by pi about x followed by the translation (1, 0, 0).
        static const double EndValues[] =
        {
            1.0, 0.0, 0.0, 1.0,
            0.0, -1.0, -1.2246467991473532e-16, 0.0,
            0.0, 1.2246467991473532e-16, -1.0, 0.0,
            0.0, 0.0, 0.0, 1.0
        };

        const Transformd start = Transformd::m_identity;
        const Transformd end(Matrix4d::from_array(EndValues));

        TransformInterpolatord interpolator;
        interpolator.set_transforms(start, end);

        VPythonFile file("unit tests/outputs/test_transform_transforminterpolator.py");

        const std::size_t FrameCount = 20;

        for (std::size_t i = 0; i < FrameCount; ++i)
        {
            // Dividing by 19 and not 20 makes the first frame 0 and the last exactly 1, so both
            // end transforms are drawn.
            const double t = static_cast<double>(i) / (FrameCount - 1);

            Transformd transform;
            interpolator.evaluate(t, transform);

            const Vector3d origin = transform.point_to_parent(Vector3d(0.0));
            // The axis is carried as a vector because the origin already holds the translation;
            // carried as a point it would be shifted twice. At t = 0 the arrow runs from (0, 0, 0)
            // to (0, 1, 0), and at t = 1 from (1, 0, 0) to about (1, -1, 0).
            const Vector3d tip = origin + transform.vector_to_parent(Vector3d(0.0, 1.0, 0.0));

            file.draw_arrow(origin, tip, "color.white", 0.001);
        }
    }
}
