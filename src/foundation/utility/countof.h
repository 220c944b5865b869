#pragma once

#include <cstddef>

namespace foundation
{

// Only its return type is used: countof() of a pointer does not compile.
template <typename T, std::size_t N>
char (&count_of_helper(T (&array)[N]))[N];

}   // namespace foundation

// The number of elements of a built-in array, as a constant expression.
#define countof(array) (sizeof(foundation::count_of_helper(array)))
