/*
 * Checks the Vector template at sizes two to five: construction, conversion, comparison,
 * arithmetic, norms, clamping, component searches, reflection and refraction. Every case builds
 * its own inputs from literals, so the cases share no changing state and do not depend on their
 * order. Expected values come first in the checks. EXPECT_EQ serves where components are copied or
 * picked out unchanged, and EXPECT_FEQ, which allows a tolerance, where arithmetic is involved.
 * refract answers twice, through its boolean result and through an output vector, so its cases
 * look at both.
 */
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <Imath/ImathVec.h>

#include <cmath>
#include <cstddef>

using namespace foundation;

TEST_SUITE(Foundation_Math_Vector)
{
    using Vector5d = Vector<double, 5>;
    using Vector5f = Vector<float, 5>;

    TEST_CASE(ConstructVectorWithSingleValue)
    {
        // A lone scalar fills all the components; the zero vectors and the sentinel vector used
        // further down rely on this form.
        const Vector5d v(7.0);

        EXPECT_EQ(7, v[0]);
        EXPECT_EQ(7, v[1]);
        EXPECT_EQ(7, v[2]);
        EXPECT_EQ(7, v[3]);
        EXPECT_EQ(7, v[4]);
    }

    TEST_CASE(ConstructVectorFromArrayOfValues)
    {
        static const double Values[] = { 1.0, 5.0, 19.0, -4.0, -100.0 };
        // The array supplies one value per component; no separate length is passed.
        const Vector5d v(Values);

        EXPECT_EQ(Values[0], v[0]);
        EXPECT_EQ(Values[1], v[1]);
        EXPECT_EQ(Values[2], v[2]);
        EXPECT_EQ(Values[3], v[3]);
        EXPECT_EQ(Values[4], v[4]);
    }

    TEST_CASE(ConstructVectorByTypeConversion)
    {
        static const int Values[] = { 1, 5, 19, -4, -100 };
        // The inner parentheses are needed: without them the line would declare a function named
        // vf with a parameter named Values, and the subscripts below would not compile.
        const Vector5f vf((Vector<int, 5>(Values)));

        EXPECT_FEQ(1.0f, vf[0]);
        EXPECT_FEQ(5.0f, vf[1]);
        EXPECT_FEQ(19.0f, vf[2]);
        EXPECT_FEQ(-4.0f, vf[3]);
        EXPECT_FEQ(-100.0f, vf[4]);
    }

    TEST_CASE(TestEquality)
    {
        const Vector3d u(1.0, 5.0, 19.0);

        EXPECT_TRUE(u == Vector3d(1.0, 5.0, 19.0));
        // Each of the three unequal vectors differs from u in one component only, so a comparison
        // that skipped a component would be caught.
        EXPECT_FALSE(u == Vector3d(0.0, 5.0, 19.0));
        EXPECT_FALSE(u == Vector3d(1.0, 0.0, 19.0));
        EXPECT_FALSE(u == Vector3d(1.0, 5.0, 0.0));
    }

    TEST_CASE(TestInequality)
    {
        const Vector3d u(1.0, 5.0, 19.0);

        EXPECT_FALSE(u != Vector3d(1.0, 5.0, 19.0));
        EXPECT_TRUE(u != Vector3d(0.0, 5.0, 19.0));
        EXPECT_TRUE(u != Vector3d(1.0, 0.0, 19.0));
        EXPECT_TRUE(u != Vector3d(1.0, 5.0, 0.0));
    }

    TEST_CASE(TestApproximateEquality)
    {
        const Vector3d u(1.0, 5.0, 19.0);
        const Vector3d v(1.0, 5.0, 19.0);
        const Vector3d a(0.0, 5.0, 19.0);
        const Vector3d b(1.0, 0.0, 19.0);
        const Vector3d c(1.0, 5.0, 0.0);

        EXPECT_TRUE(feq(u, v));
        // These differences are 1, 5 and 19, far beyond a rounding tolerance, and each sits in a
        // different component.
        EXPECT_FALSE(feq(u, a));
        EXPECT_FALSE(feq(u, b));
        EXPECT_FALSE(feq(u, c));
    }

    TEST_CASE(TestComparisonToZero)
    {
        EXPECT_TRUE(fz(Vector3d(0.0)));
        // The two non-zero values bracket the default tolerance for double: 1.0e-15 counts as zero
        // in either sign, while 1.0e-13 in a single component is enough to fail.
        EXPECT_TRUE(fz(Vector3d(1.0e-15, 0.0, -1.0e-15)));
        EXPECT_FALSE(fz(Vector3d(0.0, 1.0e-13, 0.0)));
    }

    TEST_CASE(TestAddition)
    {
        EXPECT_FEQ(Vector3d(5.0, 7.0, 9.0), Vector3d(1.0, 2.0, 3.0) + Vector3d(4.0, 5.0, 6.0));
    }

    TEST_CASE(TestSubtraction)
    {
        EXPECT_FEQ(Vector3d(1.0, 3.0, 5.0), Vector3d(4.0, 5.0, 6.0) - Vector3d(3.0, 2.0, 1.0));
    }

    TEST_CASE(TestNegation)
    {
        EXPECT_FEQ(Vector3d(-1.0, -2.0, -3.0), -Vector3d(1.0, 2.0, 3.0));
    }

    TEST_CASE(TestRightMultiplicationByScalar)
    {
        EXPECT_FEQ(Vector3d(2.0, 4.0, 6.0), Vector3d(1.0, 2.0, 3.0) * 2.0);
    }

    TEST_CASE(TestLeftMultiplicationByScalar)
    {
        EXPECT_FEQ(Vector3d(2.0, 4.0, 6.0), 2.0 * Vector3d(1.0, 2.0, 3.0));
    }

    TEST_CASE(TestDivisionByScalar)
    {
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0), Vector3d(2.0, 4.0, 6.0) / 2.0);
    }

    TEST_CASE(TestMultiplicationByVector)
    {
        // The product of two vectors is taken component by component, 2 * 3, 4 * 5 and 6 * 7; the
        // scalar product is the separate function dot.
        EXPECT_FEQ(Vector3d(6.0, 20.0, 42.0), Vector3d(2.0, 4.0, 6.0) * Vector3d(3.0, 5.0, 7.0));
    }

    TEST_CASE(TestDivisionByVector)
    {
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0), Vector3d(2.0, 4.0, 6.0) / Vector3d(2.0, 2.0, 2.0));
    }

    TEST_CASE(TestInPlaceAddition)
    {
        Vector3d v(1.0, 2.0, 3.0);
        // The in-place cases reuse the operands and results of the binary operators above, so both
        // forms must agree.
        v += Vector3d(4.0, 5.0, 6.0);
        EXPECT_FEQ(Vector3d(5.0, 7.0, 9.0), v);
    }

    TEST_CASE(TestInPlaceSubtraction)
    {
        Vector3d v(4.0, 5.0, 6.0);
        v -= Vector3d(3.0, 2.0, 1.0);
        EXPECT_FEQ(Vector3d(1.0, 3.0, 5.0), v);
    }

    TEST_CASE(TestInPlaceMultiplicationByScalar)
    {
        Vector3d v(1.0, 2.0, 3.0);
        v *= 2.0;
        EXPECT_FEQ(Vector3d(2.0, 4.0, 6.0), v);
    }

    TEST_CASE(TestInPlaceDivisionByScalar)
    {
        Vector3d v(2.0, 4.0, 6.0);
        v /= 2.0;
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0), v);
    }

    TEST_CASE(TestInPlaceMultiplicationByVector)
    {
        Vector3d v(2.0, 4.0, 6.0);
        v *= Vector3d(3.0, 5.0, 7.0);
        EXPECT_FEQ(Vector3d(6.0, 20.0, 42.0), v);
    }

    TEST_CASE(TestInPlaceDivisionByVector)
    {
        Vector3d v(2.0, 4.0, 6.0);
        v /= Vector3d(2.0, 2.0, 2.0);
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0), v);
    }

    TEST_CASE(TestDotProduct)
    {
        // 1 * 4 + 2 * 5 + 3 * 6 = 32.
        EXPECT_FEQ(32.0, dot(Vector3d(1.0, 2.0, 3.0), Vector3d(4.0, 5.0, 6.0)));
    }

    TEST_CASE(TestSquareNorm)
    {
        // 1 + 4 + 9 = 14, with no square root taken.
        EXPECT_FEQ(14.0, square_norm(Vector3d(1.0, 2.0, 3.0)));
        EXPECT_FEQ(0.0, square_norm(Vector3d(0.0)));
    }

    TEST_CASE(TestNorm)
    {
        // A 3-4-5 triangle gives a length with an exact square root, and the null vector is a
        // legal input here.
        EXPECT_FEQ(5.0, norm(Vector3d(3.0, 4.0, 0.0)));
        EXPECT_FEQ(0.0, norm(Vector3d(0.0)));
    }

    TEST_CASE(TestNormalize)
    {
        // Inputs along an axis have an obvious unit result, and trying each axis in turn shows
        // that the components keep their places.
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), normalize(Vector3d(4.0, 0.0, 0.0)));
        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), normalize(Vector3d(0.0, 4.0, 0.0)));
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), normalize(Vector3d(0.0, 0.0, 4.0)));
    }

    TEST_CASE(TestSafeNormalize)
    {
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), safe_normalize(Vector3d(4.0, 0.0, 0.0)));
        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), safe_normalize(Vector3d(0.0, 4.0, 0.0)));
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), safe_normalize(Vector3d(0.0, 0.0, 4.0)));
        // A null vector has no direction to keep, so the result falls back to the unit x axis
        // instead of dividing by zero.
        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), safe_normalize(Vector3d(0.0, 0.0, 0.0)));
    }

    TEST_CASE(TestImproveNormalization)
    {
        // Scaling a unit vector by 1.001 leaves a length error of about 0.001, the kind of small
        // drift that improve_normalization is expected to reduce.
        const Vector3d v = normalize(Vector3d(1.0, 2.0, 3.0)) * 1.001;
        const Vector3d improved = improve_normalization(v);

        // The bound comes first, so the error after the call must be strictly smaller than the one
        // before. The result need not have a length of exactly 1.
        EXPECT_LT(std::abs(norm(v) - 1.0), std::abs(norm(improved) - 1.0));
        // Both sides are normalized again so that only the directions are compared: the correction
        // may change the length but must not turn the vector.
        EXPECT_FEQ(normalize(v), normalize(improved));
    }

    TEST_CASE(TestIsNormalized)
    {
        EXPECT_TRUE(is_normalized(Vector3d(1.0, 0.0, 0.0)));
        EXPECT_TRUE(is_normalized(Vector3d(0.0, -1.0, 0.0)));
        // Computed components carry rounding errors, so the test has to allow a tolerance around
        // length 1.
        EXPECT_TRUE(is_normalized(normalize(Vector3d(1.0, 2.0, 3.0))));
        EXPECT_FALSE(is_normalized(Vector3d(0.0)));
        EXPECT_FALSE(is_normalized(Vector3d(2.0, 0.0, 0.0)));
        // Having components of 1 is not enough: this length is the square root of 2.
        EXPECT_FALSE(is_normalized(Vector3d(1.0, 1.0, 0.0)));
    }

    TEST_CASE(TestReflect)
    {
        // The incoming vector points away from the surface, on the same side as the normal. The
        // part along the normal is kept and the rest is negated: 2 * 2 * (0, 1, 0) - (1, 2, 3) =
        // (-1, 2, -3).
        const Vector3d r = reflect(Vector3d(1.0, 2.0, 3.0), Vector3d(0.0, 1.0, 0.0));
        EXPECT_FEQ(Vector3d(-1.0, 2.0, -3.0), r);
    }

    TEST_CASE(TestRefract_IncidentDirectionAndNormalAreInTheSameHemisphere)
    {
        // cos(incidence) = 0.8 and eta = 0.5, so sin^2(transmission) = 0.25 * (1 - 0.64).
        const Vector3d i(0.6, 0.8, 0.0);
        // Both i and n point away from the surface on the incident side, while the refracted
        // direction points into the other side, which is why both non-zero components of t come
        // out negative.
        const Vector3d n(0.0, 1.0, 0.0);

        Vector3d t;
        const bool refracted = refract(i, n, 0.5, t);

        EXPECT_TRUE(refracted);
        // The tangential part is -0.5 * 0.6 = -0.3. The part along the normal is -sqrt(1 - 0.25 *
        // 0.36) = -sqrt(0.91), about -0.954.
        EXPECT_FEQ(Vector3d(-0.3, -std::sqrt(1.0 - 0.25 * (1.0 - 0.8 * 0.8)), 0.0), t);
    }

    TEST_CASE(TestClamp)
    {
        // The scalar bounds apply to each component separately: -1 rises to 0, 0.5 stays and 2
        // drops to 1.
        EXPECT_FEQ(Vector3d(0.0, 0.5, 1.0), clamp(Vector3d(-1.0, 0.5, 2.0), 0.0, 1.0));
        EXPECT_FEQ(Vector3d(2.0, 2.0, 2.0), clamp(Vector3d(5.0, 5.0, 5.0), 1.0, 2.0));
        // Values inside the range, including one equal to the lower bound, pass through unchanged.
        EXPECT_FEQ(Vector3d(1.5, 1.25, 1.0), clamp(Vector3d(1.5, 1.25, 1.0), 1.0, 2.0));
    }

    TEST_CASE(TestSaturate)
    {
        // Same input and result as the clamp to 0 and 1 above.
        EXPECT_FEQ(Vector3d(0.0, 0.5, 1.0), saturate(Vector3d(-1.0, 0.5, 2.0)));
    }

    TEST_CASE(TestComponentWiseMin)
    {
        // The smaller values come from different operands, 1 from the first and 2 from the second,
        // so returning either operand whole would fail.
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0), component_wise_min(Vector3d(1.0, 5.0, 3.0), Vector3d(4.0, 2.0, 6.0)));
    }

    TEST_CASE(TestComponentWiseMax)
    {
        EXPECT_FEQ(Vector3d(4.0, 5.0, 6.0), component_wise_max(Vector3d(1.0, 5.0, 3.0), Vector3d(4.0, 2.0, 6.0)));
    }

    TEST_CASE(TestMinValue)
    {
        // The sign counts here: -1 is the minimum although its magnitude is also the smallest, and
        // -5 below is the minimum although its magnitude is not.
        EXPECT_EQ(-1.0, min_value(Vector3d(3.0, -1.0, 2.0)));
        EXPECT_EQ(1.0, min_value(Vector3d(1.0, 1.0, 1.0)));
        EXPECT_EQ(-5.0, min_value(Vector3d(-5.0, 10.0, 0.0)));
    }

    TEST_CASE(TestMaxValue)
    {
        EXPECT_EQ(3.0, max_value(Vector3d(3.0, -1.0, 2.0)));
        EXPECT_EQ(1.0, max_value(Vector3d(1.0, 1.0, 1.0)));
        EXPECT_EQ(10.0, max_value(Vector3d(-5.0, 10.0, 0.0)));
    }

    TEST_CASE(TestMinIndex)
    {
        EXPECT_EQ(1u, min_index(Vector3d(3.0, -1.0, 2.0)));
        // On a tie the lowest index wins, so equal components give 0.
        EXPECT_EQ(0u, min_index(Vector3d(1.0, 1.0, 1.0)));
        EXPECT_EQ(2u, min_index(Vector3d(5.0, 10.0, 0.0)));
    }

    TEST_CASE(TestMaxIndex)
    {
        EXPECT_EQ(0u, max_index(Vector3d(3.0, -1.0, 2.0)));
        // Ties go to the lowest index here as well.
        EXPECT_EQ(0u, max_index(Vector3d(1.0, 1.0, 1.0)));
        EXPECT_EQ(1u, max_index(Vector3d(-5.0, 10.0, 0.0)));
    }

    TEST_CASE(TestMinAbsIndex)
    {
        EXPECT_EQ(1u, min_abs_index(Vector3d(3.0, -1.0, 2.0)));
        // Magnitudes are 5, 10 and 0, so index 2 wins, whereas a signed comparison would have
        // picked -5 at index 0.
        EXPECT_EQ(2u, min_abs_index(Vector3d(-5.0, 10.0, 0.0)));
        // -4 and 4 tie in magnitude, and the first of them is reported.
        EXPECT_EQ(0u, min_abs_index(Vector3d(-4.0, 4.0, 8.0)));
    }

    TEST_CASE(TestMaxAbsIndex)
    {
        EXPECT_EQ(0u, max_abs_index(Vector3d(3.0, -1.0, 2.0)));
        // -50 is the smallest signed value but has the largest magnitude.
        EXPECT_EQ(0u, max_abs_index(Vector3d(-50.0, 10.0, 0.0)));
        // -8 and 8 tie in magnitude, so the lower index is returned.
        EXPECT_EQ(0u, max_abs_index(Vector3d(-8.0, 4.0, 8.0)));
    }
}

