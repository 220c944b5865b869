#include "foundation/platform/snprintf.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

//
// The system's own printf-style formatter. It follows the snprintf contract of C99
// (truncation, terminating zero, length of the complete output) with these
// differences, so that texts are the same on every platform:
//
//   - "a" and "A" print like "f" and "F";
//   - floating-point values go through 64-bit integers: the integer part must stay
//     below 2^64, at most 19 fraction digits are printed, halves round up;
//   - exponents always have two digits and stay within -99 to 99;
//   - null pointers print as "(nil)" (p) and "(null)" (s);
//   - the "'" flag groups digits with "," whatever the locale;
//   - c and s ignore the "l" modifier, and an unknown conversion prints nothing.
//

namespace foundation
{

namespace
{
    enum Flags : unsigned int
    {
        FlagMinus       = 1u << 0,      // left-justify
        FlagPlus        = 1u << 1,      // always print a sign
        FlagSpace       = 1u << 2,      // blank in place of a plus sign
        FlagAlt         = 1u << 3,      // '#': alternate form
        FlagZero        = 1u << 4,      // pad with zeros
        FlagQuote       = 1u << 5,      // group digits by three
        FlagUpper       = 1u << 6,      // upper-case digits, prefixes and letters
        FlagUnsigned    = 1u << 7       // unsigned conversion: never a sign
    };

    enum class Length
    {
        Default,
        Char,           // hh
        Short,          // h
        Long,           // l
        LongLong,       // ll
        LongDouble,     // L
        IntMax,         // j
        Size,           // z, I
        PtrDiff         // t
    };

    using SignedSize = std::make_signed<std::size_t>::type;
    using UnsignedPtrDiff = std::make_unsigned<std::ptrdiff_t>::type;

    // Formats at most 19 fraction digits.
    const int MaxFractionDigits = 19;

    // Integers are built in a buffer of at most this many digits and separators.
    const int MaxIntegerDigits = 43;

    const char* const LowerDigits = "0123456789abcdef";
    const char* const UpperDigits = "0123456789ABCDEF";

    void mymemcpy(char* dest, const char* src, std::size_t count)
    {
        while (count-- > 0)
            *dest++ = *src++;
    }

    // Destination of the output: characters past size - 1 are counted but not stored.
    class Output
    {
      public:
        Output(char* buffer, const std::size_t size)
          : m_buffer(buffer)
          , m_size(buffer != nullptr ? size : 0)
        {
        }

        void put(const char c)
        {
            if (m_length + 1 < m_size)
                m_buffer[m_length] = c;
            ++m_length;
        }

        void put(const char* text, const std::size_t count)
        {
            if (m_length + 1 < m_size)
            {
                const std::size_t room = m_size - 1 - m_length;
                mymemcpy(m_buffer + m_length, text, count < room ? count : room);
            }
            m_length += count;
        }

        void pad(const char c, const int count)
        {
            if (count <= 0)
                return;

            // Only what fits is written; the rest is only counted.
            std::size_t stored = 0;
            if (m_length + 1 < m_size)
            {
                const std::size_t room = m_size - 1 - m_length;
                stored = static_cast<std::size_t>(count) < room ? static_cast<std::size_t>(count) : room;
                for (std::size_t i = 0; i < stored; ++i)
                    m_buffer[m_length + i] = c;
            }

            m_length += static_cast<std::size_t>(count);
        }

        void terminate()
        {
            if (m_size > 0)
                m_buffer[m_length < m_size ? m_length : m_size - 1] = '\0';
        }

        std::size_t length() const
        {
            return m_length;
        }

      private:
        char*               m_buffer;
        const std::size_t   m_size;
        std::size_t         m_length = 0;
    };

    // Writes count characters of text, padded with blanks to the field width.
    void fmtstr(Output& out, const char* text, const std::size_t count, const int width, const unsigned int flags)
    {
        const int padding = width > static_cast<int>(count) ? width - static_cast<int>(count) : 0;

        if (!(flags & FlagMinus))
            out.pad(' ', padding);

        out.put(text, count);

        if (flags & FlagMinus)
            out.pad(' ', padding);
    }

