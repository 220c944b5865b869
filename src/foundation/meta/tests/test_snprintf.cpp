/*
 * Pins down what portable_snprintf writes and returns for text shorter than, as long as and longer
 * than the given size, and that it accepts the C99 %zu conversion.
 */
#include "foundation/platform/snprintf.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <limits>
#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Platform_Snprintf)
{
    // This is 2^64 - 1, so the comparison in the last case holds where std::size_t has 64 bits.
    const char* MaxSizeTValueString = "18446744073709551615";

    TEST_CASE(PortableSnprintf_GivenResultSmallerThanBuffer_WritesTrailingZero_DoesNotWritePastBuffer_ReturnsNumberOfWrittenCharacters)
    {
        // The array is one character longer than the size passed below, so the fourth '!' is a
        // guard that survives only if no write goes past index 2.
        char buf[4] = { '!', '!', '!', '!' };
        const int result = portable_snprintf(buf, 3, "AB");

        EXPECT_EQ('A', buf[0]);
        EXPECT_EQ('B', buf[1]);
        EXPECT_EQ('\0', buf[2]);
        EXPECT_EQ('!', buf[3]);
        EXPECT_EQ(2, result);
    }

    TEST_CASE(PortableSnprintf_GivenResultSameLengthAsBuffer_WritesTrailingZero_DoesNotWritePastBuffer_ReturnsNumberOfCharactersThatWouldHaveBeenWritten)
    {
        char buf[4] = { '!', '!', '!', '!' };
        const int result = portable_snprintf(buf, 3, "ABC");

        EXPECT_EQ('A', buf[0]);
        EXPECT_EQ('B', buf[1]);
        EXPECT_EQ('\0', buf[2]);
        EXPECT_EQ('!', buf[3]);
        // The size of 3 includes the terminator, so 'C' is dropped, yet the result counts it: a
        // result >= size means truncation.
        EXPECT_EQ(3, result);
    }

    TEST_CASE(PortableSnprintf_GivenResultBiggerThanBuffer_WritesTrailingZero_DoesNotWritePastBuffer_ReturnsNumberOfCharactersThatWouldHaveBeenWritten)
    {
        char buf[4] = { '!', '!', '!', '!' };
        const int result = portable_snprintf(buf, 3, "ABCD");

        EXPECT_EQ('A', buf[0]);
        EXPECT_EQ('B', buf[1]);
        EXPECT_EQ('\0', buf[2]);
        EXPECT_EQ('!', buf[3]);
        EXPECT_EQ(4, result);
    }

    TEST_CASE(PortableSnprintf_GivenLargeSizeTValue_UsingC99FormatString_ReturnsProperlyFormattedString)
    {
        char buf[100];
        const std::size_t v = std::numeric_limits<std::size_t>::max();
        portable_snprintf(buf, 100, "%zu", v);

        EXPECT_EQ(std::string(MaxSizeTValueString), std::string(buf));
    }
}
