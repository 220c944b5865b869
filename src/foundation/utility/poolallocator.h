/*
 * Hands out memory for single objects from pages cut into equal slots, and recycles the slots
 * through a linked list of free ones. A container's allocator caches a pointer to the singleton
 * pool for its item size and page length, and asks it for memory whenever one object is requested.
 * The pool's page, fill count and free list are shared by its users and change only under the
 * pool's spin lock. The element count given on release decides where memory returns to, so it must
 * match the one given on allocation.
 */
#pragma once

#include "foundation/utility/singleton.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <sched.h>
#include <time.h>

namespace foundation
{

//
// A standard-container allocator that serves single-object allocations from a
// process-wide pool of fixed-size slots and passes every other request to a
// fallback allocator. Pages are never freed, so node-based containers that create
// and destroy nodes at a high rate stay off the general heap in the steady state.
//

namespace impl
{

// A test-and-set lock with back-off, held only for a few instructions.
class PoolSpinLock
{
  public:
    void lock()
    {
        // The exchange returns the previous value: 0 means that this thread has just taken the
        // lock, 1 that another one holds it.
        for (std::uint32_t k = 0; m_flag.exchange(1) == 1; ++k)
            back_off(k);
    }

    void unlock()
    {
        // The release order makes the writes done under the lock visible to the next thread whose
        // exchange reads this 0.
        m_flag.store(0, std::memory_order_release);
    }

  private:
    std::atomic<std::uint8_t> m_flag { 0 };

    static void back_off(const std::uint32_t k)
    {
        // Waiting grows with the attempt number: 0 to 3 retry at once, 4 to 15 pause the
        // processor, 16 to 31 yield. From 32 on, odd attempts yield and even ones sleep for at
        // least 1000 nanoseconds, so a long wait does not keep a core busy.
        if (k < 4)
            return;

        if (k < 16)
        {
            __builtin_ia32_pause();
            return;
        }

        if (k < 32 || (k & 1) == 1)
        {
            sched_yield();
            return;
        }

        const timespec duration = { 0, 1000 };
        nanosleep(&duration, nullptr);
    }
};

// Keyed by size rather than type, so different types of equal size and page length draw from one
// pool.
template <std::size_t ItemSize, std::size_t ItemsPerPage>
class Pool
  : public Singleton<Pool<ItemSize, ItemsPerPage>>
{
  public:
    // A free slot holds the link to the next free slot.
    static constexpr std::size_t SlotSize = ItemSize > sizeof(void*) ? ItemSize : sizeof(void*);

    void* allocate()
    {
        Guard guard(m_lock);

        // The slot freed last is reused first; a page is touched further only when no free slot is
        // left.
        if (m_free_list != nullptr)
        {
            Slot* slot = m_free_list;
            m_free_list = slot->m_next;
            return slot;
        }

        // The old page can be forgotten here because all its slots have been handed out; they come
        // back through the free list. If new throws, m_used is still ItemsPerPage and the guard
        // releases the lock, so a later call can try again.
        if (m_used == ItemsPerPage)
        {
            m_page = new std::uint8_t[ItemsPerPage * SlotSize];
            m_used = 0;
        }

        return m_page + SlotSize * m_used++;
    }

    void deallocate(void* p)
    {
        Guard guard(m_lock);

        Slot* slot = static_cast<Slot*>(p);
        slot->m_next = m_free_list;
        m_free_list = slot;
    }

  private:
    friend class Singleton<Pool>;

    // Laid over the memory of a freed item, so the list needs no storage of its own and overwrites
    // the item's first bytes.
    struct Slot
    {
        Slot* m_next;
    };

    struct Guard
    {
        PoolSpinLock& m_lock;
        explicit Guard(PoolSpinLock& lock) : m_lock(lock) { m_lock.lock(); }
        ~Guard() { m_lock.unlock(); }
    };

    PoolSpinLock    m_lock;
    std::uint8_t*   m_page = nullptr;
    // Starting at a full count with no page makes the first allocation fetch one.
    std::uint64_t   m_used = ItemsPerPage;
    Slot*           m_free_list = nullptr;

    Pool() = default;
};

}   // namespace impl

template <
    typename T,
    std::size_t ItemsPerPage = 64,
    typename FallBackAllocator = std::allocator<T>
>
class PoolAllocator
{
  public:
    typedef T                   value_type;
    typedef value_type*         pointer;
    typedef const value_type*   const_pointer;
    typedef value_type&         reference;
    typedef const value_type&   const_reference;
    typedef std::size_t         size_type;
    typedef std::ptrdiff_t      difference_type;