    char get_sign(const bool negative, const unsigned int flags)
    {
        if (flags & FlagUnsigned)
            return '\0';
        if (negative)
            return '-';
        if (flags & FlagPlus)
            return '+';
        if (flags & FlagSpace)
            return ' ';
        return '\0';
    }

    // Writes the digits of value in reverse order into digits[]; returns their count.
    int convert_digits(
        std::uintmax_t      value,
        const unsigned int  base,
        const unsigned int  flags,
        char                digits[MaxIntegerDigits])
    {
        const char* table = (flags & FlagUpper) ? UpperDigits : LowerDigits;
        const bool grouped = (flags & FlagQuote) && base == 10;

        int count = 0;
        int group = 0;

        do
        {
            if (grouped && group == 3)
            {
                digits[count++] = ',';
                group = 0;
            }

            digits[count++] = table[value % base];
            value /= base;
            ++group;
        } while (value != 0 && count < MaxIntegerDigits);

        return count;
    }

    // Integers: the magnitude and whether the value is negative.
    void fmtint(
        Output&                 out,
        const std::uintmax_t    value,
        const bool              negative,
        const unsigned int      base,
        const int               width,
        int                     precision,
        const unsigned int      flags)
    {
        char digits[MaxIntegerDigits];
        int digit_count = 0;

        // A precision of zero prints no digit for zero.
        if (value != 0 || precision != 0)
            digit_count = convert_digits(value, base, flags, digits);

        const char sign = get_sign(negative, flags);

        const char* prefix = "";
        if ((flags & FlagAlt) && base == 16 && value != 0)
            prefix = (flags & FlagUpper) ? "0X" : "0x";

        // The alternate octal form starts with a zero.
        if ((flags & FlagAlt) && base == 8 && (digit_count == 0 || digits[digit_count - 1] != '0'))
        {
            if (precision <= digit_count)
                precision = digit_count + 1;
        }

        int zero_padding = precision > digit_count ? precision - digit_count : 0;
        const int prefix_length = static_cast<int>(std::strlen(prefix));
        const int sign_length = sign != '\0' ? 1 : 0;

        if ((flags & FlagZero) && !(flags & FlagMinus) && precision < 0)
        {
            const int room = width - sign_length - prefix_length - digit_count;
            if (room > zero_padding)
                zero_padding = room;
        }

        const int length = sign_length + prefix_length + zero_padding + digit_count;
        const int space_padding = width > length ? width - length : 0;

        if (!(flags & FlagMinus))
            out.pad(' ', space_padding);

        if (sign != '\0')
            out.put(sign);

        out.put(prefix, static_cast<std::size_t>(prefix_length));
        out.pad('0', zero_padding);

        while (digit_count > 0)
            out.put(digits[--digit_count]);

        if (flags & FlagMinus)
            out.pad(' ', space_padding);
    }

    // Nearest integer, halves rounded up; no addition that could round the value first.
    long double round_half_up(const long double value)
    {
        const long double floor = std::floor(value);
        return value - floor >= 0.5L ? floor + 1.0L : floor;
    }

    std::uint64_t pow10u(const int exponent)
    {
        std::uint64_t result = 1;
        for (int i = 0; i < exponent; ++i)
            result *= 10;
        return result;
    }

    // Splits a non-negative value into its integer part and its fraction scaled by
    // 10^precision, rounded to the nearest integer with halves rounded up; a carry out
    // of the fraction goes into the integer part. False when the integer part does not
    // fit into 64 bits.
    bool split_value(
        const long double   value,
        const int           precision,
        std::uint64_t&      integer_part,
        std::uint64_t&      fraction_part)
    {
        if (!(value < 18446744073709551616.0L))
            return false;

        integer_part = static_cast<std::uint64_t>(value);

        const std::uint64_t scale = pow10u(precision);
        const long double scaled = (value - static_cast<long double>(integer_part)) * static_cast<long double>(scale);
        fraction_part = static_cast<std::uint64_t>(round_half_up(scaled));

        if (fraction_part >= scale)
        {
            fraction_part -= scale;
            if (integer_part == UINT64_MAX)
                return false;
            ++integer_part;
        }

        return true;
    }

