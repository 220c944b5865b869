#pragma once

#include "foundation/utility/tostring.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace foundation {
namespace impl {

// Writes the first count strings of the sequence, each in double quotes, separated by
// one blank; the strings are not escaped.
template <typename Sequence>
std::ostream& write_sequence_quotes(std::ostream& stream, const Sequence& sequence, const std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (i > 0)
            stream << ' ';
        stream << '"' << sequence[i] << '"';
    }

    return stream;
}

// Elements separated by one blank; an empty vector gives an empty text.
template <typename T>
struct ToString<std::vector<T>, false>
{
    static std::string to_string(const std::vector<T>& values)
    {
        return foundation::to_string(values.data(), values.size());
    }
};

// Elements in double quotes, separated by one blank.
template <>
struct ToString<std::vector<std::string>, false>
{
    static std::string to_string(const std::vector<std::string>& values);
};

}   // namespace impl
}   // namespace foundation
