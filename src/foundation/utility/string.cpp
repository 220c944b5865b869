/*
 * Converts text to and from numbers, and trims, splits, compares and rewrites strings for
 * messages, file names and XML. The from_string() conversions go through a stream in the classic
 * locale and throw when the text does not fit, while fast_strtol_base10() and fast_strtod() scan
 * characters directly, report where they stopped and signal no error. The editing functions leave
 * their input alone and return a new string. duplicate_string() and free_string() form a pair for
 * text held in raw memory.
 */
#include "foundation/utility/string.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

namespace foundation
{

//
// Conversions from text.
//

namespace impl
{
    // Succeeds only if the extractor ran into the end of the text without failing, that is, with
    // eofbit and no other flag. For a plain int extraction, "12" passes, "12x" stops early and
    // leaves no flag, and an empty text sets failbit as well.
    bool extract_whole(const std::string& text, void (*extractor)(std::istream&, void*), void* value)
    {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        extractor(stream, value);
        return stream.rdstate() == std::ios::eofbit;
    }

    bool FromString<bool>::from_string(const std::string& text)
    {
        std::string word = text;
        // The cast to unsigned char is required, as std::tolower() is undefined for negative
        // values other than EOF. Blanks are not trimmed, so " true" is refused.
        std::transform(word.begin(), word.end(), word.begin(),
            [](const char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });

        if (word == "1" || word == "true" || word == "on" || word == "yes")
            return true;

        if (word == "0" || word == "false" || word == "off" || word == "no")
            return false;

        throw ExceptionStringConversionError();
    }

    // 8-bit integers are read as numbers, not as characters, and keep the low 8 bits.
    signed char FromString<signed char>::from_string(const std::string& text)
    {
        return static_cast<signed char>(extract<int>(text));
    }

    // Stream extraction of an unsigned type accepts a minus sign and wraps the value
    // ("-1" reads as the largest value); a negative text is no unsigned value. The 8-bit
    // types above keep their low-bits narrowing.
    template <typename T>
    T extract_unsigned(const std::string& text)
    {
        // Extraction skips leading blanks, so the sign is looked for at the first character that
        // is not blank: " -5" is refused too.
        const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
        if (first != std::string::npos && text[first] == '-')
            throw ExceptionStringConversionError();

        return extract<T>(text);
    }

    unsigned char FromString<unsigned char>::from_string(const std::string& text)
    {
        // Extracted without the sign test: "300" gives 300 - 256 = 44, and "-1" wraps and then
        // narrows to 255.
        return static_cast<unsigned char>(extract<unsigned int>(text));
    }

// Defines one from_string() per type. Unsigned types must name extract_unsigned, or a negative
// text would wrap to a large value.
#define FOUNDATION_DEFINE_FROMSTRING(T, EXTRACT)                        \
    T FromString<T>::from_string(const std::string& text)               \
    {                                                                   \
        return EXTRACT<T>(text);                                        \
    }