    // 10^exponent; exact while the result fits into the extended mantissa (up to 10^27).
    long double power_of_ten(const int exponent)
    {
        if (exponent < 0 || exponent > 27)
            return std::pow(10.0L, exponent);

        long double result = 1.0L;
        for (int i = 0; i < exponent; ++i)
            result *= 10.0L;
        return result;
    }

    // Decimal exponent that brings a positive value into [1, 10), within [-99, 99].
    int get_exponent(const long double value)
    {
        if (value == 0.0L)
            return 0;

        int exponent = static_cast<int>(std::floor(std::log10(value)));
        exponent = exponent < -99 ? -99 : exponent > 99 ? 99 : exponent;

        // Correct the rounding of the logarithm.
        const long double mantissa = value / power_of_ten(exponent);
        if (mantissa >= 10.0L && exponent < 99)
            ++exponent;
        else if (mantissa < 1.0L && exponent > -99)
            --exponent;

        return exponent;
    }

    struct FloatParts
    {
        std::uint64_t   m_integer_part;
        std::uint64_t   m_fraction_part;
        int             m_exponent;
    };

    // Scientific form: mantissa parts and exponent; a mantissa that rounds up to 10
    // becomes 1 with the next exponent.
    bool split_scientific(const long double value, const int precision, FloatParts& parts)
    {
        const long double Two64 = 18446744073709551616.0L;

        parts.m_exponent = get_exponent(value);

        // Scale the digits to keep into the integer part with a single rounding, so that
        // exact halves stay exact; fall back to scaling the mantissa when they do not fit.
        const int shift = precision - parts.m_exponent;
        const long double scaled =
            shift >= 0 ? value * power_of_ten(shift) : value / power_of_ten(-shift);
        const long double rounded = round_half_up(scaled);

        if (rounded < Two64)
        {
            const std::uint64_t digits = static_cast<std::uint64_t>(rounded);
            const std::uint64_t unit = pow10u(precision);
            parts.m_integer_part = digits / unit;
            parts.m_fraction_part = digits % unit;
        }
        else
        {
            const long double mantissa = value / power_of_ten(parts.m_exponent);
            if (!split_value(mantissa, precision, parts.m_integer_part, parts.m_fraction_part))
                return false;
        }

        if (parts.m_integer_part == 10 && parts.m_exponent < 99)
        {
            parts.m_integer_part = 1;
            ++parts.m_exponent;
        }

        return true;
    }

