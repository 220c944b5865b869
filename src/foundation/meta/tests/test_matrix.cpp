/*
 * Checks the foundation matrix classes from general 2x3 and 5x5 shapes through the 3x3 and 4x4
 * transforms to inversion, products and look-at frames. The cases share constant inputs and
 * nothing mutable, so none depends on another having run. Typically a matrix is built from a
 * row-major array or a factory, one operation is applied, and the result is compared with numbers
 * worked out beforehand. Transforms use column vectors: the rightmost factor of a product acts
 * first, and translation sits in the last column. Tolerant comparisons absorb rounding; exact ones
 * pin down storage, copying and, in one product case, the order of additions.
 */
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <Imath/ImathMatrix.h>

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Math_MatrixMN)
{
    using Mat23d = Matrix<double, 2, 3>;
    using Mat23f = Matrix<float, 2, 3>;

    // Read as two rows of three: (1, 2, 3) and (4, 5, 6). The values all differ, so an element
    // stored in the wrong place shows up.
    const double Values[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 };
    const double OtherValues[] = { 10.0, 20.0, 30.0, 40.0, 50.0, 60.0 };

    TEST_CASE(TestProperties)
    {
        EXPECT_EQ(2u, Mat23d::Rows);
        EXPECT_EQ(3u, Mat23d::Columns);
        EXPECT_EQ(6u, Mat23d::Components);
    }

    TEST_CASE(ConstructMatrixWithSingleValue)
    {
        // The single value fills all six components.
        const Mat23d m(42.0);

        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(42, m[i]);
    }

    TEST_CASE(ConstructMatrixWithArrayOfValues)
    {
        const Mat23d m = Mat23d::from_array(Values);

        // Taking the address of element 0 treats the matrix as one contiguous row-major block. The
        // pointer carries no length, so the left-hand array is what fixes how many values are
        // compared.
        EXPECT_ARRAY_EQ(Values, &m[0]);
    }

    TEST_CASE(ConstructMatrixByTypeConversion)
    {
        // Conversion between element types goes through a constructor, here narrowing double to
        // float. The small integers in Values are exact in both types.
        const Mat23f mf(Mat23d::from_array(Values));

        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_FEQ(static_cast<float>(Values[i]), mf[i]);
    }

    TEST_CASE(TestFortranStyleSubscripting)
    {
        const Mat23d m = Mat23d::from_array(Values);

        EXPECT_EQ(1, m(0, 0));
        EXPECT_EQ(2, m(0, 1));
        EXPECT_EQ(3, m(0, 2));
        // Subscripts are zero-based, row first: (1, 2) maps to component 1 * 3 + 2 = 5, which
        // holds 6. Swapping row and column would run past the two rows.
        EXPECT_EQ(6, m(1, 2));
    }

    TEST_CASE(TestEquality)
    {
        const Mat23d m1 = Mat23d::from_array(Values);
        const Mat23d m2 = Mat23d::from_array(Values);
        Mat23d m3 = Mat23d::from_array(Values);
        // Only the last component differs, so a comparison that stopped early would wrongly report
        // equality.
        m3(1, 2) = 7.0;

        EXPECT_TRUE(m1 == m2);
        EXPECT_FALSE(m1 == m3);
    }

    TEST_CASE(TestInequality)
    {
        const Mat23d m1 = Mat23d::from_array(Values);
        const Mat23d m2 = Mat23d::from_array(Values);
        Mat23d m3 = Mat23d::from_array(Values);
        // This time the very first component differs and the other five agree: a single mismatch
        // is enough to make two matrices unequal.
        m3(0, 0) = 7.0;

        EXPECT_FALSE(m1 != m2);
        EXPECT_TRUE(m1 != m3);
    }

    TEST_CASE(TestApproximateEquality)
    {
        const Mat23d m1 = Mat23d::from_array(Values);
        const Mat23d m2 = Mat23d::from_array(Values);
        // Every component of m3 is far from its counterpart in m1, so the negative check below
        // does not depend on how tight the default tolerance of feq is.
        const Mat23d m3(42.0);

        EXPECT_TRUE(feq(m1, m2));
        EXPECT_FALSE(feq(m1, m3));
    }

    TEST_CASE(TestComparisonToZero)
    {
        EXPECT_TRUE(fz(Mat23d(0.0)));
        // All six components are nonzero here, so this shows that fz rejects a plainly nonzero
        // matrix, not that one stray nonzero entry is enough.
        EXPECT_FALSE(fz(Mat23d::from_array(Values)));
    }

    TEST_CASE(TestAddition)
    {
        static const double ExpectedValues[] = { 11.0, 22.0, 33.0, 44.0, 55.0, 66.0 };
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), Mat23d::from_array(Values) + Mat23d::from_array(OtherValues));
    }

    TEST_CASE(TestSubtraction)
    {
        static const double ExpectedValues[] = { 9.0, 18.0, 27.0, 36.0, 45.0, 54.0 };
        // Operand order matters: OtherValues is on the left, so the first component is 10 - 1 = 9.
        // The reverse order would give -9.
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), Mat23d::from_array(OtherValues) - Mat23d::from_array(Values));
    }

    TEST_CASE(TestNegation)
    {
        static const double ExpectedValues[] = { -1.0, -2.0, -3.0, -4.0, -5.0, -6.0 };
        // Negation only flips signs and cannot round, which is why an exact comparison is enough.
        EXPECT_EQ(Mat23d::from_array(ExpectedValues), -Mat23d::from_array(Values));
    }

    TEST_CASE(TestRightMultiplicationByScalar)
    {
        static const double ExpectedValues[] = { 2.0, 4.0, 6.0, 8.0, 10.0, 12.0 };
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), Mat23d::from_array(Values) * 2.0);
    }

    TEST_CASE(TestLeftMultiplicationByScalar)
    {
        static const double ExpectedValues[] = { 2.0, 4.0, 6.0, 8.0, 10.0, 12.0 };
        // A scalar on the left needs an operator of its own, separate from matrix * scalar, and
        // both have to give the same result.
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), 2.0 * Mat23d::from_array(Values));
    }

    TEST_CASE(TestDivisionByScalar)
    {
        static const double ExpectedValues[] = { 0.5, 1.0, 1.5, 2.0, 2.5, 3.0 };
        // Halving is exact in binary floating point, so 1, 3 and 5 become 0.5, 1.5 and 2.5 with no
        // rounding error.
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), Mat23d::from_array(Values) / 2.0);
    }

    TEST_CASE(TestInPlaceAddition)
    {
        static const double ExpectedValues[] = { 11.0, 22.0, 33.0, 44.0, 55.0, 66.0 };
        Mat23d m = Mat23d::from_array(Values);
        // The compound operators change their left operand, so each of these cases works on a
        // fresh matrix and leaves the shared constant arrays untouched.
        m += Mat23d::from_array(OtherValues);
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), m);
    }

    TEST_CASE(TestInPlaceSubtraction)
    {
        static const double ExpectedValues[] = { 9.0, 18.0, 27.0, 36.0, 45.0, 54.0 };
        Mat23d m = Mat23d::from_array(OtherValues);
        // m starts as OtherValues and loses Values, the same order as in the binary case: 60 - 6 =
        // 54 in the last component.
        m -= Mat23d::from_array(Values);
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), m);
    }

    TEST_CASE(TestInPlaceMultiplicationByScalar)
    {
        static const double ExpectedValues[] = { 2.0, 4.0, 6.0, 8.0, 10.0, 12.0 };
        Mat23d m = Mat23d::from_array(Values);
        m *= 2.0;
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), m);
    }

    TEST_CASE(TestInPlaceDivisionByScalar)
    {
        static const double ExpectedValues[] = { 0.5, 1.0, 1.5, 2.0, 2.5, 3.0 };
        Mat23d m = Mat23d::from_array(Values);
        m /= 2.0;
        EXPECT_FEQ(Mat23d::from_array(ExpectedValues), m);
    }

    TEST_CASE(TestMatrixMatrixMultiplication)
    {
        // Four rows of two columns. The inner dimensions must match, so a 4x2 times a 2x2 gives a
        // 4x2. The first row (-34, 34) yields -34 * 2 + 34 * 1 = -34 and -34 * 1 + 34 * 1 = 0.
        static const double LhsValues[] = { -34.0, 34.0, -92.0, 123.0, 82.0, -124.0, -165.0, 242.0 };
        static const double RhsValues[] = { 2.0, 1.0, 1.0, 1.0 };
        static const double ExpectedValues[] = { -34.0, 0.0, -61.0, 31.0, 40.0, -42.0, -88.0, 77.0 };

        const Matrix<double, 4, 2> Received =
            Matrix<double, 4, 2>::from_array(LhsValues) * Matrix<double, 2, 2>::from_array(RhsValues);

        // The extra parentheses are required: without them the preprocessor would split the macro
        // argument at the commas inside the template argument list.
        EXPECT_FEQ((Matrix<double, 4, 2>::from_array(ExpectedValues)), Received);
    }

    TEST_CASE(TestMatrixTransposition)
    {
        // Transposing a 2x3 gives a 3x2, so the result type changes too. The columns (1, 4), (2,
        // 5) and (3, 6) of the source become the rows.
        static const double ExpectedValues[] = { 1.0, 4.0, 2.0, 5.0, 3.0, 6.0 };
        EXPECT_EQ((Matrix<double, 3, 2>::from_array(ExpectedValues)), transpose(Mat23d::from_array(Values)));
    }
}

