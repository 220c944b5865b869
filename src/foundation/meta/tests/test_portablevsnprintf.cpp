/*
 * Checks the portable formatter by comparing its text, returned length and errno with expected
 * results. Small variadic wrappers turn each call into a string or a length, and floating-point
 * output is also compared with the C library's over a grid of values and formats. Where the
 * formatter departs from the C library, as with halves rounding up, comma grouping and limited
 * decimals, literal strings pin its behaviour. The last cases cover lengths near the limit of int
 * and text allocated for the caller.
 */
#include "foundation/platform/snprintf.h"
#include "foundation/utility/test.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using namespace foundation;

// Conversions of the system's own formatter, beyond the snprintf contract itself.
TEST_SUITE(Foundation_Platform_PortableVsnprintf)
{
    // Deliberately unchecked by the compiler: some formats are ours only.
    std::string fmt(const char* format, ...)
    {
        char buffer[2048];
        va_list args;
        va_start(args, format);
        // Longer output would be cut to fit the buffer. The largest double has 309 integer digits,
        // so with a sign, a point and 19 decimals it takes 330 characters and fits.
        const int length = portable_vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        return length < 0 ? std::string("<error>") : std::string(buffer);
    }

    // Leaves the buffer to the caller, so that a case can look at both truncated contents and the
    // returned length.
    int fmt_into(char* buffer, const std::size_t size, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int length = portable_vsnprintf(buffer, size, format, args);
        va_end(args);
        return length;
    }

    // Measures without storing anything, which makes it possible to test outputs far larger than
    // the buffer used by fmt.
    int fmt_length(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const int length = portable_vsnprintf(nullptr, 0, format, args);
        va_end(args);
        return length;
    }

    TEST_CASE(BufferOfSizeOne_ReceivesOnlyTerminator_ReturnsFullLength)
    {
        // The second byte lies outside the stated size of 1, so the mark in it shows whether the
        // call writes too far.
        char buffer[2] = { '!', '!' };
        const int result = portable_snprintf(buffer, 1, "%d", 12345);

        EXPECT_EQ('\0', buffer[0]);
        EXPECT_EQ('!', buffer[1]);
        EXPECT_EQ(5, result);
    }

    TEST_CASE(NullBufferWithSizeZero_ReturnsLengthWithoutWriting)
    {
        EXPECT_EQ(11, portable_snprintf(nullptr, 0, "hello %s", "world"));
    }

    TEST_CASE(Integers)
    {
        EXPECT_EQ("42", fmt("%d", 42));
        EXPECT_EQ("-42", fmt("%i", -42));
        EXPECT_EQ("+42", fmt("%+d", 42));
        EXPECT_EQ(" 42", fmt("% d", 42));
        EXPECT_EQ("   42", fmt("%5d", 42));
        EXPECT_EQ("42   |", fmt("%-5d|", 42));
        EXPECT_EQ("-0042", fmt("%05d", -42));
        // A precision cancels the 0 flag: the number gets three digits and the rest of the width
        // is filled with spaces.
        EXPECT_EQ("  042", fmt("%05.3d", 42));
        // Zero with a precision of zero prints no digits at all.
        EXPECT_EQ("", fmt("%.0d", 0));
        EXPECT_EQ("1,234,567", fmt("%'d", 1234567));
        EXPECT_EQ("-1,000", fmt("%'d", -1000));
        EXPECT_EQ("-9223372036854775808", fmt("%lld", std::numeric_limits<long long>::min()));
        EXPECT_EQ("18446744073709551615", fmt("%llu", std::numeric_limits<unsigned long long>::max()));
        // The length modifier reduces the value first: 511 modulo 256 is 255, and 65535 read as a
        // signed 16-bit value is -1.
        EXPECT_EQ("255", fmt("%hhu", 511));
        EXPECT_EQ("-1", fmt("%hd", 65535));
        EXPECT_EQ("ff FF 0xff 0XFF 0", fmt("%x %X %#x %#X %#x", 255, 255, 255, 255, 0));
        // With # an octal number always starts with a 0, so zero still prints a digit despite the
        // precision of 0.
        EXPECT_EQ("17 017 0", fmt("%o %#o %#.0o", 15, 15, 0));
        EXPECT_EQ("18446744073709551615", fmt("%Iu", std::numeric_limits<std::size_t>::max()));
        EXPECT_EQ("-5", fmt("%zd", static_cast<std::ptrdiff_t>(-5)));
    }

    TEST_CASE(WidthAndPrecisionFromArguments)
    {
        EXPECT_EQ("   42", fmt("%*d", 5, 42));
        // A negative width from an argument means left alignment with the width 5, and a negative
        // precision counts as none given.
        EXPECT_EQ("42   |", fmt("%*d|", -5, 42));
        EXPECT_EQ("00042", fmt("%.*d", 5, 42));
        EXPECT_EQ("42", fmt("%.*d", -1, 42));
        EXPECT_EQ("abc", fmt("%.*s", 3, "abcdef"));
    }

    TEST_CASE(FixedNotation)
    {
        EXPECT_EQ("3.141593", fmt("%f", 3.14159265));
        EXPECT_EQ("-3.14", fmt("%.2f", -3.14159265));
        // 0.25 and 2.5 are exact in binary, so these are true halves, and they round up to 0.3 and
        // 3. Rounding to even would give 0.2 and 2.
        EXPECT_EQ("0.3", fmt("%.1f", 0.25));
        EXPECT_EQ("3", fmt("%.0f", 2.5));
        EXPECT_EQ("3.", fmt("%#.0f", 2.5));
        EXPECT_EQ("1.00", fmt("%.2f", 0.999));
        EXPECT_EQ("-0.000000", fmt("%f", -0.0));
        EXPECT_EQ("0000012.50", fmt("%010.2f", 12.5));
        EXPECT_EQ("-000012.50", fmt("%010.2f", -12.5));
        EXPECT_EQ("     12.50", fmt("%10.2f", 12.5));
        EXPECT_EQ("1,234,567.5", fmt("%'.1f", 1234567.5));
        // 25 decimals are requested but 19 are printed, so the precision is capped there, and the
        // last digit is rounded.
        EXPECT_EQ("0.1000000000000000056", fmt("%.25f", 0.1));
        // %a prints in fixed notation here, not in hexadecimal.
        EXPECT_EQ("2.500000", fmt("%a", 2.5));
        EXPECT_EQ("2.500000", fmt("%Lf", 2.5L));
    }

    // What the C library prints, which prints every finite value in its exact digits.
    std::string c_library_fmt(const char* format, const double value)
    {
        char buffer[2048];
        std::snprintf(buffer, sizeof(buffer), format, value);
        return buffer;
    }

    // Every finite value prints its exact decimal digits in every style, however large or
    // small: as the C library prints it, but for the halves below, which round up.
    TEST_CASE(FloatingPointConversions_GivenAnyFiniteValue_PrintItsExactDigits)
    {
        // Two values sit next to the points where %g changes notation. The one just below 1e-4
        // rounds up to 1.00000e-04 and must print as 0.0001, so the exponent has to be taken after
        // rounding.
        const double values[] =
        {
            1.9e19,
            -1.9e19,
            18446744073709551616.0,                         // 2^64
            1e20,
            123456789012345678901234567890.0,
            1e300,
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::denorm_min(),
            -2.2250738585072009e-308,                       // the largest denormal
            1e-300,
            0.1,
            1.0 / 3.0,
            2.0 / 3.0,
            9.9999999999999995e-5,
            999999.4999,
            0.00123456,
            -0.0,
            0.0,
        };

        const char* const formats[] =
            { "%f", "%.0f", "%.3f", "%.19f", "%e", "%.0e", "%.3e", "%.19e", "%E", "%g", "%.3g", "%.17g", "%#.4g", "%G", "%+12.2e" };

        for (const double value : values)
        {
            for (const char* format : formats)
            {
                // The format and value are put in front of both strings, so a failure among the
                // 300 combinations names the one at fault. 17 significant digits are enough to
                // tell any two doubles apart.
                const std::string row = std::string(format) + " of " + c_library_fmt("%.17g", value) + ": ";
                EXPECT_EQ(row + c_library_fmt(format, value), row + fmt(format, value));
            }
        }

        // Halves round up, where the C library rounds them to even.
        EXPECT_EQ("2152622489319183", fmt("%.0f", 2152622489319182.5));
        // The value is exact in binary, so its last digit is a true half: .3828125 becomes
        // .382813, where rounding to even would give .382812.
        EXPECT_EQ("60607274196902.382813", fmt("%f", 60607274196902.3828125));
        EXPECT_EQ("7.9390993692368632813e+12", fmt("%.19e", 7939099369236.86328125));
        EXPECT_EQ("9e+00", fmt("%.0e", 8.5));

        // The digits of the largest integer part, grouped.
        const std::string grouped = fmt("%'.0f", 1e21);
        EXPECT_EQ("1,000,000,000,000,000,000,000", grouped);
        // The 28 characters are the sign, seven groups of three digits and six commas. The 309
        // digits divide evenly into threes, so the first group is full.
        EXPECT_EQ(std::string("-179,769,313,486,231,570,814"), fmt("%'.0f", -std::numeric_limits<double>::max()).substr(0, 28));

        // Long doubles print exactly too, with exponents of four digits.
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%.3Le", std::numeric_limits<long double>::denorm_min());
        EXPECT_EQ(std::string(expected), fmt("%.3Le", std::numeric_limits<long double>::denorm_min()));
        // 4933 integer digits, the point and six decimals. This does not fit the buffer in fmt, so
        // the length alone is checked. The digit count assumes a long double with a 15-bit
        // exponent.
        EXPECT_EQ(4933 + 7, fmt_length("%Lf", std::numeric_limits<long double>::max()));
    }

    TEST_CASE(ScientificNotation)
    {
        EXPECT_EQ("1.234568e+04", fmt("%e", 12345.678));
        EXPECT_EQ("1.234568E+04", fmt("%E", 12345.678));
        EXPECT_EQ("1.000000e+20", fmt("%e", 1e20));
        EXPECT_EQ("1.0e-07", fmt("%.1e", 1e-7));
        EXPECT_EQ("0.000000e+00", fmt("%e", 0.0));
        // Rounding 9.999 to two decimals gives 10.00, which must be renormalized to 1.00 with the
        // exponent raised by one.
        EXPECT_EQ("1.00e+01", fmt("%.2e", 9.999));
        EXPECT_EQ("-2.5e-03", fmt("%.1e", -0.0025));
    }

    TEST_CASE(GeneralNotation)
    {
        EXPECT_EQ("0.1", fmt("%g", 0.1));
        EXPECT_EQ("1", fmt("%g", 1.0));
        EXPECT_EQ("100000", fmt("%g", 100000.0));
        // The default precision is 6, so an exponent of 6 switches to scientific notation while
        // 100000, with an exponent of 5, stays fixed. At the small end, -4 is still fixed and -5
        // is not.
        EXPECT_EQ("1e+06", fmt("%g", 1000000.0));
        EXPECT_EQ("1e-05", fmt("%g", 0.00001));
        EXPECT_EQ("0.0001", fmt("%g", 0.0001));
        EXPECT_EQ("1.5", fmt("%g", 1.5));
        EXPECT_EQ("1.50000", fmt("%#g", 1.5));
        EXPECT_EQ("3.14159", fmt("%g", 3.14159265));
        EXPECT_EQ("1E+10", fmt("%G", 1e10));
        EXPECT_EQ("0", fmt("%g", 0.0));
        // One digit turns 9.99 into 10, whose exponent 1 is no longer below the precision 1, hence
        // scientific notation.
        EXPECT_EQ("1e+01", fmt("%.1g", 9.99));
    }

    TEST_CASE(InfinitiesAndNaNs)
    {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();

        EXPECT_EQ("inf", fmt("%f", inf));
        EXPECT_EQ("-inf", fmt("%e", -inf));
        EXPECT_EQ("+INF", fmt("%+F", inf));
        EXPECT_EQ("nan", fmt("%g", nan));
        // The sign of a NaN is dropped, unlike that of an infinity.
        EXPECT_EQ("nan", fmt("%f", -nan));
        EXPECT_EQ("NAN", fmt("%E", nan));
        // The 0 flag is ignored for infinities, which are padded with spaces.
        EXPECT_EQ("  inf", fmt("%05f", inf));
    }

    TEST_CASE(CharactersAndStrings)
    {
        EXPECT_EQ("x", fmt("%c", 'x'));
        EXPECT_EQ("  x", fmt("%3c", 'x'));
        EXPECT_EQ("hello", fmt("%s", "hello"));
        EXPECT_EQ("hello   |", fmt("%-8s|", "hello"));
        EXPECT_EQ("   hello", fmt("%8s", "hello"));
        // A null string prints as a six-character placeholder, which the width of 5 neither pads
        // nor cuts.
        EXPECT_EQ("(null)", fmt("%5s", static_cast<const char*>(nullptr)));
        // The l modifier has no effect on %s: the argument is an ordinary narrow string.
        EXPECT_EQ("wide", fmt("%ls", "wide"));
    }

    TEST_CASE(Pointers)
    {
        EXPECT_EQ("   (nil)", fmt("%8p", static_cast<void*>(nullptr)));
        EXPECT_EQ("0xdeadbeef", fmt("%p", reinterpret_cast<void*>(std::uintptr_t(0xDEADBEEF))));
    }

    TEST_CASE(PercentCountAndUnknownConversions)
    {
        EXPECT_EQ("100%", fmt("%d%%", 100));

        int count = 0;
        // %n prints nothing and stores the number of characters produced so far; its length
        // modifier must match the type pointed to.
        EXPECT_EQ("abc", fmt("abc%n", &count));
        EXPECT_EQ(3, count);

        long long wide_count = 0;
        EXPECT_EQ("ab", fmt("ab%lln", &wide_count));
        EXPECT_EQ(2, wide_count);

        // An unknown conversion disappears along with its letter and takes no argument, so %d
        // still receives 42.
        EXPECT_EQ("ab42", fmt("a%yb%d", 42));
    }

    TEST_CASE(WidthOverflow_FailsWithOverflow)
    {
        // errno is cleared first, since a value left by an earlier call could otherwise pass for
        // the expected one.
        errno = 0;
        // The width itself is larger than the greatest int, 2147483647, so the call fails while
        // reading the format.
        EXPECT_EQ(-1, fmt_length("%99999999999d", 1));
        EXPECT_EQ(EOVERFLOW, errno);
    }

    TEST_CASE(OutputLongerThanIntRange_FailsWithRangeError)
    {
        char buffer[8];
        errno = 0;
        // The width fits in an int, but with the two letters before it the total is 2147483648,
        // one too many. The failure shows in the result, yet the buffer still holds the first
        // seven characters and a terminator.
        const int result = fmt_into(buffer, sizeof(buffer), "ab%2147483646d", 1);

        EXPECT_EQ(-1, result);
        EXPECT_EQ(ERANGE, errno);
        EXPECT_EQ(std::string("ab     "), std::string(buffer));
    }

    TEST_CASE(LongestOutput_ReturnsItsLength)
    {
        // One below the greatest int is still a valid length, and measuring needs no memory for
        // the text.
        EXPECT_EQ(2147483646, fmt_length("%2147483646d", 1));
    }

    TEST_CASE(PortableVasprintf_AllocatesFormattedText)
    {
        // A variadic function is needed to build the va_list, and C++ allows one inside a function
        // body only as a member of a local type.
        struct Local
        {
            static int vasprintf(char** result, const char* format, ...)
            {
                va_list args;
                va_start(args, format);
                const int length = portable_vasprintf(result, format, args);
                va_end(args);
                return length;
            }
        };

        char* text = nullptr;
        const int length = Local::vasprintf(&text, "%s-%03d", "frame", 7);

        ASSERT_TRUE(text != nullptr);
        // The length leaves out the terminator: six characters for the prefix and dash, and three
        // for 007.
        EXPECT_EQ(9, length);
        EXPECT_EQ(std::string("frame-007"), std::string(text));
        // The text belongs to the caller and is released with free, not delete.
        std::free(text);
    }
}
