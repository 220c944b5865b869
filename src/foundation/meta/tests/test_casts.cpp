/*
 * Checks that binary_cast reinterprets the bits of a float as an unsigned integer instead of
 * converting its value.
 */
#include "foundation/utility/casts.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Utility_Casts)
{
    // -1.5 is 0xBFC00000 in IEEE 754 single precision.
    TEST_CASE(TestBinaryCastFloatToUInt32)
    {
        float value = -1.5f;

        EXPECT_EQ(0xBFC00000u, binary_cast<std::uint32_t>(value));
    }

    TEST_CASE(TestBinaryCastConstFloatToUInt32)
    {
        // The biased exponent of 1.0 is 127 and its mantissa is zero: 127 << 23 is 0x3F800000.
        const float value = 1.0f;

        EXPECT_EQ(0x3F800000u, binary_cast<std::uint32_t>(value));
    }

    TEST_CASE(TestBinaryCastConstFloatRefToUInt32)
    {
        const float value = 0.0f;
        const float& ref = value;

        EXPECT_EQ(0u, binary_cast<std::uint32_t>(ref));
    }
}