    FOUNDATION_DEFINE_FROMSTRING(short, extract)
    FOUNDATION_DEFINE_FROMSTRING(unsigned short, extract_unsigned)
    FOUNDATION_DEFINE_FROMSTRING(int, extract)
    FOUNDATION_DEFINE_FROMSTRING(unsigned int, extract_unsigned)
    FOUNDATION_DEFINE_FROMSTRING(long, extract)
    FOUNDATION_DEFINE_FROMSTRING(unsigned long, extract_unsigned)
    FOUNDATION_DEFINE_FROMSTRING(long long, extract)
    FOUNDATION_DEFINE_FROMSTRING(unsigned long long, extract_unsigned)
    FOUNDATION_DEFINE_FROMSTRING(float, extract)
    FOUNDATION_DEFINE_FROMSTRING(double, extract)

#undef FOUNDATION_DEFINE_FROMSTRING
}


//
// Substitution.
//

std::string replace(const std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search string would match at every position without advancing, and the loop below
    // would never end.
    if (search.empty())
        return text;

    std::string result;
    result.reserve(text.size());

    std::size_t position = 0;

    while (true)
    {
        const std::size_t match = text.find(search, position);

        if (match == std::string::npos)
        {
            result.append(text, position, std::string::npos);
            break;
        }

        result.append(text, position, match - position);
        result.append(replacement);
        // The search resumes in the original text after the match, so inserted text is never
        // searched again: replacing "aa" by "b" in "aaa" gives "ba".
        position = match + search.size();
    }

    return result;
}


//
// Human-readable numbers.
//

std::string pretty_uint(const std::uint64_t value)
{
    const std::string digits = to_string(value);

    // Build the groups from the last digit to the first, then reverse.
    std::string result;
    result.reserve(digits.size() + digits.size() / 3);

    std::size_t count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    {
        // Every group of three digits is followed by a comma only if another digit comes: 1234567
        // is built as "765,432,1" and reversed to "1,234,567".
        if (count > 0 && count % 3 == 0)
            result += ',';
        result += *it;
        ++count;
    }

    std::reverse(result.begin(), result.end());
    return result;
}

std::string pretty_scalar(const double value, const long precision)
{
    std::ostringstream stream;
    // The classic locale keeps the decimal point a '.' and adds no digit grouping, whatever the
    // global locale is.
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(static_cast<int>(precision)) << value;
    return stream.str();
}

// Counts below 1024 are printed exactly, larger ones in units of 1024: 1536 with precision 1 gives
// "1.5 KB". The unit is chosen before rounding, so 1048575 gives "1024.0 KB".
std::string pretty_size(const std::uint64_t bytes, const long precision)
{
    if (bytes <= 1)
        return pretty_uint(bytes) + " byte";

    if (bytes < 1024)
        return pretty_uint(bytes) + " bytes";

    struct Unit
    {
        std::uint64_t   m_limit;
        double          m_size;
        const char*     m_name;
    };

    // Ordered by rising limit, since the first unit whose limit exceeds the size is taken; sizes
    // beyond the last limit fall through to TB.
    static const Unit Units[] =
    {
        { std::uint64_t(1) << 20, 1024.0, " KB" },
        { std::uint64_t(1) << 30, 1024.0 * 1024.0, " MB" },
        { std::uint64_t(1) << 40, 1024.0 * 1024.0 * 1024.0, " GB" }
    };

    for (const Unit& unit : Units)
    {
        if (bytes < unit.m_limit)
            return pretty_scalar(static_cast<double>(bytes) / unit.m_size, precision) + unit.m_name;
    }

    return pretty_scalar(static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0 * 1024.0), precision) + " TB";
}

//
// Text utilities.
//

const char* Blanks = " \t\n\v\f\r";

std::size_t tokenize(
    const std::string&  text,
    const std::string&  delimiters,
    double              values[],
    const std::size_t   capacity)
{
    std::size_t count = 0;

    // The callback below stores a value before comparing the count with the capacity, so a
    // capacity of 0 must be turned away here.
    if (capacity == 0)
        return 0;

    impl::for_each_token(text, delimiters,
        [&](const std::string& token)
        {
            values[count++] = from_string<double>(token);
            return count < capacity;
        });

    return count;
}

std::string trim_left(const std::string& text, const std::string& characters)
{
    const std::size_t begin = text.find_first_not_of(characters);
    // A text made up only of the given characters has no begin, and substr() would throw on npos.
    return begin == std::string::npos ? std::string() : text.substr(begin);
}

