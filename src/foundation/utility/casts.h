#pragma once

#include <cstring>
#include <type_traits>

namespace foundation
{

// The value of type Target whose bytes are those of the source value: no conversion,
// the bits are reinterpreted (between types of the same size).
template <typename Target, typename Source>
inline Target binary_cast(const Source& source)
{
    static_assert(sizeof(Target) == sizeof(Source), "binary_cast between types of different sizes");
    static_assert(std::is_trivially_copyable<Target>::value, "binary_cast to a type that is not trivially copyable");

    Target target;
    std::memcpy(&target, &source, sizeof(Target));
    return target;
}

}   // namespace foundation
