/*
 * Checks two compile-time traits, IsBase and IsNotBase, over one small class hierarchy. Each
 * relation is put to both traits with opposite expectations, so the two must stay exact
 * complements.
 */
#include "foundation/core/typetraits.h"
#include "foundation/utility/test.h"

using namespace foundation;

TEST_SUITE(Foundation_Core_TypeTraits)
{
    struct Base {};
    struct Derived : public Base {};
    struct DerivedFromDerived : public Derived {};
    struct Unrelated {};

    TEST_CASE(IsBase_GivenClassDerivingFromBase_ReturnsTrue)
    {
        // The extra parentheses keep the comma in the template argument list from splitting the
        // macro argument in two.
        EXPECT_TRUE((IsBase<Base, Derived>::value));
    }

    TEST_CASE(IsBase_GivenClassNotDerivingFromBase_ReturnsFalse)
    {
        EXPECT_FALSE((IsBase<Base, Unrelated>::value));
    }

    TEST_CASE(IsBase_GivenSameBaseAndDerivedClasses_ReturnsTrue)
    {
        // A class counts as its own base, so a constraint built on IsBase also admits Base itself.
        EXPECT_TRUE((IsBase<Base, Base>::value));
    }

    TEST_CASE(IsBase_GivenClassIndirectlyDerivingFromBase_ReturnsTrue)
    {
        EXPECT_TRUE((IsBase<Base, DerivedFromDerived>::value));
    }

    TEST_CASE(IsNotBase_GivenClassDerivingFromBase_ReturnsFalse)
    {
        EXPECT_FALSE((IsNotBase<Base, Derived>::value));
    }

    TEST_CASE(IsNotBase_GivenClassNotDerivingFromBase_ReturnsTrue)
    {
        EXPECT_TRUE((IsNotBase<Base, Unrelated>::value));
    }

    TEST_CASE(IsNotBase_GivenSameBaseAndDerivedClasses_ReturnsFalse)
    {
        EXPECT_FALSE((IsNotBase<Base, Base>::value));
    }

    TEST_CASE(IsNotBase_GivenClassIndirectlyDerivingFromBase_ReturnsFalse)
    {
        EXPECT_FALSE((IsNotBase<Base, DerivedFromDerived>::value));
    }
}
