#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace foundation
{

//
// An object built on first access, by a factory or from an existing object, and
// shared by counted accessors. The object is created under the lazy's lock, so
// concurrent first accesses create it once; once created it is read without the lock.
// No accessor may outlive its lazy.
//

template <typename T>
class ILazyFactory
  : public NonCopyable
{
  public:
    virtual ~ILazyFactory() = default;

    // May return null.
    virtual std::unique_ptr<T> create() = 0;
};

template <typename T> class Access;

template <typename T>
class Lazy
  : public NonCopyable
{
  public:
    typedef T ValueType;

    // Owns the factory and the object it makes.
    explicit Lazy(std::unique_ptr<ILazyFactory<T>> factory)
      : m_ref_count(0)
      , m_factory(std::move(factory))
      , m_source_object(nullptr)
      , m_object(nullptr)
      , m_owns_object(true)
    {
    }

    // Uses the object as it is; nothing is created.
    explicit Lazy(T* source_object)
      : m_ref_count(0)
      , m_source_object(source_object)
      , m_object(nullptr)
      , m_owns_object(false)
    {
    }

    ~Lazy()
    {
        std::lock_guard<std::mutex> lock(m_mutex);

        m_factory.reset();

        if (m_owns_object)
            delete m_object;
    }

  private:
    friend class Access<T>;

    std::mutex                          m_mutex;
    std::int32_t                        m_ref_count;
    std::unique_ptr<ILazyFactory<T>>    m_factory;
    T*                                  m_source_object;
    T*                                  m_object;
    bool                                m_owns_object;
};

template <typename T>
class Access
{
  public:
    explicit Access(Lazy<T>* lazy = nullptr)
      : m_lazy(nullptr)
    {
        reset(lazy);
    }

    Access(const Access& rhs)
      : m_lazy(nullptr)
    {
        reset(rhs.m_lazy);
    }

    ~Access()
    {
        reset(nullptr);
    }

    Access& operator=(const Access& rhs)
    {
        if (this != &rhs)
            reset(rhs.m_lazy);
        return *this;
    }

    // Binds to another lazy, creating its object on the first binding.
    void reset(Lazy<T>* lazy)
    {
        if (m_lazy != nullptr)
        {
            std::lock_guard<std::mutex> lock(m_lazy->m_mutex);
            --m_lazy->m_ref_count;
        }

        m_lazy = lazy;

        if (m_lazy != nullptr)
        {
            std::lock_guard<std::mutex> lock(m_lazy->m_mutex);
            ++m_lazy->m_ref_count;

            if (m_lazy->m_object == nullptr)
            {
                m_lazy->m_object =
                    m_lazy->m_factory
                        ? m_lazy->m_factory->create().release()
                        : m_lazy->m_source_object;
            }
        }
    }

    // Null when unbound or when the factory made nothing.
    T* get() const
    {
        return m_lazy != nullptr ? m_lazy->m_object : nullptr;
    }

    T* operator->() const
    {
        return get();
    }

    T& operator*() const
    {
        return *get();
    }

  private:
    Lazy<T>* m_lazy;
};

}   // namespace foundation
