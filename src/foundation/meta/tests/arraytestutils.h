#pragma once

#include "foundation/array/array.h"

namespace foundation {
namespace array_test {

// Clears the array, reserves room for the values, then pushes each one by address.
template <typename T>
void fill(Array& array, const T* begin, const T* end)
{
    array.clear();
    array.reserve(end - begin);
    for (const T* i = begin; i != end; ++i)
        array.push_back(i);
}

}   // namespace array_test
}   // namespace foundation