TEST_SUITE(Foundation_Math_MatrixNN)
{
    using Mat55d = Matrix<double, 5, 5>;
    using Mat55f = Matrix<float, 5, 5>;

    const double Values[] =
    {
         1.0,  2.0,  3.0,  4.0,  5.0,
         6.0,  7.0,  8.0,  9.0, 10.0,
        11.0, 12.0, 13.0, 14.0, 15.0,
        16.0, 17.0, 18.0, 19.0, 20.0,
        21.0, 22.0, 23.0, 24.0, 25.0
    };

    TEST_CASE(TestProperties)
    {
        EXPECT_EQ(5u, Mat55d::Rows);
        EXPECT_EQ(5u, Mat55d::Columns);
        EXPECT_EQ(25u, Mat55d::Components);
    }

    TEST_CASE(ConstructMatrixWithArrayOfValues)
    {
        const Mat55d m = Mat55d::from_array(Values);

        EXPECT_ARRAY_EQ(Values, &m[0]);
    }

    TEST_CASE(ConstructMatrixWithSingleValue)
    {
        // On a square matrix too, a single value fills every entry. It does not build 42 times the
        // identity; off-diagonal entries are 42 as well.
        const Mat55d m(42.0);

        for (std::size_t i = 0; i < 25; ++i)
            EXPECT_EQ(42, m[i]);
    }

    TEST_CASE(ConstructMatrixByTypeConversion)
    {
        const Mat55f mf(Mat55d::from_array(Values));

        for (std::size_t i = 0; i < 25; ++i)
            EXPECT_FEQ(static_cast<float>(Values[i]), mf[i]);
    }

    TEST_CASE(RetrieveIdentityMatrix)
    {
        // This local array hides the suite-level Values. Its ones sit at components 0, 6, 12, 18
        // and 24, one step of 5 + 1 apart.
        static const double Values[] =
        {
            1.0, 0.0, 0.0, 0.0, 0.0,
            0.0, 1.0, 0.0, 0.0, 0.0,
            0.0, 0.0, 1.0, 0.0, 0.0,
            0.0, 0.0, 0.0, 1.0, 0.0,
            0.0, 0.0, 0.0, 0.0, 1.0
        };

        const Mat55d m = Mat55d::m_identity;

        EXPECT_ARRAY_EQ(Values, &m[0]);
    }

    TEST_CASE(TestFortranStyleSubscripting)
    {
        const Mat55d m = Mat55d::from_array(Values);

        EXPECT_EQ(1, m(0, 0));
        EXPECT_EQ(2, m(0, 1));
        EXPECT_EQ(3, m(0, 2));
        // The last entry is component 4 * 5 + 4 = 24, which holds 25.
        EXPECT_EQ(25, m(4, 4));
    }

    TEST_CASE(TestInversionOfInvertibleMatrix)
    {
        // The determinant is 5 * (16 - 54) - 3 * (8 - 27) + 7 * (12 - 12) = -133. The first entry
        // of the inverse is therefore -38 / -133 = 0.2857..., and the one at (2, 0) is 0 because
        // its cofactor 2 * 6 - 4 * 3 vanishes.
        static const double Values[] = { 5.0, 3.0, 7.0, 2.0, 4.0, 9.0, 3.0, 6.0, 4.0 };
        static const double ExpectedValues[] =
        {
            0.2857142857142857, -0.22556390977443608, 0.007518796992481203,
            -0.14285714285714285, 0.007518796992481203, 0.23308270676691728,
            0.0, 0.15789473684210525, -0.10526315789473684
        };

        const Matrix3d result = inverse(Matrix3d::from_array(Values));

        EXPECT_FEQ(Matrix3d::from_array(ExpectedValues), result);
    }

    TEST_CASE(TestInversionOfSingularMatrix)
    {
        // The middle row is the average of the other two, so the rows are linearly dependent and
        // no inverse exists, although no entry is zero.
        static const double Values[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0 };

        // Inversion reports failure by throwing, not by returning a marker value, so callers with
        // possibly singular input have to handle this exception.
        EXPECT_EXCEPTION(ExceptionSingularMatrix,
        {
            inverse(Matrix3d::from_array(Values));
        });
    }
}

