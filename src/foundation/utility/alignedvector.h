#pragma once

#include "foundation/utility/alignedallocator.h"

#include <vector>

namespace foundation
{

// A vector whose storage is aligned to the alignment of its allocator, set at run time.
template <typename T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;

}   // namespace foundation