TEST_SUITE(Foundation_Math_Vector2)
{
    TEST_CASE(ConstructVectorWithSingleValue)
    {
        const Vector2d v(7.0);

        EXPECT_EQ(7, v[0]);
        EXPECT_EQ(7, v[1]);
    }

    TEST_CASE(ConstructVectorWithTwoValues)
    {
        // Integer arguments are accepted and stored as double.
        const Vector2d v(1, 5);

        EXPECT_EQ(1, v[0]);
        EXPECT_EQ(5, v[1]);
    }

    TEST_CASE(ConstructVectorFromArrayOfValues)
    {
        static const double Values[] = { 1.0, 5.0 };
        const Vector2d v(Values);

        EXPECT_EQ(Values[0], v[0]);
        EXPECT_EQ(Values[1], v[1]);
    }

    TEST_CASE(ConstructVectorByTypeConversion)
    {
        const Vector2f vf(Vector2i(1, 5));

        EXPECT_FEQ(1.0f, vf[0]);
        EXPECT_FEQ(5.0f, vf[1]);
    }

    TEST_CASE(ConstructFromImathVec2)
    {
        const Imath::V2d source(1.0, 5.0);
        const Vector2d copy(source);

        EXPECT_EQ(Vector2d(1.0, 5.0), copy);
    }

    TEST_CASE(ConvertToImathVec2)
    {
        // Copy initialization compiles only if the conversion to the Imath type is implicit, so
        // this line also guards against making it explicit.
        const Imath::V2d copy = Vector2d(1.0, 5.0);

        EXPECT_TRUE(copy == Imath::V2d(1.0, 5.0));
    }

    TEST_CASE(TestDeterminant)
    {
        // 1 * 4 - 2 * 3 = -2; swapping the two arguments would flip the sign.
        EXPECT_FEQ(-2.0, det(Vector2d(1.0, 2.0), Vector2d(3.0, 4.0)));
    }
}