TEST_SUITE(Foundation_Math_Matrix33)
{
    using Matrix3f = Matrix<float, 3, 3>;

    const double Values[] = { -7.0, -40.0, 42.0, -50.0, 23.0, 75.0, -92.0, 6.0, 74.0 };

    // The scaling diag(2, 3, 0.5) followed by the rotation of 45 degrees about x.
    Matrix3d make_scaling_followed_by_rotation()
    {
        // The scaling is on the right so that it acts first and multiplies the columns of the
        // rotation. The column lengths stay 2, 3 and 0.5. In the opposite order the second column
        // would have length sqrt(3 * 3 + 0.5 * 0.5) * 0.7071, about 2.15, and the factors could no
        // longer be read off the columns.
        return
            Matrix3d::make_rotation_x(deg_to_rad(45.0)) *
            Matrix3d::make_scaling(Vector3d(2.0, 3.0, 0.5));
    }

    // A unit quaternion holds the half angle: cos(22.5 degrees) = 0.9239 as the scalar part and
    // sin(22.5 degrees) = 0.3827 along x stand for a rotation of 45 degrees.
    const Quaterniond ExpectedRotation(0.9238795325112867, Vector3d(0.3826834323650898, 0.0, 0.0));

    TEST_CASE(TestProperties)
    {
        EXPECT_EQ(3u, Matrix3d::Rows);
        EXPECT_EQ(3u, Matrix3d::Columns);
        EXPECT_EQ(9u, Matrix3d::Components);
    }

    TEST_CASE(ConstructMatrixWithArrayOfValues)
    {
        const Matrix3d m = Matrix3d::from_array(Values);

        EXPECT_ARRAY_EQ(Values, &m[0]);
    }

    TEST_CASE(ConstructMatrixWithSingleValue)
    {
        const Matrix3d m(42.0);

        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_EQ(42, m[i]);
    }

    TEST_CASE(ConstructMatrixByTypeConversion)
    {
        const Matrix3f mf(Matrix3d::from_array(Values));

        for (std::size_t i = 0; i < 9; ++i)
            EXPECT_FEQ(static_cast<float>(Values[i]), mf[i]);
    }

    TEST_CASE(ImathMatrix33Roundtrip)
    {
        const Matrix3d source = Matrix3d::from_array(Values);
        // Both directions of the conversion must keep every double unchanged. If both transposed,
        // the errors would cancel here; the rotation comparison that follows pins the orientation
        // of the conversion from Imath.
        const Imath::M33d imath_matrix = source;
        const Matrix3d copy(imath_matrix);

        EXPECT_EQ(source, copy);
    }

    TEST_CASE(CompareImath33Rotation)
    {
        // Imath rotates row vectors: its matrix is the transpose of ours.
        Imath::M33d imath_rotation;
        imath_rotation.setRotation(deg_to_rad(21.0));
        // The conversion copies entries in place without changing convention, so the transpose has
        // to be explicit. Dropping it would swap the signs of the two sine terms, 0.358 and
        // -0.358.
        const Matrix3d tmp = transpose(Matrix3d(imath_rotation));

        static const double ExpectedValues[] =
        {
            0.9335804264972017, -0.35836794954530027, 0.0,
            0.35836794954530027, 0.9335804264972017, 0.0,
            0.0, 0.0, 1.0
        };

        EXPECT_FEQ(Matrix3d::from_array(ExpectedValues), tmp);
    }

    TEST_CASE(RetrieveIdentityMatrix)
    {
        static const double ExpectedValues[] = { 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0 };

        const Matrix3d m = Matrix3d::m_identity;

        EXPECT_ARRAY_EQ(ExpectedValues, &m[0]);
    }

    TEST_CASE(ConstructRotationMatrixGivenQuaternion)
    {
        // Turning z by 45 degrees about y must lead towards positive x, giving (sin 45, 0, cos
        // 45). A rotation in the opposite sense would give a negative x, so the test fixes the
        // direction as well as the angle.
        const Quaterniond q = Quaterniond::make_rotation(Vector3d(0.0, 1.0, 0.0), deg_to_rad(45.0));
        const Vector3d result = Matrix3d::make_rotation(q) * Vector3d(0.0, 0.0, 1.0);

        EXPECT_FEQ(Vector3d(0.7071067811865475, 0.0, 0.7071067811865475), result);
    }

    TEST_CASE(TestFortranStyleSubscripting)
    {
        const Matrix3d m = Matrix3d::from_array(Values);

        EXPECT_EQ(-7, m(0, 0));
        EXPECT_EQ(-40, m(0, 1));
        EXPECT_EQ(42, m(0, 2));
        EXPECT_EQ(74, m(2, 2));
    }

    TEST_CASE(TestMatrixMatrixMultiplication)
    {
        static const double LhsValues[] = { 58.0, -79.0, 63.0, 55.0, -43.0, -57.0, -5.0, -8.0, 75.0 };
        // Multiplying by this matrix adds neighbouring columns of the left operand. Row (58, -79,
        // 63) becomes 58, 58 - 79 = -21 and -79 + 63 = -16.
        static const double RhsValues[] = { 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0 };
        static const double ExpectedValues[] = { 58.0, -21.0, -16.0, 55.0, 12.0, -100.0, -5.0, -13.0, 67.0 };

        const Matrix3d result = Matrix3d::from_array(LhsValues) * Matrix3d::from_array(RhsValues);

        EXPECT_FEQ(Matrix3d::from_array(ExpectedValues), result);
    }

    TEST_CASE(TestMatrixVectorMultiplication)
    {
        const Matrix3d m = Matrix3d::from_array(Values);
        const Vector3d v(72.0, 37.0, -23.0);
        // With the vector on the right, each result is a row of m dotted with v. The first is -7 *
        // 72 - 40 * 37 - 42 * 23 = -2950.
        const Vector3d result = m * v;

        EXPECT_FEQ(Vector3d(-2950.0, -4474.0, -8104.0), result);
    }

    TEST_CASE(TestVectorMatrixMultiplication)
    {
        const Matrix3d m = Matrix3d::from_array(Values);
        const Vector3d v(72.0, 37.0, -23.0);
        // With the vector on the left, the columns are used instead, which equals transpose(m) *
        // v. The first result is -7 * 72 - 50 * 37 + 92 * 23 = -238.
        const Vector3d result = v * m;

        EXPECT_FEQ(Vector3d(-238.0, -2167.0, 4097.0), result);
    }

    TEST_CASE(TestExtractScaling_GivenIdentityMatrix)
    {
        const Vector3d s = Matrix3d::m_identity.extract_scaling();

        EXPECT_FEQ(Vector3d(1.0, 1.0, 1.0), s);
    }

    TEST_CASE(TestExtractScaling_GivenScalingMatrix)
    {
        const Vector3d s = Matrix3d::make_scaling(Vector3d(2.0, 3.0, 0.5)).extract_scaling();

        EXPECT_FEQ(Vector3d(2.0, 3.0, 0.5), s);
    }

    TEST_CASE(TestExtractScaling_GivenScalingFollowedByRotation)
    {
        // The axis is normalized because the axis-angle form describes a pure rotation only for a
        // unit axis; any other length would distort the columns and spoil the scaling being
        // measured. The oblique axis mixes all three coordinates.
        const Matrix3d m =
            Matrix3d::make_rotation(normalize(Vector3d(1.0, -2.0, 0.5)), 1.2) *
            Matrix3d::make_scaling(Vector3d(2.0, 3.0, 0.5));
        const Vector3d s = m.extract_scaling();

        EXPECT_FEQ(Vector3d(2.0, 3.0, 0.5), s);
    }

    TEST_CASE(TestExtractUnitQuaternion_GivenIdentityMatrix)
    {
        const Quaterniond q = Matrix3d::m_identity.extract_unit_quaternion();

        // q and -q stand for the same rotation, so the expected value also settles the sign: the
        // scalar part is positive.
        EXPECT_FEQ(Quaterniond::make_identity(), q);
    }

    TEST_CASE(TestExtractUnitQuaternion_GivenRotationMatrix)
    {
        const Matrix3d m = Matrix3d::make_rotation_x(deg_to_rad(45.0));
        const Quaterniond q = m.extract_unit_quaternion();

        EXPECT_FEQ(ExpectedRotation, q);
    }

    TEST_CASE(TestDecompose_GivenScalingFollowedByRotation)
    {
        const Matrix3d m = make_scaling_followed_by_rotation();

        Vector3d s;
        Quaterniond q;
        // The results come back through the two arguments, scaling first, then rotation. They
        // describe m as rotation * scaling, the order the helper builds it in.
        m.decompose(s, q);

        EXPECT_FEQ(Vector3d(2.0, 3.0, 0.5), s);
        EXPECT_FEQ(ExpectedRotation, q);
    }

    TEST_CASE(TestDecompose_GivenMirroring)
    {
        // This matrix swaps x and y. Its columns have unit length but its determinant is -1, so it
        // is a reflection and no unit quaternion can represent it.
        static const double Values[] = { 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
        const Matrix3d m = Matrix3d::from_array(Values);

        Vector3d s;
        Quaterniond q;
        m.decompose(s, q);

        // Only the unit length of q is required for such input, not a particular rotation, so
        // callers cannot count on rebuilding a mirrored matrix from s and q.
        EXPECT_TRUE(is_normalized(q));
    }
}

TEST_SUITE(Foundation_Math_Matrix44)
{
    using Matrix4f = Matrix<float, 4, 4>;
    using Vector4d = Vector<double, 4>;

    const double Values[] =
    {
        -38.0,  23.0,  14.0,  58.0,
        -92.0,  -8.0,  36.0, -90.0,
         96.0, -19.0,  -4.0,  38.0,
        -99.0, -67.0,  68.0,  45.0
    };

    TEST_CASE(TestProperties)
    {
        EXPECT_EQ(4u, Matrix4d::Rows);
        EXPECT_EQ(4u, Matrix4d::Columns);
        EXPECT_EQ(16u, Matrix4d::Components);
    }

    TEST_CASE(ConstructMatrixWithArrayOfValues)
    {
        const Matrix4d m = Matrix4d::from_array(Values);

        EXPECT_ARRAY_EQ(Values, &m[0]);
    }

    TEST_CASE(ConstructMatrixWithSingleValue)
    {
        const Matrix4d m(42.0);

        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(42, m[i]);
    }

    TEST_CASE(ConstructMatrixByTypeConversion)
    {
        const Matrix4f mf(Matrix4d::from_array(Values));

        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_FEQ(static_cast<float>(Values[i]), mf[i]);
    }

    TEST_CASE(ImathMatrix44Roundtrip)
    {
        const Matrix4d source = Matrix4d::from_array(Values);
        const Imath::M44d imath_matrix = source;
        const Matrix4d copy(imath_matrix);

        EXPECT_EQ(source, copy);
    }

    TEST_CASE(CompareImath44RotationX)
    {
        // Imath rotates row vectors: its matrix is the transpose of ours.
        Imath::M44d imath_rotation;
        imath_rotation.setAxisAngle(Imath::V3d(1.0, 0.0, 0.0), deg_to_rad(30.0));
        // As in the 3x3 case, the entries are copied as they are and then transposed. With 30
        // degrees about x, the positive sine 0.5 must end up at row 2, column 1.
        const Matrix4d tmp = transpose(Matrix4d(imath_rotation));

        static const double ExpectedValues[] =
        {
            1.0, 0.0, 0.0, 0.0,
            0.0, 0.8660254037844387, -0.49999999999999994, 0.0,
            0.0, 0.49999999999999994, 0.8660254037844387, 0.0,
            0.0, 0.0, 0.0, 1.0
        };

        EXPECT_FEQ(Matrix4d::from_array(ExpectedValues), tmp);
    }

    TEST_CASE(RetrieveIdentityMatrix)
    {
        static const double ExpectedValues[] =
        {
            1.0, 0.0, 0.0, 0.0,
            0.0, 1.0, 0.0, 0.0,
            0.0, 0.0, 1.0, 0.0,
            0.0, 0.0, 0.0, 1.0
        };

        const Matrix4d m = Matrix4d::m_identity;

        EXPECT_ARRAY_EQ(ExpectedValues, &m[0]);
    }

    TEST_CASE(TestFortranStyleSubscripting)
    {
        const Matrix4d m = Matrix4d::from_array(Values);

        EXPECT_EQ(-38, m(0, 0));
        EXPECT_EQ(23, m(0, 1));
        EXPECT_EQ(14, m(0, 2));
        EXPECT_EQ(45, m(3, 3));
    }

    TEST_CASE(TestMatrixMatrixMultiplication)
    {
        static const double LhsValues[] =
        {
             46.0, -102.0,  213.0, -276.0,
             55.0,   62.0, -107.0,  136.0,
             76.0,   -7.0,  -35.0,   95.0,
            -58.0,  -11.0,   66.0, -155.0
        };
        // Each result column after the first is the sum of two neighbouring columns on the left.
        // The first row gives 46, 46 - 102 = -56, -102 + 213 = 111 and 213 - 276 = -63.
        static const double RhsValues[] =
        {
            1.0, 1.0, 0.0, 0.0,
            0.0, 1.0, 1.0, 0.0,
            0.0, 0.0, 1.0, 1.0,
            0.0, 0.0, 0.0, 1.0
        };
        static const double ExpectedValues[] =
        {
             46.0, -56.0, 111.0, -63.0,
             55.0, 117.0, -45.0,  29.0,
             76.0,  69.0, -42.0,  60.0,
            -58.0, -69.0,  55.0, -89.0
        };

        const Matrix4d result = Matrix4d::from_array(LhsValues) * Matrix4d::from_array(RhsValues);

        EXPECT_FEQ(Matrix4d::from_array(ExpectedValues), result);
    }

    TEST_CASE(TestMatrixVectorMultiplication)
    {
        const Matrix4d m = Matrix4d::from_array(Values);
        const Vector4d v(73.0, 76.0, -68.0, 67.0);
        // Rows dotted with v: the first component is -38 * 73 + 23 * 76 - 14 * 68 + 58 * 67 =
        // 1908.
        const Vector4d result = m * v;

        EXPECT_FEQ(Vector4d(1908.0, -15802.0, 8382.0, -13928.0), result);
    }

    TEST_CASE(TestVectorMatrixMultiplication)
    {
        const Matrix4d m = Matrix4d::from_array(Values);
        const Vector4d v(73.0, 76.0, -68.0, 67.0);
        // Columns dotted with v: the first component is -38 * 73 - 92 * 76 - 96 * 68 - 99 * 67 =
        // -22927.
        const Vector4d result = v * m;

        EXPECT_FEQ(Vector4d(-22927.0, -2126.0, 8586.0, -2175.0), result);
    }

    TEST_CASE(TestExtractTranslation)
    {
        // The translation is leftmost and so acts last, which keeps it free of the rotation and
        // scaling. Placed on the right, it would be scaled by 2 and rotated before reaching the
        // last column.
        const Matrix4d m =
            Matrix4d::make_translation(Vector3d(-4.0, 5.0, 0.7)) *
            Matrix4d::make_rotation_y(0.3) *
            Matrix4d::make_scaling(Vector3d(2.0, 2.0, 2.0));
        const Vector3d t = m.extract_translation();

        EXPECT_FEQ(Vector3d(-4.0, 5.0, 0.7), t);
    }

    TEST_CASE(TestDecompose_GivenScalingFollowedByRotationFollowedByTranslation)
    {
        const Matrix4d m =
            Matrix4d::make_translation(Vector3d(-4.0, 5.0, 0.7)) *
            Matrix4d::make_rotation_x(deg_to_rad(45.0)) *
            Matrix4d::make_scaling(Vector3d(2.0, 3.0, 0.5));

        Vector3d s;
        Quaterniond q;
        Vector3d t;
        // Recombining the parts takes the reverse of the argument order: translation * rotation *
        // scaling.
        m.decompose(s, q, t);

        EXPECT_FEQ(Vector3d(2.0, 3.0, 0.5), s);
        EXPECT_FEQ(Quaterniond(0.9238795325112867, Vector3d(0.3826834323650898, 0.0, 0.0)), q);
        EXPECT_FEQ(Vector3d(-4.0, 5.0, 0.7), t);
    }

    TEST_CASE(TestSwapsHandedness)
    {
        EXPECT_FALSE(swaps_handedness(Matrix4d::make_rotation_z(0.7)));
        // Handedness follows the sign of the determinant. A rotation has +1 and mirroring one axis
        // gives -1, while mirroring two gives +1 again, which is just a half turn about the third
        // axis.
        EXPECT_TRUE(swaps_handedness(Matrix4d::make_scaling(Vector3d(-1.0, 1.0, 1.0))));
        EXPECT_FALSE(swaps_handedness(Matrix4d::make_scaling(Vector3d(-1.0, -1.0, 1.0))));
    }
}

// Properties of the 4x4 inverse and products beyond the matrix suites.
TEST_SUITE(Foundation_Math_Matrix_Inverse)
{
    TEST_CASE(Inverse_GivenIdentity_ReturnsIdentityExactly)
    {
        // Compared exactly: inverting the identity involves only zeros and ones, so any deviation
        // would be an error and not rounding.
        EXPECT_EQ(Matrix4d::m_identity, inverse(Matrix4d::m_identity));
        EXPECT_EQ(Matrix4f::m_identity, inverse(Matrix4f::m_identity));
    }

    TEST_CASE(Inverse_GivenZeroLeadingEntry_PivotsRows)
    {
        // The cosine of the rounded half pi is about 6e-17, not quite zero, so the leading entry
        // is useless as a divisor although the matrix is perfectly invertible. Another row has to
        // supply the pivot.
        const Matrix4d m = Matrix4d::make_rotation_z(HalfPi<double>()) * Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0));
        // The inverse of a product is the product of the inverses in reverse order, so the
        // translation is undone on the left here.
        const Matrix4d p = Matrix4d::make_translation(Vector3d(-1.0, -2.0, -3.0)) * Matrix4d::make_rotation_z(-HalfPi<double>());

        EXPECT_FEQ_EPS(p, inverse(m), 1.0e-12);
    }

    TEST_CASE(Inverse_GivenPivotsAtTheTolerance_AcceptsThemAndRejectsSmallerOnes)
    {
        EXPECT_EXCEPTION(ExceptionSingularMatrix, { inverse(Matrix4d(0.0)); });
        // The smallest accepted pivot depends on the element type: 1e-7 is rejected for float
        // here, while double is still fine far below that and fails at 1e-15.
        EXPECT_EXCEPTION(ExceptionSingularMatrix, { inverse(Matrix4f::make_scaling(Vector3f(1.0e-7f))); });
        EXPECT_EXCEPTION(ExceptionSingularMatrix, { inverse(Matrix4d::make_scaling(Vector3d(1.0e-15))); });

        Matrix4f mf = Matrix4f::m_identity;
        // All four pivots lie exactly at the float limit, which must still be accepted. The
        // determinant is only about 1e-24, so a test on the determinant in place of the pivots
        // would change which matrices can be inverted.
        mf(0, 0) = mf(1, 1) = mf(2, 2) = mf(3, 3) = 1.0e-6f;
        // Exact equality holds because floats near one million are 0.0625 apart, so the reciprocal
        // of 1.0e-6f rounds to 1.0e6f itself.
        EXPECT_EQ(1.0e6f, inverse(mf)(0, 0));

        Matrix4d md = Matrix4d::m_identity;
        md(0, 0) = md(1, 1) = md(2, 2) = md(3, 3) = 1.0e-14;
        EXPECT_FEQ(1.0e14, inverse(md)(3, 3));
    }

    TEST_CASE(ExceptionSingularMatrix_HasTheDefaultMessage)
    {
        // Wrapping both sides in std::string compares the characters; comparing the raw pointers
        // would compare addresses.
        EXPECT_EQ(std::string("foundation::Exception"), std::string(ExceptionSingularMatrix().what()));
    }

    TEST_CASE(Product_GivenFloatMatrices_MatchesTheGenericSum)
    {
        const Matrix4f a = Matrix4f::make_rotation(normalize(Vector3f(1.0f, 2.0f, 3.0f)), 0.7f) * Matrix4f::make_translation(Vector3f(0.1f, 0.2f, 0.3f));
        const Matrix4f b = Matrix4f::make_rotation(normalize(Vector3f(-3.0f, 1.0f, 0.5f)), 1.3f) * Matrix4f::make_scaling(Vector3f(0.7f, 1.1f, 1.3f));

        Matrix4f expected;
        for (std::size_t i = 0; i < 4; ++i)
        {
            for (std::size_t j = 0; j < 4; ++j)
                expected(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
        }

        // The comparison is exact, and floating-point addition is not associative, so the product
        // must add its four terms from left to right as the loop above does. Regrouping the sum,
        // or fusing a multiply and an add on one side only, can change the last bit and break this
        // case.
        EXPECT_EQ(expected, a * b);
    }

    TEST_CASE(Product_GivenFirstThreeColumnsOfIdentity_ReturnsFirstThreeColumns)
    {
        // The product has a nonzero last column, so a mistake that let it leak into the 4x3 result
        // would be seen.
        const Matrix4f a = Matrix4f::make_rotation_y(0.3f) * Matrix4f::make_translation(Vector3f(1.0f, 2.0f, 3.0f));

        Matrix<float, 4, 3> columns;
        for (std::size_t i = 0; i < 4; ++i)
        {
            for (std::size_t j = 0; j < 3; ++j)
                columns(i, j) = i == j ? 1.0f : 0.0f;
        }

        // The last row of columns is zero, so each result entry is one entry of a times 1 plus
        // zeros, which allows the exact comparison below.
        const Matrix<float, 4, 3> result = a * columns;

        for (std::size_t i = 0; i < 4; ++i)
        {
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_EQ(a(i, j), result(i, j));
        }
    }

    TEST_CASE(MakeLookAt_GivenUpParallelToViewDirection_ReturnsOrthonormalFrame)
    {
        const Vector3d origin(1.0, 2.0, 3.0);
        // The view direction is (0, 1, 0), the same as the up vector, so their cross product is
        // zero and cannot be normalized into a side axis. The function has to find another one.
        const Matrix4d m = Matrix4d::make_lookat(origin, Vector3d(1.0, 7.0, 3.0), Vector3d(0.0, 1.0, 0.0));
        const Matrix3d r = m.extract_matrix3();

        EXPECT_FEQ_EPS(Matrix3d::m_identity, transpose(r) * r, 1.0e-12);
        EXPECT_FEQ(origin, m.extract_translation());
        // The third column is the reversed view direction. The other two are checked only for
        // being orthonormal, since no particular roll is defined when up gives no information.
        EXPECT_FEQ(Vector3d(0.0, -1.0, 0.0), Vector3d(r(0, 2), r(1, 2), r(2, 2)));
    }

    TEST_CASE(MakeLookAt_GivenGeneralVectors_PointsMinusZAtTarget)
    {
        // Looking from (0, 0, 5) to the origin already means looking along -z with y up, so no
        // rotation is needed and the result is a pure translation to the eye position.
        const Matrix4d m = Matrix4d::make_lookat(Vector3d(0.0, 0.0, 5.0), Vector3d(0.0), Vector3d(0.0, 1.0, 0.0));

        EXPECT_FEQ(Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0)), m);
    }
}
