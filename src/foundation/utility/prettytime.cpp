/*
 * Formats a duration by rounding first and dividing afterwards. The fraction is turned into text
 * on its own, any carry goes into the whole seconds, and these are then split from weeks down to
 * seconds by repeated remainders.
 */
#include "foundation/utility/prettytime.h"

#include "foundation/utility/string.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

namespace
{
    struct Unit
    {
        std::uint64_t   m_seconds;
        const char*     m_word;
    };

    const Unit Units[] =
    {
        { 604800, "week" },
        { 86400, "day" },
        { 3600, "hour" },
        { 60, "minute" }
    };

    void append_count(std::string& text, const std::string& count, const char* word, const bool plural)
    {
        text += count;
        text += ' ';
        text += word;
        if (plural)
            text += 's';
    }
}

std::string pretty_time(const double seconds, const long precision)
{
    if (seconds < 1.0)
        return pretty_scalar(seconds * 1000.0, precision > 3 ? precision - 3 : 0) + " ms";

    std::uint64_t whole = static_cast<std::uint64_t>(seconds);

    // The fraction's text starts with "0", or with "1" when it rounds up to a whole second.
    std::string fraction = pretty_scalar(seconds - static_cast<double>(whole), precision);
    if (!fraction.empty() && fraction[0] == '1')
    {
        // Carrying before the split lets it reach larger units: 59.96 at precision 1 becomes 60
        // and prints "1 minute 0.0 second".
        ++whole;
        fraction = pretty_scalar(0.0, precision);
    }
    // Drops the digit before the decimal point, leaving text such as ".5" to follow the whole
    // seconds.
    fraction.erase(0, 1);

    std::string text;
    std::uint64_t remainder = whole;

    for (std::size_t i = 0; i < sizeof(Units) / sizeof(Units[0]); ++i)
    {
        const Unit& unit = Units[i];

        // Compares the full duration, not the remainder: 3600 skips weeks and days but still
        // writes "0 minute" after "1 hour".
        if (whole < unit.m_seconds)
            continue;

        const std::uint64_t count = remainder / unit.m_seconds;
        remainder %= unit.m_seconds;

        append_count(
            text,
            i == 0 ? pretty_uint(count) : to_string(count),
            unit.m_word,
            count > 1);

        text += ' ';
    }

    append_count(text, to_string(remainder) + fraction, "second", remainder > 1);

    return text;
}

}   // namespace foundation