TEST_SUITE(Foundation_Math_Vector3)
{
    TEST_CASE(ConstructVectorWithSingleValue)
    {
        const Vector3d v(7.0);

        EXPECT_EQ(7, v[0]);
        EXPECT_EQ(7, v[1]);
        EXPECT_EQ(7, v[2]);
    }

    TEST_CASE(ConstructVectorWithTreeValues)
    {
        const Vector3d v(1, 5, 19);

        EXPECT_EQ(1, v[0]);
        EXPECT_EQ(5, v[1]);
        EXPECT_EQ(19, v[2]);
    }

    TEST_CASE(ConstructVectorFromArrayOfValues)
    {
        static const double Values[] = { 1.0, 5.0, 19.0 };
        const Vector3d v(Values);

        EXPECT_EQ(Values[0], v[0]);
        EXPECT_EQ(Values[1], v[1]);
        EXPECT_EQ(Values[2], v[2]);
    }

    TEST_CASE(ConstructVectorByTypeConversion)
    {
        const Vector3f vf(Vector3i(1, 5, 19));

        EXPECT_FEQ(1.0f, vf[0]);
        EXPECT_FEQ(5.0f, vf[1]);
        EXPECT_FEQ(19.0f, vf[2]);
    }

    TEST_CASE(ConstructFromImathVec3)
    {
        const Imath::V3d source(1.0, 5.0, 19.0);
        const Vector3d copy(source);

        EXPECT_EQ(Vector3d(1.0, 5.0, 19.0), copy);
    }

    TEST_CASE(ConvertToImathVec3)
    {
        // As for two components, the conversion has to be implicit for this form to compile.
        const Imath::V3d copy = Vector3d(1.0, 5.0, 19.0);

        EXPECT_TRUE(copy == Imath::V3d(1.0, 5.0, 19.0));
    }

    TEST_CASE(TestCrossProduct)
    {
        // The three cyclic products y by z, z by x and x by y must give x, y and z. This fixes the
        // right-handed orientation, since reversed operands would give negated axes.
        const Vector3d u = cross(Vector3d(0.0, 1.0, 0.0), Vector3d(0.0, 0.0, 1.0));
        const Vector3d v = cross(Vector3d(0.0, 0.0, 1.0), Vector3d(1.0, 0.0, 0.0));
        const Vector3d w = cross(Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 1.0, 0.0));

        EXPECT_FEQ(Vector3d(1.0, 0.0, 0.0), u);
        EXPECT_FEQ(Vector3d(0.0, 1.0, 0.0), v);
        EXPECT_FEQ(Vector3d(0.0, 0.0, 1.0), w);
    }
}

