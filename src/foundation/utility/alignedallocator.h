#pragma once

#include "foundation/utility/alignedmalloc.h"

#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace foundation
{

//
// A standard allocator of blocks aligned to a given number of bytes (a power of two).
// Every request, for one object or many, is a separate aligned block; a block that
// cannot be had throws std::bad_alloc. Copies and rebound copies keep the alignment.
//

template <typename T>
class AlignedAllocator
{
  public:
    typedef T                   value_type;
    typedef value_type*         pointer;
    typedef const value_type*   const_pointer;
    typedef value_type&         reference;
    typedef const value_type&   const_reference;
    typedef std::size_t         size_type;
    typedef std::ptrdiff_t      difference_type;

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

    pointer address(reference x) const { return &x; }
    const_pointer address(const_reference x) const { return &x; }

    size_type max_size() const
    {
        return std::numeric_limits<size_type>::max() / sizeof(T);
    }

    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    void destroy(U* p)
    {
        p->~U();
    }

    pointer allocate(const size_type n)
    {
        void* p = aligned_malloc(n * sizeof(T), m_alignment);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<pointer>(p);
    }

    // Null is ignored.
    void deallocate(pointer p, const size_type n)
    {
        aligned_free(p);
    }

  private:
    std::size_t m_alignment;
};

// Allocators of one element type with the same alignment free each other's blocks;
// allocators of different element types never compare equal.
template <typename T, typename U>
inline bool operator==(const AlignedAllocator<T>& lhs, const AlignedAllocator<U>& rhs)
{
    return std::is_same<T, U>::value && lhs.get_alignment() == rhs.get_alignment();
}

template <typename T, typename U>
inline bool operator!=(const AlignedAllocator<T>& lhs, const AlignedAllocator<U>& rhs)
{
    return !(lhs == rhs);
}

//
// An AlignedAllocator that default-initializes what it constructs without arguments:
// resize() leaves elements of trivial types unwritten, for arrays of which every element
// is written afterwards, on any thread.
//

template <typename T>
class UnwrittenAlignedAllocator
  : public AlignedAllocator<T>
{
  public:
    template <typename U>
    struct rebind
    {
        typedef UnwrittenAlignedAllocator<U> other;
    };

    using AlignedAllocator<T>::AlignedAllocator;

    template <typename U>
    UnwrittenAlignedAllocator(const UnwrittenAlignedAllocator<U>& rhs)
      : AlignedAllocator<T>(rhs.get_alignment())
    {
    }

    template <typename U>
    void construct(U* p)
    {
        ::new (static_cast<void*>(p)) U;
    }

    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

}   // namespace foundation