    // Floating-point values; false on overflow.
    bool fmtflt(
        Output&             out,
        long double         value,
        const int           width,
        int                 precision,
        unsigned int        flags,
        const char          conversion)
    {
        if (conversion == 'E' || conversion == 'F' || conversion == 'G' || conversion == 'A')
            flags |= FlagUpper;

        if (std::isnan(value) || std::isinf(value))
        {
            // NaN never gets a minus sign.
            const bool negative = std::isinf(value) && std::signbit(value);
            char text[5];
            int length = 0;
            const char sign = get_sign(negative, flags);
            if (sign != '\0')
                text[length++] = sign;
            const char* word = std::isnan(value)
                ? ((flags & FlagUpper) ? "NAN" : "nan")
                : ((flags & FlagUpper) ? "INF" : "inf");
            mymemcpy(text + length, word, 3);
            length += 3;
            fmtstr(out, text, static_cast<std::size_t>(length), width, flags);
            return true;
        }

        const bool negative = std::signbit(value);
        if (negative)
            value = -value;

        if (precision < 0)
            precision = 6;

        bool scientific = conversion == 'e' || conversion == 'E';
        bool strip_zeros = false;

        if (conversion == 'g' || conversion == 'G')
        {
            // Style e when the exponent of the e conversion would be below -4 or
            // at least the precision, style f otherwise.
            const int p = precision == 0 ? 1 : precision;
            FloatParts probe;
            if (!split_scientific(value, p - 1 < MaxFractionDigits ? p - 1 : MaxFractionDigits, probe))
                return false;
            const int x = probe.m_exponent;
            scientific = !(p > x && x >= -4);
            precision = scientific ? p - 1 : p - 1 - x;
            strip_zeros = !(flags & FlagAlt);
        }

        if (precision > MaxFractionDigits)
            precision = MaxFractionDigits;

        FloatParts parts;
        if (scientific)
        {
            if (!split_scientific(value, precision, parts))
                return false;
        }
        else
        {
            parts.m_exponent = 0;
            if (!split_value(value, precision, parts.m_integer_part, parts.m_fraction_part))
                return false;
        }

        // Fraction digits, most significant first.
        char fraction[MaxFractionDigits];
        std::uint64_t f = parts.m_fraction_part;
        for (int i = precision - 1; i >= 0; --i)
        {
            fraction[i] = static_cast<char>('0' + f % 10);
            f /= 10;
        }

        int fraction_length = precision;
        if (strip_zeros)
        {
            while (fraction_length > 0 && fraction[fraction_length - 1] == '0')
                --fraction_length;
        }

        char integer[MaxIntegerDigits];
        const int integer_length =
            convert_digits(parts.m_integer_part, 10, flags & (FlagQuote | FlagUpper), integer);

        const bool point = fraction_length > 0 || (flags & FlagAlt);

        // "e+04": the letter, a sign and exactly two digits.
        char exponent[4];
        int exponent_length = 0;
        if (scientific)
        {
            const int e = parts.m_exponent < 0 ? -parts.m_exponent : parts.m_exponent;
            exponent[0] = (flags & FlagUpper) ? 'E' : 'e';
            exponent[1] = parts.m_exponent < 0 ? '-' : '+';
            exponent[2] = static_cast<char>('0' + e / 10);
            exponent[3] = static_cast<char>('0' + e % 10);
            exponent_length = 4;
        }

        const char sign = get_sign(negative, flags);
        const int length =
            (sign != '\0' ? 1 : 0) + integer_length + (point ? 1 : 0) + fraction_length + exponent_length;
        const int padding = width > length ? width - length : 0;
        const bool zero_padded = (flags & FlagZero) && !(flags & FlagMinus);

        if (!(flags & FlagMinus) && !zero_padded)
            out.pad(' ', padding);

        if (sign != '\0')
            out.put(sign);

        if (zero_padded)
            out.pad('0', padding);

        for (int i = integer_length - 1; i >= 0; --i)
            out.put(integer[i]);

        if (point)
            out.put('.');

        out.put(fraction, static_cast<std::size_t>(fraction_length));
        out.put(exponent, static_cast<std::size_t>(exponent_length));

        if (flags & FlagMinus)
            out.pad(' ', padding);

        return true;
    }

    std::uintmax_t read_unsigned(va_list& args, const Length length)
    {
        switch (length)
        {
          case Length::Char:        return static_cast<unsigned char>(va_arg(args, unsigned int));
          case Length::Short:       return static_cast<unsigned short>(va_arg(args, unsigned int));
          case Length::Long:        return va_arg(args, unsigned long);
          case Length::LongLong:    return va_arg(args, unsigned long long);
          case Length::IntMax:      return va_arg(args, std::uintmax_t);
          case Length::Size:        return va_arg(args, std::size_t);
          case Length::PtrDiff:     return va_arg(args, UnsignedPtrDiff);
          default:                  return va_arg(args, unsigned int);
        }
    }

