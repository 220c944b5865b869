/*
 * Prints a vector of strings with write_sequence_quotes, so the elements a and b c give "a" "b c".
 */
#include "foundation/utility/tostringvector.h"

#include <sstream>

namespace foundation {
namespace impl {

std::string ToString<std::vector<std::string>, false>::to_string(const std::vector<std::string>& values)
{
    std::ostringstream stream;
    write_sequence_quotes(stream, values, values.size());
    return stream.str();
}

}   // namespace impl
}   // namespace foundation
