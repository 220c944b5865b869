#pragma once

#include "foundation/utility/tostring.h"

#include <string>

namespace boost { namespace filesystem { class path; } }

namespace foundation {
namespace impl {

// As Boost.Filesystem writes a path: in double quotes, with "&" escaping an embedded
// double quote or "&".
template <>
struct ToString<boost::filesystem::path, false>
{
    static std::string to_string(const boost::filesystem::path& path);
};

}   // namespace impl
}   // namespace foundation
