/*
 * Checks the recognizable bit pattern that always_poison writes for each kind of type: repeated
 * 0xAD bytes for integers and enums, a 0xDEADBEEF pattern for pointers and a NaN for floating
 * point.
 */
#include "foundation/utility/casts.h"
#include "foundation/utility/poison.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Always_Poison)
{
    enum Enum : std::uint32_t { Value0, Value1 };

    TEST_CASE(Always_Poison_Int8)
    {
        std::int8_t x = 0;
        always_poison(x);

        // As a signed value 0xAD is -83, which would not compare equal to 0xADu after promotion,
        // so the raw bits are compared.
        EXPECT_EQ(0xADu, binary_cast<std::uint8_t>(x));
    }

    TEST_CASE(Always_Poison_UInt8)
    {
        std::uint8_t x = 0;
        always_poison(x);

        EXPECT_EQ(0xADu, x);
    }

    TEST_CASE(Always_Poison_Int32)
    {
        std::int32_t x = 0;
        always_poison(x);

        EXPECT_EQ(0xADADADADu, binary_cast<std::uint32_t>(x));
    }

    TEST_CASE(Always_Poison_UInt32)
    {
        std::uint32_t x = 0;
        always_poison(x);

        EXPECT_EQ(0xADADADADu, x);
    }

    TEST_CASE(Always_Poison_VoidPointer)
    {
        void* x = nullptr;
        always_poison(x);

        // The cast to uintptr_t keeps the low half of the constant where pointers have 32 bits.
        EXPECT_EQ(std::uintptr_t(0xDEADBEEFDEADBEEFull), reinterpret_cast<std::uintptr_t>(x));
    }

    TEST_CASE(Always_Poison_IntPointer)
    {
        int* x = nullptr;
        always_poison(x);

        EXPECT_EQ(std::uintptr_t(0xDEADBEEFDEADBEEFull), reinterpret_cast<std::uintptr_t>(x));
    }

    TEST_CASE(Always_Poison_Float)
    {
        float x = 0.0f;
        always_poison(x);

        // All exponent and mantissa bits are set, which is a quiet NaN.
        EXPECT_EQ(0x7FFFFFFFu, binary_cast<std::uint32_t>(x));
    }

    TEST_CASE(Always_Poison_Double)
    {
        double x = 0.0;
        always_poison(x);

        EXPECT_EQ(0x7FFFFFFFFFFFFFFFull, binary_cast<std::uint64_t>(x));
    }

    TEST_CASE(Always_Poison_Bool)
    {
        bool x = false;
        // The value is not read back, since a bool holding anything but 0 or 1 cannot be read with
        // a defined result.
        always_poison(x);
    }

    TEST_CASE(Always_Poison_Enum)
    {
        Enum x = Value1;
        always_poison(x);

        EXPECT_EQ(0xADADADADu, binary_cast<std::uint32_t>(x));
    }
}
