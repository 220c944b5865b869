/*
 * Prints a path through Boost.Filesystem's stream operator, which adds the quotes: the path a b
 * gives "a b", quotes included.
 */
#include "foundation/utility/tostringpath.h"

#include <boost/filesystem/path.hpp>

#include <locale>
#include <sstream>

namespace foundation {
namespace impl {

std::string ToString<boost::filesystem::path, false>::to_string(const boost::filesystem::path& path)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << path;
    return stream.str();
}

}   // namespace impl
}   // namespace foundation
