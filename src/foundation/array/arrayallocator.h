/*
 * Supplies std::vector with aligned, padded blocks and holds no state of its own.
 */
#pragma once

#include "foundation/utility/alignedmalloc.h"

#include <cstddef>
#include <new>

namespace foundation
{

// Storage of arrays: 16-byte aligned blocks whose sizes are multiples of 16 bytes.
template <typename T>
class ArrayAllocator
{
  public:
    using value_type = T;

    ArrayAllocator() = default;

    template <typename U>
    ArrayAllocator(const ArrayAllocator<U>&) {}

    T* allocate(const std::size_t n)
    {
        // Adding 15 and clearing the low four bits rounds up: five 4-byte elements take 20 bytes
        // and get 32.
        const std::size_t size = (n * sizeof(T) + 15) & ~std::size_t(15);

        void* p = aligned_malloc(size, 16);
        if (p == nullptr)
            throw std::bad_alloc();

        return static_cast<T*>(p);
    }

    void deallocate(T* p, const std::size_t)
    {
        // Blocks from aligned_malloc() must go back through aligned_free().
        aligned_free(p);
    }

    // Any instance can free another's blocks.
    template <typename U>
    bool operator==(const ArrayAllocator<U>&) const { return true; }

    template <typename U>
    bool operator!=(const ArrayAllocator<U>&) const { return false; }
};

}   // namespace foundation