std::string trim_right(const std::string& text, const std::string& characters)
{
    const std::size_t last = text.find_last_not_of(characters);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string trim_both(const std::string& text, const std::string& characters)
{
    const std::size_t begin = text.find_first_not_of(characters);
    if (begin == std::string::npos)
        return std::string();

    // Cannot be npos: the character found at begin is itself one to keep. For "  ab " begin is 2
    // and last is 3, so 2 characters remain.
    const std::size_t last = text.find_last_not_of(characters);
    return text.substr(begin, last - begin + 1);
}

// The prefix also follows a final newline: "a\n" with "> " becomes "> a\n> ". An empty text gives
// the prefix alone.
std::string prefix_all_lines(const std::string& text, const std::string& prefix)
{
    std::string result = prefix;

    for (const char c : text)
    {
        result += c;

        if (c == '\n')
            result += prefix;
    }

    return result;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix)
{
    // The size test must come first, or the subtraction would wrap and compare() would throw. An
    // empty suffix matches any text.
    return suffix.size() <= text.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

namespace
{
    // This and the two case helpers below compare plain ASCII ranges, so they do not depend on the
    // C locale and leave the bytes of multibyte characters unchanged.
    bool is_ascii_blank(const char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    char to_ascii_upper(const char c)
    {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }

    char to_ascii_lower(const char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

// Only blanks start a new word: "hELLO wORLD-x" becomes "Hello World-x". The blanks themselves are
// kept as they are.
std::string capitalize(const std::string& text)
{
    std::string result = text;
    bool word_start = true;

    for (char& c : result)
    {
        if (is_ascii_blank(c))
            word_start = true;
        else
        {
            c = word_start ? to_ascii_upper(c) : to_ascii_lower(c);
            word_start = false;
        }
    }

    return result;
}

std::string replace_special_xml_characters(const std::string& text)
{
    struct Entity
    {
        const char* m_character;
        const char* m_entity;
    };

    // The ampersand goes first so that the entities inserted next are not escaped again.
    static const Entity XMLEntities[] =
    {
        { "&", "&amp;" },
        { "\"", "&quot;" },
        { "'", "&apos;" },
        { "<", "&lt;" },
        { ">", "&gt;" }
    };

    std::string result = text;

    // One full pass per entity. Text that is already escaped is escaped once more, as its
    // ampersands are replaced too.
    for (const Entity& entity : XMLEntities)
        result = replace(result, entity.m_character, entity.m_entity);

    return result;
}

namespace
{
    // Length of the first run of "#", 0 without any.
    std::size_t get_first_hash_run_length(const std::string& pattern, std::size_t& begin)
    {
        begin = pattern.find('#');
        if (begin == std::string::npos)
            return 0;

        // A run that reaches the end of the pattern has no following character, hence the use of
        // the pattern's size.
        const std::size_t end = pattern.find_first_not_of('#', begin);
        return (end == std::string::npos ? pattern.size() : end) - begin;
    }
}

// The first run of "#" sets the width: "img.####.png" with 7 gives "img.0007.png". Values with
// more digits are not cut, so "##" with 123 gives "123". Since replace() substitutes every match,
// "##_##" with 5 gives "05_05".
std::string get_numbered_string(const std::string& pattern, const std::uint64_t value)
{
    std::size_t begin;
    const std::size_t length = get_first_hash_run_length(pattern, begin);

    if (length == 0)
        return pattern;

    return replace(pattern, std::string(length, '#'), pad_left(to_string(value), '0', length));
}

// Largest value that still fits the run's width: "####" gives 9999, and a pattern without "#"
// gives 0.
std::uint64_t get_numbered_string_max_value(const std::string& pattern)
{
    std::size_t begin;
    const std::size_t length = get_first_hash_run_length(pattern, begin);

    if (length == 0)
        return 0;

    // 20 or more digits are beyond 64 bits: every value fits.
    if (length >= 20)
        return ~std::uint64_t(0);

    // At most 19 multiplications remain, and 10 to the 19th still fits 64 unsigned bits.
    std::uint64_t max_value = 1;
    for (std::size_t i = 0; i < length; ++i)
        max_value *= 10;

    return max_value - 1;
}

// Separators go between elements, empty ones included: "a", "" and "b" joined by "," give "a,,b".
// No elements give an empty string.
std::string join(const std::vector<std::string>& texts, const std::string& separator)
{
    std::string result;

    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        if (i > 0)
            result += separator;
        result += texts[i];
    }

    return result;
}

// Like but_was_given(), returns a fragment that brings its own leading blank or comma and is empty
// for an empty argument, so a caller can append it to a message unconditionally.
std::string did_you_mean(const std::string& closest)
{
    return closest.empty() ? std::string() : " (did you mean \"" + closest + "\"?)";
}

std::string but_was_given(const std::string& given)
{
    return given.empty() ? std::string() : ", but \"" + given + "\" was given";
}

// Works byte by byte and keeps the length: "a b/c" becomes "a_b_c", and a two-byte UTF-8 character
// becomes "__". Different names can therefore end up equal.
std::string make_safe_filename(const std::string& name)
{
    std::string result = name;

    for (char& c : result)
    {
        const bool safe =
            (c >= 'a' && c <= 'z') ||
            (c >= 'A' && c <= 'Z') ||
            (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_';

        if (!safe)
            c = '_';
    }

    return result;
}

std::string pad_left(const std::string& text, const char fill, const std::size_t width)
{
    // Text that already has the width is returned whole; the test also keeps the subtraction from
    // wrapping.
    return text.size() < width ? std::string(width - text.size(), fill) + text : text;
}

// Returns -1, 0 or 1. Both arguments must be null-terminated and not null; characters are folded
// by std::toupper(), so the C locale decides which letters match.
int strcmp_nocase(const char* lhs, const char* rhs)
{
    while (true)
    {
        const int a = std::toupper(static_cast<unsigned char>(*lhs));
        const int b = std::toupper(static_cast<unsigned char>(*rhs));

        if (a != b)
        {
            // The end of a string (0) orders before any character.
            return a < b ? -1 : 1;
        }

        // Both characters are equal at this point, so a 0 means that both strings end together.
        if (a == 0)
            return 0;

        ++lhs;
        ++rhs;
    }
}

// Counts insertions, deletions, substitutions and swaps of two neighbouring characters, each
// costing 1: "form" and "from" are 1 apart. The comparison is case-sensitive, and time grows with
// the product of the two lengths.
std::size_t edit_distance(const std::string& lhs, const std::string& rhs)
{
    // Three rows of the distance table: the prefixes of lhs of length i - 2, i - 1 and i
    // against every prefix of rhs.
    const std::size_t n = rhs.size();
    std::vector<std::size_t> before(n + 1), previous(n + 1), current(n + 1);

    // Turning an empty text into the first j characters of rhs takes j insertions. If lhs is
    // empty, this row is already the result.
    for (std::size_t j = 0; j <= n; ++j)
        previous[j] = j;

    for (std::size_t i = 1; i <= lhs.size(); ++i)
    {
        current[0] = i;

        for (std::size_t j = 1; j <= n; ++j)
        {
            const std::size_t substitution = previous[j - 1] + (lhs[i - 1] == rhs[j - 1] ? 0 : 1);
            current[j] = std::min({ previous[j] + 1, current[j - 1] + 1, substitution });

            // Swapped neighbours continue from the distance two rows and two columns back, which
            // is why a third row is kept.
            if (i > 1 && j > 1 && lhs[i - 1] == rhs[j - 2] && lhs[i - 2] == rhs[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }

        // Rotates the rows without copying: the last two move back by one, and the oldest becomes
        // current, to be fully overwritten in the next round.
        before.swap(previous);
        previous.swap(current);
    }

    return previous[n];
}

std::size_t get_max_slip_distance(const std::string& text)
{
    // A quarter of the length, held between 1 and 3: a text of 3 characters allows 1, one of 8
    // allows 2, one of 20 allows 3.
    return std::min<std::size_t>(3, std::max<std::size_t>(1, text.size() / 4));
}

namespace
{
    bool is_decimal_digit(const char c)
    {
        return c >= '0' && c <= '9';
    }
}

// Skips no leading blanks and stops at the first character that is not a digit: "-42,7" gives -42
// with end at the comma. Without digits the result is 0. The text must be terminated by some
// non-digit, and end may be null.
std::int64_t fast_strtol_base10(const char* text, const char** end)
{
    const char* p = text;

    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;

    // Accumulated unsigned so that an overflow wraps instead of being undefined.
    std::uint64_t value = 0;
    while (is_decimal_digit(*p))
        value = value * 10 + static_cast<std::uint64_t>(*p++ - '0');

    if (end != nullptr)
        *end = p;

    // Negating while still unsigned lets the most negative 64-bit value through, whose magnitude
    // has no positive signed counterpart.
    return static_cast<std::int64_t>(negative ? std::uint64_t(0) - value : value);
}

namespace
{
    // Mantissas of at most this many digits go through the direct steps below: their
    // value and divisor stay far from overflow and within the stated error.
    constexpr std::ptrdiff_t MaxDirectMantissaDigits = 40;

    // Significant digits that a 64-bit integer holds exactly.
    constexpr int MaxExactDigits = 19;

    // Exponents past this leave any mantissa infinite or zero, however many digits it has
    // below a gigabyte of text.
    constexpr std::int64_t MaxLongExponent = 1000000000;

    // The mantissa's first significant digits, exact in 64 bits, scaled by the power of
    // ten in extended precision: for mantissas whose direct value or divisor would
    // overflow (hundreds of digits before or after the point).
    double long_mantissa_value(const char* p, const std::int64_t exponent)
    {
        std::uint64_t mantissa = 0;
        int significant_digits = 0;
        std::int64_t scale = exponent;

        for (; is_decimal_digit(*p); ++p)
        {
            const unsigned digit = static_cast<unsigned>(*p - '0');
            if (mantissa == 0 && digit == 0)
                continue;

            // Integer digits past the 19th are dropped, but each still raises the scale: a
            // mantissa of 25 significant digits before the point keeps 19 and adds 6 to the
            // exponent.
            if (significant_digits < MaxExactDigits)
            {
                mantissa = mantissa * 10 + digit;
                ++significant_digits;
            }
            else ++scale;
        }

        if (*p == '.')
        {
            // For "0.00123" the two zeros lower the scale by 2 and the three digits by 3, which
            // gives 123 times 10 to the -5.
            for (++p; is_decimal_digit(*p); ++p)
            {
                const unsigned digit = static_cast<unsigned>(*p - '0');

                // Leading zeros only move the point; digits past the exact ones are dropped.
                if (mantissa == 0 && digit == 0)
                    --scale;
                else if (significant_digits < MaxExactDigits)
                {
                    mantissa = mantissa * 10 + digit;
                    ++significant_digits;
                    --scale;
                }
            }
        }

        // Zero times an infinite power would be NaN.
        if (mantissa == 0)
            return 0.0;

        // Past the range of extended precision either way.
        scale = std::max<std::int64_t>(-6000, std::min<std::int64_t>(scale, 6000));

        return static_cast<double>(
            static_cast<long double>(mantissa) * std::pow(10.0L, static_cast<long double>(scale)));
    }
}

// Reads sign, digits, fraction and exponent in one pass, without skipping blanks or recognising
// names such as "inf". "1.25e2" becomes 125 / 100 = 1.25, then two multiplications by 10 give 125.
// It trades exact rounding for speed, so results may differ slightly from std::strtod().
double fast_strtod(const char* text, const char** end)
{
    const char* p = text;

    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;

    // Remembered so that a long mantissa can be read again from its first digit once the exponent
    // is known.
    const char* const mantissa_begin = p;
    std::ptrdiff_t mantissa_digits = 0;

    double value = 0.0;
    while (is_decimal_digit(*p))
    {
        value = value * 10.0 + static_cast<double>(*p++ - '0');
        ++mantissa_digits;
    }

    if (*p == '.')
    {
        ++p;

        // Fraction digits extend the same integer value and are scaled by a single division at the
        // end, which avoids a rounding error per digit.
        double divisor = 1.0;
        while (is_decimal_digit(*p))
        {
            value = value * 10.0 + static_cast<double>(*p++ - '0');
            divisor *= 10.0;
            ++mantissa_digits;
        }

        value /= divisor;
    }

    std::int64_t exponent = 0;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        const bool negative_exponent = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;

        while (is_decimal_digit(*p))
        {
            // Growth stops at the limit, so the exponent stays below 10 to the 10th and cannot
            // overflow; further digits are still consumed so that end lies after them.
            if (exponent < MaxLongExponent)
                exponent = exponent * 10 + (*p - '0');
            ++p;
        }

        exponent = std::min(exponent, MaxLongExponent);
        if (negative_exponent)
            exponent = -exponent;
    }

    // Replaces the value computed above, which may have overflowed for so many digits. The
    // exponent is passed along and applied there, so the stepping below is skipped.
    if (mantissa_digits > MaxDirectMantissaDigits)
        value = long_mantissa_value(mantissa_begin, exponent);
    else if (exponent != 0)
    {
        // Larger exponents change nothing: the value is already infinite or zero.
        const std::int64_t MaxExponent = 9999;
        std::int64_t steps = std::min(exponent < 0 ? -exponent : exponent, MaxExponent);

        // Repeated multiplications, by 0.1 rather than divisions by 10.
        const double big_step = exponent < 0 ? 1.0e-64 : 1.0e64;
        const double step = exponent < 0 ? 0.1 : 10.0;

        // Large steps first: an exponent of 130 takes two steps of 64 and two single ones. With
        // the cap of 9999, at most 156 large and 15 single steps are made.
        while (steps >= 64)
        {
            value *= big_step;
            steps -= 64;
        }

        while (steps-- > 0)
            value *= step;
    }

    if (end != nullptr)
        *end = p;

    return negative ? -value : value;
}

// The copy includes the terminating zero and belongs to the caller, who must release it with
// free_string(). The text must not be null.
char* duplicate_string(const char* text)
{
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

void free_string(const char* text)
{
    // Matches the new[] in duplicate_string(), so memory from malloc() must not come here. A null
    // pointer is accepted and does nothing.
    delete[] text;
}

}   // namespace foundation
