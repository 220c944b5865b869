#include "foundation/platform/snprintf.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

//
// The system's own printf-style formatter. It follows the snprintf contract of C99
// (truncation, terminating zero, length of the complete output) with these
// differences, so that texts are the same on every platform:
//
//   - "a" and "A" print like "f" and "F";
//   - floating-point values print their exact decimal digits, at most 19 fraction
//     digits, halves rounded up;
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

    // Long doubles hold every double; their sizes bound those of the exact conversion.
    using FloatLimits = std::numeric_limits<long double>;
    static_assert(FloatLimits::radix == 2 && FloatLimits::digits <= 64, "mantissas must fit into 64 bits");

    // Bits of the largest integer part, and of the fraction of the smallest denormal.
    const int MaxIntegerBits = FloatLimits::max_exponent;
    const int MaxFractionBits = FloatLimits::digits - FloatLimits::min_exponent;

    // 32-bit limbs of either, with room for a 64-bit mantissa shifted into them.
    const int MaxLimbs = (MaxIntegerBits > MaxFractionBits ? MaxIntegerBits : MaxFractionBits) / 32 + 3;

    // Every digit of the largest integer part, in groups of nine, and the fraction digits
    // that are kept with the one that rounds them.
    const int MaxDecimalDigits = (FloatLimits::max_exponent10 + 9) / 9 * 9 + MaxFractionDigits + 2;

    const int NoLimit = INT_MAX;

    // Writes value << shift into the limbs, least significant first.
    void place_bits(std::uint32_t* limbs, const std::uint64_t value, const int shift)
    {
        const int offset = shift / 32;
        const int bits = shift % 32;
        const std::uint64_t low = value << bits;
        limbs[offset] = static_cast<std::uint32_t>(low);
        limbs[offset + 1] = static_cast<std::uint32_t>(low >> 32);
        limbs[offset + 2] = bits == 0 ? 0 : static_cast<std::uint32_t>(value >> (64 - bits));
    }

    // The exact decimal digits of a finite non-negative value: value = 0.d1 d2 d3 ... x 10^point
    // with d1 not zero, and no digits for zero; digits past the last one held are zeros.
    // A binary value has a finite decimal expansion: its integer part is an integer of at
    // most MaxIntegerBits bits and its fraction one of at most MaxFractionBits bits over a
    // power of two, both written in decimal through integers of 32-bit limbs.
    class DecimalDigits
    {
      public:
        // Every digit of the integer part, then those of the fraction while fewer than
        // fraction_limit of them and fewer than significant_limit digits in all are held.
        void expand(const long double value, const int fraction_limit, const int significant_limit)
        {
            m_count = 0;
            m_point = 0;

            if (value == 0.0L)
                return;

            // value = mantissa x 2^exponent, the mantissa odd.
            int exponent;
            std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(value, &exponent), 64));
            exponent -= 64;
            while ((mantissa & 1) == 0)
            {
                mantissa >>= 1;
                ++exponent;
            }

            if (exponent >= 0)
            {
                expand_integer(mantissa, exponent);
                return;
            }

            const int fraction_bits = -exponent;
            if (fraction_bits < 64)
            {
                expand_integer(mantissa >> fraction_bits, 0);
                mantissa &= (std::uint64_t(1) << fraction_bits) - 1;
            }

            expand_fraction(mantissa, fraction_bits, fraction_limit, significant_limit);
        }

        // Keeps the first count digits, rounded to nearest with halves rounded up; a carry
        // out of the first digit moves the point.
        void round(const int count)
        {
            if (count < 0)
            {
                // Less than a tenth of the last unit kept.
                m_count = 0;
                return;
            }

            if (count >= m_count)
                return;

            const bool up = m_digits[count] >= '5';
            m_count = count;

            if (!up)
                return;

            int i = count - 1;
            while (i >= 0 && m_digits[i] == '9')
                m_digits[i--] = '0';

            if (i >= 0)
                ++m_digits[i];
            else
            {
                // 9.99 became 10.0, or half a unit became one.
                m_digits[0] = '1';
                m_count = count > 0 ? count : 1;
                ++m_point;
            }
        }

        bool is_zero() const
        {
            return m_count == 0;
        }

        int point() const
        {
            return m_point;
        }

        // The digit of that index, '0' outside the digits held.
        char digit(const int i) const
        {
            return i >= 0 && i < m_count ? m_digits[i] : '0';
        }

      private:
        char    m_digits[MaxDecimalDigits];
        int     m_count;
        int     m_point;

        // The digits of mantissa x 2^shift, nine at a time as remainders of divisions by
        // 10^9, written from the end of the buffer and moved to its start.
        void expand_integer(const std::uint64_t mantissa, const int shift)
        {
            if (mantissa == 0)
                return;

            std::uint32_t limbs[MaxLimbs] = {};
            place_bits(limbs, mantissa, shift);
            int used = shift / 32 + 3;

            int begin = MaxDecimalDigits;
            while (true)
            {
                while (used > 0 && limbs[used - 1] == 0)
                    --used;

                if (used == 0)
                    break;

                std::uint64_t remainder = 0;
                for (int i = used - 1; i >= 0; --i)
                {
                    const std::uint64_t current = (remainder << 32) | limbs[i];
                    limbs[i] = static_cast<std::uint32_t>(current / 1000000000);
                    remainder = current % 1000000000;
                }

                for (int i = 0; i < 9; ++i)
                {
                    m_digits[--begin] = static_cast<char>('0' + remainder % 10);
                    remainder /= 10;
                }
            }

            while (m_digits[begin] == '0')
                ++begin;

            m_count = MaxDecimalDigits - begin;
            m_point = m_count;
            std::memmove(m_digits, m_digits + begin, static_cast<std::size_t>(m_count));
        }

        // The digits of fraction / 2^bits: aligned to the top of its limbs, the fraction is
        // multiplied by 10 once per digit, and what carries out of the top is the digit.
        void expand_fraction(
            const std::uint64_t fraction,
            const int           bits,
            const int           fraction_limit,
            const int           significant_limit)
        {
            const int limb_count = (bits + 31) / 32;

            std::uint32_t limbs[MaxLimbs] = {};
            place_bits(limbs, fraction, limb_count * 32 - bits);

            // The limbs below low are zero, those from used on too (until the product grows into them).
            int low = 0;
            int used = limb_count < 3 ? limb_count : 3;

            for (int position = 0; position < fraction_limit && m_count < significant_limit; ++position)
            {
                while (low < used && limbs[low] == 0)
                    ++low;

                // The expansion ended.
                if (low == used)
                    break;

                std::uint32_t carry = 0;
                for (int i = low; i < used; ++i)
                {
                    const std::uint64_t product = std::uint64_t(limbs[i]) * 10 + carry;
                    limbs[i] = static_cast<std::uint32_t>(product);
                    carry = static_cast<std::uint32_t>(product >> 32);
                }

                if (used < limb_count)
                {
                    if (carry != 0)
                        limbs[used++] = carry;
                    carry = 0;
                }

                if (m_count > 0 || carry != 0)
                    m_digits[m_count++] = static_cast<char>('0' + carry);
                else --m_point;
            }
        }
    };

    // Floating-point values, in their exact decimal digits.
    void fmtflt(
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
            return;
        }

        const bool negative = std::signbit(value);
        if (negative)
            value = -value;

        if (precision < 0)
            precision = 6;

        bool scientific = conversion == 'e' || conversion == 'E';
        bool strip_zeros = false;

        DecimalDigits digits;

        if (conversion == 'g' || conversion == 'G')
        {
            // Style e when the exponent of the e conversion would be below -4 or
            // at least the precision, style f otherwise.
            const int p = precision == 0 ? 1 : precision;
            const int probe = p - 1 < MaxFractionDigits ? p - 1 : MaxFractionDigits;
            digits.expand(value, NoLimit, probe + 2);
            digits.round(probe + 1);
            const int x = digits.is_zero() ? 0 : digits.point() - 1;
            scientific = !(p > x && x >= -4);
            precision = scientific ? p - 1 : p - 1 - x;
            strip_zeros = !(flags & FlagAlt);
        }

        if (precision > MaxFractionDigits)
            precision = MaxFractionDigits;

        if (scientific)
        {
            digits.expand(value, NoLimit, precision + 2);
            digits.round(precision + 1);
        }
        else
        {
            digits.expand(value, precision + 1, NoLimit);
            digits.round(digits.point() + precision);
        }

        // Style f: the digits before the point, "0" below 1; style e: one digit.
        const int point = digits.point();
        const int integer_length = scientific || point <= 0 ? 1 : point;
        const int first_fraction_digit = scientific ? 1 : point;
        const bool grouped = (flags & FlagQuote) && !scientific;
        const int separator_count = grouped ? (integer_length - 1) / 3 : 0;

        int fraction_length = precision;
        if (strip_zeros)
        {
            while (fraction_length > 0 && digits.digit(first_fraction_digit + fraction_length - 1) == '0')
                --fraction_length;
        }

        const bool decimal_point = fraction_length > 0 || (flags & FlagAlt);

        // "e+04", "e-308": the letter, a sign and at least two digits.
        char exponent[8];
        int exponent_length = 0;
        if (scientific)
        {
            const int e = digits.is_zero() ? 0 : point - 1;
            exponent[exponent_length++] = (flags & FlagUpper) ? 'E' : 'e';
            exponent[exponent_length++] = e < 0 ? '-' : '+';

            char reversed[6];
            int count = 0;
            for (int magnitude = e < 0 ? -e : e; magnitude != 0 || count < 2; magnitude /= 10)
                reversed[count++] = static_cast<char>('0' + magnitude % 10);
            while (count > 0)
                exponent[exponent_length++] = reversed[--count];
        }

        const char sign = get_sign(negative, flags);
        const int length =
            (sign != '\0' ? 1 : 0) + integer_length + separator_count +
            (decimal_point ? 1 : 0) + fraction_length + exponent_length;
        const int padding = width > length ? width - length : 0;
        const bool zero_padded = (flags & FlagZero) && !(flags & FlagMinus);

        if (!(flags & FlagMinus) && !zero_padded)
            out.pad(' ', padding);

        if (sign != '\0')
            out.put(sign);

        if (zero_padded)
            out.pad('0', padding);

        for (int i = 0; i < integer_length; ++i)
        {
            if (grouped && i > 0 && (integer_length - i) % 3 == 0)
                out.put(',');
            out.put(scientific || point > 0 ? digits.digit(i) : '0');
        }

        if (decimal_point)
            out.put('.');

        for (int i = 0; i < fraction_length; ++i)
            out.put(digits.digit(first_fraction_digit + i));

        out.put(exponent, static_cast<std::size_t>(exponent_length));

        if (flags & FlagMinus)
            out.pad(' ', padding);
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
                fmtflt(out, value, width, precision, flags, style);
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
