#pragma once

#include <cstddef>

namespace foundation
{

//
// Sole owner of an object created by the library (an IUnknown), destroyed through its
// release(). Constructing or assigning from another auto_release_ptr, also of a
// derived type, takes the object over and leaves the source empty.
//

template <typename T>
class auto_release_ptr
{
  public:
    auto_release_ptr()
      : m_ptr(nullptr)
    {
    }

    explicit auto_release_ptr(T* ptr)
      : m_ptr(ptr)
    {
    }

    auto_release_ptr(std::nullptr_t)
      : m_ptr(nullptr)
    {
    }

    auto_release_ptr(auto_release_ptr& rhs)
      : m_ptr(rhs.release())
    {
    }

    auto_release_ptr(auto_release_ptr&& rhs)
      : m_ptr(rhs.release())
    {
    }

    template <typename U>
    auto_release_ptr(auto_release_ptr<U>& rhs)
      : m_ptr(rhs.release())
    {
    }

    template <typename U>
    auto_release_ptr(auto_release_ptr<U>&& rhs)
      : m_ptr(rhs.release())
    {
    }

    ~auto_release_ptr()
    {
        if (m_ptr != nullptr)
            m_ptr->release();
    }

    auto_release_ptr& operator=(auto_release_ptr& rhs)
    {
        reset(rhs.release());
        return *this;
    }

    auto_release_ptr& operator=(auto_release_ptr&& rhs)
    {
        reset(rhs.release());
        return *this;
    }

    template <typename U>
    auto_release_ptr& operator=(auto_release_ptr<U>& rhs)
    {
        reset(rhs.release());
        return *this;
    }

    template <typename U>
    auto_release_ptr& operator=(auto_release_ptr<U>&& rhs)
    {
        reset(rhs.release());
        return *this;
    }

    T& operator*() const
    {
        return *m_ptr;
    }

    T* operator->() const
    {
        return m_ptr;
    }

    T* get() const
    {
        return m_ptr;
    }

    // Gives up ownership without releasing the object.
    T* release()
    {
        T* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }

    // Releases the owned object, if any and different, then owns ptr.
    void reset(T* ptr = nullptr)
    {
        if (ptr != m_ptr)
        {
            T* old = m_ptr;
            m_ptr = ptr;
            if (old != nullptr)
                old->release();
        }
    }

    explicit operator bool() const
    {
        return m_ptr != nullptr;
    }

  private:
    T* m_ptr;
};

}   // namespace foundation
