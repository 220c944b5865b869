/*
 * Checks the conversions between unit-range color components and the 0 to 255 integers of QColor,
 * in both directions. Inputs below 0 and above 1 are expected to clamp to the ends of the range.
 */
#include "studio/utility/interop.h"

#include "foundation/image/color.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <QColor>

#include <string>

// A QColor in failure reports: its red, green, blue and alpha components.
inline std::string to_string(const QColor& color)
{
    return foundation::format(
        "{0} {1} {2} {3}", color.red(), color.green(), color.blue(), color.alpha());
}

TEST_SUITE(Studio_InterOp)
{
    using namespace foundation;
    using namespace lanterrow::studio;

    TEST_CASE(UnitColorComponentToInt_GivenMinusOne_ReturnsZero)
    {
        EXPECT_EQ(0, unit_color_component_to_int(-1.0));
    }

    TEST_CASE(UnitColorComponentToInt_GivenZero_ReturnsZero)
    {
        EXPECT_EQ(0, unit_color_component_to_int(0.0));
    }

    TEST_CASE(UnitColorComponentToInt_GivenOne_Returns255)
    {
        EXPECT_EQ(255, unit_color_component_to_int(1.0));
    }

    TEST_CASE(UnitColorComponentToInt_GivenTwo_Returns255)
    {
        EXPECT_EQ(255, unit_color_component_to_int(2.0));
    }

    TEST_CASE(ColorToQColor_GivenColor4d_ReturnsQColor)
    {
        const QColor result = color_to_qcolor(Color4d(0.25, 0.5, 0.75, 1.0));

        // The expected integers are the components times 256: 0.25 gives 64 and 0.75 gives 192,
        // while 1.0 is held at 255.
        EXPECT_EQ(QColor(64, 128, 192, 255), result);
    }

    TEST_CASE(QColorToColor_GivenQColor_ReturnsColor4d)
    {
        const Color4d result = qcolor_to_color(QColor(64, 128, 192, 255));

        // The way back divides by 255, so 64 becomes about 0.251 and a round trip does not return
        // exactly 0.25.
        EXPECT_EQ(Color4d(64.0 / 255, 128.0 / 255, 192.0 / 255, 1.0), result);
    }
}