    typedef impl::Pool<sizeof(T), ItemsPerPage> PoolType;

    template <typename U>
    struct rebind
    {
        typedef PoolAllocator<
            U,
            ItemsPerPage,
            typename std::allocator_traits<FallBackAllocator>::template rebind_alloc<U>
        > other;
    };

    explicit PoolAllocator(const FallBackAllocator& fallback = FallBackAllocator())
      : m_pool(&PoolType::instance())
      , m_fallback(fallback)
    {
    }

    // Takes the pool for its own item size instead of the one in rhs, which serves sizeof(U). Not
    // explicit, so a container can convert the allocator it is given to its node type.
    template <typename U, typename F>
    PoolAllocator(const PoolAllocator<U, ItemsPerPage, F>& rhs)
      : m_pool(&PoolType::instance())
      , m_fallback(rhs.get_fallback_allocator())
    {
    }

    const FallBackAllocator& get_fallback_allocator() const
    {
        return m_fallback;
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

    pointer allocate(const size_type n, const void* hint = nullptr)
    {
        // Returns raw memory; the object is built separately. A count of 0 goes to the fallback
        // like any count above 1, and the hint is ignored.
        if (n == 1)
            return static_cast<pointer>(m_pool->allocate());

        return std::allocator_traits<FallBackAllocator>::allocate(m_fallback, n);
    }

    void deallocate(pointer p, const size_type n)
    {
        if (p != nullptr && n == 1)
            m_pool->deallocate(p);
        else std::allocator_traits<FallBackAllocator>::deallocate(m_fallback, p, n);
    }

  private:
    PoolType*           m_pool;
    FallBackAllocator   m_fallback;
};

// Allocators of void only rebind.
template <std::size_t ItemsPerPage, typename FallBackAllocator>
class PoolAllocator<void, ItemsPerPage, FallBackAllocator>
{
  public:
    typedef void                value_type;
    typedef void*               pointer;
    typedef const void*         const_pointer;

    template <typename U>
    struct rebind
    {
        typedef PoolAllocator<
            U,
            ItemsPerPage,
            typename std::allocator_traits<FallBackAllocator>::template rebind_alloc<U>
        > other;
    };

    explicit PoolAllocator(const FallBackAllocator& fallback = FallBackAllocator())
      : m_fallback(fallback)
    {
    }

    // Lets the converting constructor of PoolAllocator build a typed allocator from this one.
    const FallBackAllocator& get_fallback_allocator() const
    {
        return m_fallback;
    }

  private:
    FallBackAllocator   m_fallback;
};

// Allocators of the same instantiation share one pool and may free each other's items.
template <typename T, std::size_t N, typename F, typename U, std::size_t M, typename G>
inline bool operator==(const PoolAllocator<T, N, F>&, const PoolAllocator<U, M, G>&)
{
    // The types alone decide; the fallback objects are not compared.
    return std::is_same<PoolAllocator<T, N, F>, PoolAllocator<U, M, G>>::value;
}

template <typename T, std::size_t N, typename F, typename U, std::size_t M, typename G>
inline bool operator!=(const PoolAllocator<T, N, F>& lhs, const PoolAllocator<U, M, G>& rhs)
{
    return !(lhs == rhs);
}

}   // namespace foundation
