/*
 * Formats the Imath vector through a fresh string stream, so Imath's own operator and default
 * precision apply.
 */
#include "foundation/math/textforms.h"

#include <Imath/ImathVec.h>

#include <sstream>

namespace foundation {
namespace impl {

std::string ToString<Imath::Vec2<double>, false>::to_string(const Imath::Vec2<double>& v)
{
    std::ostringstream stream;
    stream << v;
    return stream.str();
}

}   // namespace impl
}   // namespace foundation
