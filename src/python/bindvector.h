#pragma once

// Component arithmetic of the vector classes, with the wrap-around that the integer
// classes promise (plain signed arithmetic would overflow).

#include <cstddef>
#include <type_traits>

namespace bindvector
{
    template <typename T>
    using Unsigned = typename std::conditional<
        std::is_integral<T>::value, std::make_unsigned<T>, std::common_type<T>>::type::type;

    template <typename T>
    T wrap_add(const T a, const T b)
    {
        return static_cast<T>(static_cast<Unsigned<T>>(a) + static_cast<Unsigned<T>>(b));
    }

    template <typename T>
    T wrap_sub(const T a, const T b)
    {
        return static_cast<T>(static_cast<Unsigned<T>>(a) - static_cast<Unsigned<T>>(b));
    }

    template <typename T>
    T wrap_mul(const T a, const T b)
    {
        return static_cast<T>(static_cast<Unsigned<T>>(a) * static_cast<Unsigned<T>>(b));
    }
}
