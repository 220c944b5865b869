#pragma once

#include "python/gillocks.h"

#include "renderer/modeling/entity/entity.h"
#include "renderer/modeling/entity/entitylifetimes.h"

#include "foundation/utility/autoreleaseptr.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

// Owned objects are destroyed with the interpreter lock released (destroying a project
// logs), so other Python threads run meanwhile. A reference waits until no owned object
// is being destroyed before it checks its anchor: an owner halfway destroyed still counts
// as alive. A thread never waits while it destroys, nor inside a Python log target, which
// holds the logger's lock that a destruction may need.
class OwnedDestructions
{
  public:
    // Keeps the calling thread from waiting while it lives.
    class NoWait
    {
      public:
        NoWait() { ++s_no_wait; }
        ~NoWait() { --s_no_wait; }

        NoWait(const NoWait&) = delete;
        NoWait& operator=(const NoWait&) = delete;
    };

    template <typename Destroy>
    static void run(const Destroy& destroy)
    {
        const NoWait no_wait;
        // Before the count: a destruction stopped at the exit would keep references waiting.
        stop_if_library_closed();
        ++s_running;
        without_gil(destroy);
        --s_running;
    }

    static void wait()
    {
        if (s_no_wait > 0)
            return;
        while (s_running.load() > 0)
            without_gil([] { std::this_thread::yield(); });
    }

  private:
    static inline std::atomic<int> s_running{0};
    static inline thread_local int s_no_wait = 0;
};

// The holder of every Python entity and container object. A handle is in one of three
// states: owning (the object is destroyed with the last copy of the handle), reference
// (the object belongs to the library; the handle keeps the entity whose life bounds it,
// its anchor, and refuses to reach the object once that entity is gone) or empty (its
// object was handed over). Copies share one state, so emptying one empties all; Python
// only ever holds one copy per object. Boost.Python reaches the object through
// get_pointer(): null for an empty handle (the binding layer's argument mismatch), a
// RuntimeError for a reference whose anchor is gone. A part (a tile of an image) is bounded
// like the handle it comes from; inside an owned object it has no anchor, and the binding
// keeps the owner's Python object alive as its custodian.
template <typename T>
class Handle
{
  public:
    typedef T element_type;

    Handle() = default;

    // Values of other types that the binding layer makes (constructors, copies of
    // results), owned: destroyed with delete. Entities are made by their factories.
    template <typename U = T, typename = std::enable_if_t<!std::is_base_of<renderer::Entity, U>::value>>
    explicit Handle(T* object)
      : Handle(object, &delete_object, nullptr)
    {
    }

    // Entities, owned: destroyed through release().
    static Handle owning(foundation::auto_release_ptr<T> object)
    {
        T* p = object.release();
        return p == nullptr ? Handle() : Handle(p, &release_object, nullptr);
    }

    // Containers made from Python, owned: destroyed with delete.
    static Handle owning(std::unique_ptr<T> object)
    {
        return Handle(object.release(), &delete_object, nullptr);
    }

    // A library object that lives while anchor lives; an entity is its own anchor.
    static Handle reference(T* object, const renderer::Entity* anchor)
    {
        return object == nullptr ? Handle() : Handle(object, nullptr, anchor);
    }

    static Handle reference(T* object)
    {
        return reference(object, object);
    }

    // resolve gives the element of that index in its anchor, or null when the anchor's
    // array no longer holds it.
    using Resolver = T* (*)(const renderer::Entity& anchor, const std::size_t index);

    static Handle element(const renderer::Entity& anchor, const std::size_t index, const Resolver resolve)
    {
        Handle handle(nullptr, nullptr, &anchor);
        handle.m_cell->m_resolve = resolve;
        handle.m_cell->m_index = index;
        return handle;
    }

    T* get() const
    {
        if (!m_cell || (m_cell->m_object == nullptr && m_cell->m_resolve == nullptr))
            return nullptr;
        if (m_cell->m_destroy == nullptr)
            OwnedDestructions::wait();
        if (m_cell->m_destroy == nullptr &&
            m_cell->m_anchor != nullptr &&
            !renderer::is_entity_alive(m_cell->m_anchor, m_cell->m_anchor_uid))
            throw std::runtime_error("The library object is gone: its container or owner was destroyed.");
        if (m_cell->m_resolve == nullptr)
            return m_cell->m_object;
        T* element = m_cell->m_resolve(*m_cell->m_anchor, m_cell->m_index);
        if (element == nullptr)
            throw std::runtime_error("The library object is gone: its owner no longer holds it.");
        return element;
    }

    template <typename U>
    Handle<U> part(U* object) const
    {
        if (!m_cell || object == nullptr)
            return Handle<U>();
        Handle<U> result(object, nullptr, nullptr);
        if (!is_owning())
        {
            result.m_cell->m_anchor = m_cell->m_anchor;
            result.m_cell->m_anchor_uid = m_cell->m_anchor_uid;
        }
        return result;
    }

    // The entity whose life bounds the object, or null.
    const renderer::Entity* get_anchor() const
    {
        return m_cell ? m_cell->m_anchor : nullptr;
    }

    bool is_owning() const
    {
        return m_cell && m_cell->m_object != nullptr && m_cell->m_destroy != nullptr;
    }

    // Moves the owned object out; the handle is empty from then on.
    foundation::auto_release_ptr<T> take()
    {
        T* p = m_cell ? m_cell->m_object : nullptr;
        if (m_cell)
            m_cell->m_object = nullptr;
        return foundation::auto_release_ptr<T>(p);
    }

  private:
    template <typename> friend class Handle;

    struct Cell
    {
        T*                          m_object = nullptr;
        void                        (*m_destroy)(T*) = nullptr;
        const renderer::Entity*     m_anchor = nullptr;
        foundation::UniqueID        m_anchor_uid = 0;
        Resolver                    m_resolve = nullptr;
        std::size_t                 m_index = 0;

        ~Cell()
        {
            if (m_object != nullptr && m_destroy != nullptr)
                OwnedDestructions::run([this] { m_destroy(m_object); });
        }
    };

    std::shared_ptr<Cell> m_cell;

    Handle(T* object, void (*destroy)(T*), const renderer::Entity* anchor)
      : m_cell(std::make_shared<Cell>())
    {
        m_cell->m_object = object;
        m_cell->m_destroy = destroy;
        m_cell->m_anchor = anchor;
        m_cell->m_anchor_uid = anchor ? anchor->get_uid() : 0;
    }

    static void release_object(T* object) { object->release(); }
    static void delete_object(T* object) { delete object; }
};

// The resolver of element references to the array of Owner that Get reads and Count counts.
template <
    typename Owner,
    typename T,
    std::size_t (Owner::*Count)() const,
    const T& (Owner::*Get)(const std::size_t) const>
T* stored_element(const renderer::Entity& anchor, const std::size_t index)
{
    const Owner& owner = static_cast<const Owner&>(anchor);
    return index < (owner.*Count)() ? const_cast<T*>(&(owner.*Get)(index)) : nullptr;
}

template <
    typename Owner,
    typename T,
    std::size_t (Owner::*Count)() const,
    const T& (Owner::*Get)(const std::size_t) const>
Handle<T> element_reference(const Owner& owner, const std::size_t index)
{
    return Handle<T>::element(owner, index, &stored_element<Owner, T, Count, Get>);
}

template <typename T>
T* get_pointer(const Handle<T>& handle)
{
    return handle.get();
}

namespace boost { namespace python
{
    template <typename T> struct pointee;
    template <typename T> struct pointee<Handle<T>> { typedef T type; };
}}