TEST_SUITE(Foundation_Math_Vector4)
{
    TEST_CASE(ConstructVectorWithSingleValue)
    {
        const Vector4d v(7.0);

        EXPECT_EQ(7, v[0]);
        EXPECT_EQ(7, v[1]);
        EXPECT_EQ(7, v[2]);
        EXPECT_EQ(7, v[3]);
    }

    TEST_CASE(ConstructVectorWithFourValues)
    {
        // Four different values, so that components stored in the wrong place are noticed.
        const Vector4d v(1, 5, 19, -100);

        EXPECT_EQ(1, v[0]);
        EXPECT_EQ(5, v[1]);
        EXPECT_EQ(19, v[2]);
        EXPECT_EQ(-100, v[3]);
    }

    TEST_CASE(ConstructVectorFromArrayOfValues)
    {
        static const double Values[] = { 1.0, 5.0, 19.0, -100.0 };
        const Vector4d v(Values);

        EXPECT_EQ(Values[0], v[0]);
        EXPECT_EQ(Values[1], v[1]);
        EXPECT_EQ(Values[2], v[2]);
        EXPECT_EQ(Values[3], v[3]);
    }

    TEST_CASE(ConstructVectorByTypeConversion)
    {
        const Vector4f vf(Vector4i(1, 5, 19, -100));

        EXPECT_FEQ(1.0f, vf[0]);
        EXPECT_FEQ(5.0f, vf[1]);
        EXPECT_FEQ(19.0f, vf[2]);
        EXPECT_FEQ(-100.0f, vf[3]);
    }
}