    std::intmax_t read_signed(va_list& args, const Length length)
    {
        switch (length)
        {
          case Length::Char:        return static_cast<signed char>(va_arg(args, int));
          case Length::Short:       return static_cast<short>(va_arg(args, int));
          case Length::Long:        return va_arg(args, long);
          case Length::LongLong:    return va_arg(args, long long);
          case Length::IntMax:      return va_arg(args, std::intmax_t);
          case Length::Size:        return va_arg(args, SignedSize);
          case Length::PtrDiff:     return va_arg(args, std::ptrdiff_t);
          default:                  return va_arg(args, int);
        }
    }

    void store_count(va_list& args, const Length length, const std::size_t count)
    {
        switch (length)
        {
          case Length::Char:        *va_arg(args, signed char*) = static_cast<signed char>(count); break;
          case Length::Short:       *va_arg(args, short*) = static_cast<short>(count); break;
          case Length::Long:        *va_arg(args, long*) = static_cast<long>(count); break;
          case Length::LongLong:    *va_arg(args, long long*) = static_cast<long long>(count); break;
          case Length::IntMax:      *va_arg(args, std::intmax_t*) = static_cast<std::intmax_t>(count); break;
          case Length::Size:        *va_arg(args, SignedSize*) = static_cast<SignedSize>(count); break;
          case Length::PtrDiff:     *va_arg(args, std::ptrdiff_t*) = static_cast<std::ptrdiff_t>(count); break;
          default:                  *va_arg(args, int*) = static_cast<int>(count); break;
        }
    }

