#include "foundation/utility/string.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <locale>
#include <sstream>

namespace foundation
{

//
// Conversions from text.
//

namespace impl
{
    namespace
    {
        template <typename T>
        T extract(const std::string& text)
        {
            std::istringstream stream(text);
            stream.imbue(std::locale::classic());

            T value;
            stream >> value;

            if (stream.rdstate() != std::ios::eofbit)
                throw ExceptionStringConversionError();

            return value;
        }
    }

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

    unsigned char FromString<unsigned char>::from_string(const std::string& text)
    {
        return static_cast<unsigned char>(extract<unsigned int>(text));
    }

#define FOUNDATION_DEFINE_FROMSTRING(T)                                 \
    T FromString<T>::from_string(const std::string& text)               \
    {                                                                   \
        return extract<T>(text);                                        \
    }

    FOUNDATION_DEFINE_FROMSTRING(short)
    FOUNDATION_DEFINE_FROMSTRING(unsigned short)
    FOUNDATION_DEFINE_FROMSTRING(int)
    FOUNDATION_DEFINE_FROMSTRING(unsigned int)
    FOUNDATION_DEFINE_FROMSTRING(long)
    FOUNDATION_DEFINE_FROMSTRING(unsigned long)
    FOUNDATION_DEFINE_FROMSTRING(long long)
    FOUNDATION_DEFINE_FROMSTRING(unsigned long long)
    FOUNDATION_DEFINE_FROMSTRING(float)
    FOUNDATION_DEFINE_FROMSTRING(double)

#undef FOUNDATION_DEFINE_FROMSTRING
}


//
// Substitution.
//

std::string replace(const std::string& text, const std::string& search, const std::string& replacement)
{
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
    stream.imbue(std::locale::classic());
    stream << std::fixed << std::setprecision(static_cast<int>(precision)) << value;
    return stream.str();
}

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

}   // namespace foundation