// Beyond the vector suites: total internal reflection and the named components.
TEST_SUITE(Foundation_Math_Vector_Refraction)
{
    TEST_CASE(Refract_GivenTotalInternalReflection_ReturnsFalseAndLeavesOutputUnchanged)
    {
        // Grazing incidence from the denser side.
        const Vector3d i = normalize(Vector3d(1.0, 0.2, 0.0));
        Vector3d t(42.0);

        // The squared sine of incidence is 1 / 1.04, about 0.96; multiplied by 1.5 * 1.5 it
        // becomes about 2.16. That exceeds 1, so no transmitted direction exists.
        EXPECT_FALSE(refract(i, Vector3d(0.0, 1.0, 0.0), 1.5, t));
        // The comparison is exact because t must keep the sentinel value it had before the call.
        EXPECT_EQ(Vector3d(42.0), t);
    }

    TEST_CASE(Refract_GivenUnitInputs_ReturnsUnitDirectionOnTheOtherSide)
    {
        // The direction is normalized first because the unit length of the result depends on unit
        // inputs.
        const Vector3d i = normalize(Vector3d(0.3, 0.9, -0.2));
        const Vector3d n(0.0, 1.0, 0.0);
        Vector3d t;

        // Asserted rather than expected: the checks on t mean something only if refract has
        // written it.
        ASSERT_TRUE(refract(i, n, 1.0 / 1.33, t));
        EXPECT_FEQ_EPS(1.0, norm(t), 1.0e-12);
        // The bound comes first, so the dot product must be negative: t lies on the side opposite
        // to n, while i lies on the same side as n.
        EXPECT_LT(0.0, dot(t, n));
    }
}

