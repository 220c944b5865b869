#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace foundation
{

//
// A value whose copies share one reference-counted instance until one of them
// writes. The count is atomic, so sharing objects may live on different threads.
//

template <typename T>
class CopyOnWrite
{
  public:
    CopyOnWrite() = default;

    explicit CopyOnWrite(const T& value)
      : m_holder(new Holder(value))
    {
    }

    explicit CopyOnWrite(T&& value)
      : m_holder(new Holder(std::move(value)))
    {
    }

    CopyOnWrite(const CopyOnWrite& rhs)
      : m_holder(rhs.m_holder)
    {
        acquire(m_holder);
    }

    CopyOnWrite(CopyOnWrite&& rhs) noexcept
      : m_holder(rhs.m_holder)
    {
        rhs.m_holder = nullptr;
    }

    ~CopyOnWrite()
    {
        release(m_holder);
    }

    CopyOnWrite& operator=(const CopyOnWrite& rhs)
    {
        // Acquiring first makes self-assignment harmless.
        acquire(rhs.m_holder);
        release(m_holder);
        m_holder = rhs.m_holder;
        return *this;
    }

    CopyOnWrite& operator=(CopyOnWrite&& rhs) noexcept
    {
        if (this != &rhs)
        {
            release(m_holder);
            m_holder = rhs.m_holder;
            rhs.m_holder = nullptr;
        }
        return *this;
    }

    bool unique() const
    {
        return m_holder->m_ref_count.load() == 1;
    }

    const T& read() const
    {
        return m_holder->m_value;
    }

    T& write()
    {
        if (!unique())
        {
            Holder* holder = new Holder(m_holder->m_value);
            release(m_holder);
            m_holder = holder;
        }

        return m_holder->m_value;
    }

  private:
    struct Holder
    {
        T                           m_value;
        std::atomic<std::uint64_t>  m_ref_count;

        explicit Holder(const T& value)
          : m_value(value)
          , m_ref_count(1)
        {
        }

        explicit Holder(T&& value)
          : m_value(std::move(value))
          , m_ref_count(1)
        {
        }
    };

    Holder* m_holder = nullptr;

    static void acquire(Holder* holder)
    {
        if (holder != nullptr)
            holder->m_ref_count.fetch_add(1);
    }

    static void release(Holder* holder)
    {
        if (holder != nullptr && holder->m_ref_count.fetch_sub(1) == 1)
            delete holder;
    }
};

}   // namespace foundation
