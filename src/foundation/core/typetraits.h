#pragma once

#include <type_traits>

namespace foundation
{

// True when D is B or derives from B, directly or not.
template <typename B, typename D>
struct IsBase
{
    static constexpr bool value =
        std::is_same<B, D>::value || std::is_base_of<B, D>::value;
};

template <typename B, typename D>
struct IsNotBase
{
    static constexpr bool value = !IsBase<B, D>::value;
};

}   // namespace foundation
