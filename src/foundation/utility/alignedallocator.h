#pragma once

#include "foundation/utility/alignedmalloc.h"

#include <cstddef>
#include <new>

namespace foundation
{

// A standard allocator of blocks aligned to a given number of bytes (a power of two).
template <typename T>
class AlignedAllocator
{
  public:
    typedef T value_type;

    template <typename U>
    struct rebind
    {
        typedef AlignedAllocator<U> other;
    };

    explicit AlignedAllocator(const std::size_t alignment = 16)
      : m_alignment(alignment)
    {
    }

    template <typename U>
    AlignedAllocator(const AlignedAllocator<U>& rhs)
      : m_alignment(rhs.get_alignment())
    {
    }

    std::size_t get_alignment() const
    {
        return m_alignment;
    }

    T* allocate(const std::size_t n)
    {
        void* p = aligned_malloc(n * sizeof(T), m_alignment);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, const std::size_t n)
    {
        aligned_free(p);
    }

  private:
    std::size_t m_alignment;
};

template <typename T, typename U>
inline bool operator==(const AlignedAllocator<T>& lhs, const AlignedAllocator<U>& rhs)
{
    return lhs.get_alignment() == rhs.get_alignment();
}

template <typename T, typename U>
inline bool operator!=(const AlignedAllocator<T>& lhs, const AlignedAllocator<U>& rhs)
{
    return !(lhs == rhs);
}

}   // namespace foundation