// The named components and the subscripts reach the same storage.
TEST_SUITE(Foundation_Math_Vector_Storage)
{
    TEST_CASE(Subscripts_GivenRunTimeIndices_AliasNamedComponents)
    {
        Vector2f v2(0.0f);
        Vector3d v3(0.0);
        Vector4d v4(0.0);

        // One loop serves all three sizes, so the guards keep the index within the two and three
        // component vectors. The stored values i + 1 are distinct and non-zero, which exposes
        // swapped or unwritten components.
        for (std::size_t i = 0; i < 4; ++i)
        {
            if (i < 2) v2[i] = static_cast<float>(i + 1);
            if (i < 3) v3[i] = static_cast<double>(i + 1);
            v4[i] = static_cast<double>(i + 1);
        }

        EXPECT_EQ(Vector2f(1.0f, 2.0f), Vector2f(v2.x, v2.y));
        EXPECT_EQ(Vector3d(1.0, 2.0, 3.0), Vector3d(v3.x, v3.y, v3.z));
        EXPECT_EQ(Vector4d(1.0, 2.0, 3.0, 4.0), Vector4d(v4.x, v4.y, v4.z, v4.w));
        // Equal values could also come from a copy; equal addresses show that w and subscript 3
        // are the same object.
        EXPECT_EQ(&v4.w, &v4[3]);
    }
}
