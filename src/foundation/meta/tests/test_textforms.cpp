/*
 * Pins down the text forms of the math types: components are written in storage order with one
 * blank between them, and vectors can be read back from such text. Conversion to a string uses
 * default number formatting with six significant digits, while the stream operators follow the
 * settings of the stream they write to. The expected strings are exact, so a change of separator,
 * component order or precision fails here.
 */
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
#include "foundation/math/quaternion.h"
#include "foundation/math/ray.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Math_TextForms)
{
    TEST_CASE(ToString_GivenMathValues_WritesTheirNumbersSeparatedByBlanks)
    {
        // Both matrix shapes below are filled from these six numbers and give the same text,
        // because the dimensions are not written.
        static const double Values23[] = { 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 };

        EXPECT_EQ("0.64 0.33", to_string(Vector2f(0.64f, 0.33f)));
        EXPECT_EQ("0.3127 0.329", to_string(Vector2f(0.3127f, 0.329f)));
        EXPECT_EQ("1 2 3 4", to_string(Vector4d(1.0, 2.0, 3.0, 4.0)));
        EXPECT_EQ("1 0 0 0", to_string(Quaterniond::make_identity()));
        EXPECT_EQ("0 0 1 2", to_string(AABB2d(Vector2d(0.0, 0.0), Vector2d(1.0, 2.0))));
        EXPECT_EQ("-1 -2 -3 1 2 3", to_string(AABB3d(Vector3d(-1.0, -2.0, -3.0), Vector3d(1.0, 2.0, 3.0))));
        EXPECT_EQ("-1 -2 -3 1 2 3", to_string(AABB3f(Vector3f(-1.0f, -2.0f, -3.0f), Vector3f(1.0f, 2.0f, 3.0f))));
        EXPECT_EQ("1 2 3 4 5 6", to_string((Matrix<double, 2, 3>::from_array(Values23))));
        EXPECT_EQ("1 2 3 4 5 6", to_string((Matrix<double, 3, 2>::from_array(Values23))));
        EXPECT_EQ("1 0 0 0 1 0 0 0 1", to_string(Matrix3d::m_identity));
        // The order is origin, direction, then the two ends of the ray's range.
        EXPECT_EQ("0 0 0 0 0 1 0 1", to_string(Ray3d(Vector3d(0.0), Vector3d(0.0, 0.0, 1.0), 0.0, 1.0)));
        EXPECT_EQ("1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1", to_string(Transformd::m_identity));
        // Six significant digits turn 710.90478515625 into 710.905, and 386 gets no decimals.
        EXPECT_EQ("386 710.905", to_string(Vector2f(386.0f, 710.90478515625f)));
    }

    TEST_CASE(ToString_GivenLargeOrSmallComponents_SwitchesOnlyThoseToExponentNotation)
    {
        EXPECT_EQ("1e+06 0.5 1e-05", to_string(Vector3d(1.0e6, 0.5, 1.0e-5)));
        // Six digits still fit the plain form, but 1234567 needs seven and is rounded to
        // 1.23457e+06. Negative zero keeps its sign.
        EXPECT_EQ("123456 1.23457e+06 -0", to_string(Vector3d(123456.0, 1234567.0, -0.0)));
        EXPECT_EQ(
            "1.79769e+308 1.79769e+308 -1.79769e+308 -1.79769e+308",
            to_string(AABB2d::invalid()));
    }

    TEST_CASE(StreamOperators_UseTheStreamSettingsAndChangeNone)
    {
        std::ostringstream s;
        s << std::fixed << std::setprecision(2);
        // The trailing 0.25 shows that fixed notation and precision 2 are still set after both
        // operators ran. The translation appears as every fourth number of the first three rows,
        // so the matrix is written row by row.
        s << Vector3d(1.0, 0.5, 1.0 / 3.0) << '|' << Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)) << '|' << 0.25;

        EXPECT_EQ(
            "1.00 0.50 0.33|1.00 0.00 0.00 1.00 0.00 1.00 0.00 2.00 0.00 0.00 1.00 3.00 0.00 0.00 0.00 1.00|0.25",
            s.str());
    }

    TEST_CASE(FromString_GivenVectorText_ReadsExactlyItsComponents)
    {
        EXPECT_EQ(Vector2f(400.0f, 700.0f), from_string<Vector2f>(" 400 700"));
        EXPECT_EQ(Vector2i(-3, 5), from_string<Vector2i>("-3 5"));

        // Too few components, too many and a non-numeric one must each be refused.
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<Vector2f>("400"); });
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<Vector2f>("1 2 3"); });
        EXPECT_EXCEPTION(ExceptionStringConversionError, { from_string<Vector3d>("1 x 3"); });
    }
}