    // Accumulates one decimal digit into a width or a precision; false on overflow.
    bool accumulate_digit(int& value, const char c)
    {
        const int digit = c - '0';
        if (value > (INT_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
        return true;
    }

    bool is_digit(const char c)
    {
        return c >= '0' && c <= '9';
    }
}

int portable_vsnprintf(char* buffer, const std::size_t size, const char* format, va_list args)
{
    Output out(buffer, size);
    bool overflow = false;

    // The platform's va_list may be an array type; work on a copy we can pass by reference.
    va_list ap;
    va_copy(ap, args);

    const char* p = format;

    while (*p != '\0' && !overflow)
    {
        // Text state: copy everything up to the next directive.
        if (*p != '%')
        {
            const char* end = std::strchr(p, '%');
            if (end == nullptr)
                end = p + std::strlen(p);
            out.put(p, static_cast<std::size_t>(end - p));
            p = end;
            continue;
        }

        ++p;

        // Flags state.
        unsigned int flags = 0;
        for (;; ++p)
        {
            if (*p == '-')       flags |= FlagMinus;
            else if (*p == '+')  flags |= FlagPlus;
            else if (*p == ' ')  flags |= FlagSpace;
            else if (*p == '#')  flags |= FlagAlt;
            else if (*p == '0')  flags |= FlagZero;
            else if (*p == '\'') flags |= FlagQuote;
            else break;
        }

        // Width state.
        int width = 0;
        if (*p == '*')
        {
            width = va_arg(ap, int);
            if (width < 0)
            {
                flags |= FlagMinus;
                if (width == INT_MIN)
                    overflow = true;
                else width = -width;
            }
            ++p;
        }
        else
        {
            while (is_digit(*p) && !overflow)
                overflow = !accumulate_digit(width, *p++);
        }

        // Dot and precision states; a negative precision counts as absent.
        int precision = -1;
        if (*p == '.' && !overflow)
        {
            ++p;
            precision = 0;
            if (*p == '*')
            {
                precision = va_arg(ap, int);
                if (precision < 0)
                    precision = -1;
                ++p;
            }
            else
            {
                while (is_digit(*p) && !overflow)
                    overflow = !accumulate_digit(precision, *p++);
            }
        }

        if (overflow)
            break;

        // Length modifier state.
        Length length = Length::Default;
        switch (*p)
        {
          case 'h':
            ++p;
            length = Length::Short;
            if (*p == 'h')
            {
                ++p;
                length = Length::Char;
            }
            break;

          case 'l':
            ++p;
            length = Length::Long;
            if (*p == 'l')
            {
                ++p;
                length = Length::LongLong;
            }
            break;

          case 'L': ++p; length = Length::LongDouble; break;
          case 'j': ++p; length = Length::IntMax; break;
          case 'z': ++p; length = Length::Size; break;
          case 'I': ++p; length = Length::Size; break;
          case 't': ++p; length = Length::PtrDiff; break;
        }

        // Conversion state.
        const char conversion = *p;
        if (conversion == '\0')
            break;
        ++p;

        switch (conversion)
        {
          case 'd':
          case 'i':
            {
                const std::intmax_t value = read_signed(ap, length);
                const bool negative = value < 0;
                const std::uintmax_t magnitude =
                    negative ? std::uintmax_t(0) - static_cast<std::uintmax_t>(value) : static_cast<std::uintmax_t>(value);
                fmtint(out, magnitude, negative, 10, width, precision, flags);
            }
            break;

          case 'o':
            fmtint(out, read_unsigned(ap, length), false, 8, width, precision, flags | FlagUnsigned);
            break;

          case 'u':
            fmtint(out, read_unsigned(ap, length), false, 10, width, precision, flags | FlagUnsigned);
            break;

          case 'x':
            fmtint(out, read_unsigned(ap, length), false, 16, width, precision, flags | FlagUnsigned);
            break;

          case 'X':
            fmtint(out, read_unsigned(ap, length), false, 16, width, precision, flags | FlagUnsigned | FlagUpper);
            break;

          case 'f':
          case 'F':
          case 'e':
          case 'E':
          case 'g':
          case 'G':
          case 'a':
          case 'A':
            {
                const long double value =
                    length == Length::LongDouble ? va_arg(ap, long double) : va_arg(ap, double);
                const char style = conversion == 'a' ? 'f' : conversion == 'A' ? 'F' : conversion;
                overflow = !fmtflt(out, value, width, precision, flags, style);
            }
            break;

          case 'c':
            {
                const char c = static_cast<char>(va_arg(ap, int));
                fmtstr(out, &c, 1, width, flags);
            }
            break;

          case 's':
            {
                const char* text = va_arg(ap, const char*);
                if (text == nullptr)
                    text = "(null)";
                std::size_t count = 0;
                while (text[count] != '\0' && (precision < 0 || count < static_cast<std::size_t>(precision)))
                    ++count;
                fmtstr(out, text, count, width, flags);
            }
            break;

          case 'p':
            {
                const void* pointer = va_arg(ap, const void*);
                if (pointer == nullptr)
                    fmtstr(out, "(nil)", 5, width, flags);
                else
                {
                    fmtint(
                        out,
                        static_cast<std::uintmax_t>(reinterpret_cast<std::uintptr_t>(pointer)),
                        false,
                        16,
                        width,
                        precision,
                        (flags & ~FlagUpper) | FlagAlt | FlagUnsigned);
                }
            }
            break;

          case 'n':
            store_count(ap, length, out.length());
            break;

          case '%':
            out.put('%');
            break;

          default:
            // Unknown conversions print nothing and consume no argument.
            break;
        }
    }

    va_end(ap);

    out.terminate();

    if (overflow)
    {
        errno = EOVERFLOW;
        return -1;
    }

    if (out.length() > static_cast<std::size_t>(INT_MAX) - 1)
    {
        errno = ERANGE;
        return -1;
    }

    return static_cast<int>(out.length());
}

int portable_snprintf(char* buffer, const std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = portable_vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

int portable_vasprintf(char** result, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = portable_vsnprintf(nullptr, 0, format, copy);
    va_end(copy);

    if (length < 0)
        return -1;

    *result = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (*result == nullptr)
        return -1;

    return portable_vsnprintf(*result, static_cast<std::size_t>(length) + 1, format, args);
}

}   // namespace foundation
