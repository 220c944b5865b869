#pragma once

#include "foundation/utility/job/iabortswitch.h"

#include <atomic>
#include <cstdint>

namespace foundation
{

// An abort switch that one thread sets and any number of threads poll, without a lock.
class AbortSwitch
  : public IAbortSwitch
{
  public:
    AbortSwitch()
      : m_aborted(0)
    {
    }

    void abort()
    {
        m_aborted.store(1);
    }

    void clear()
    {
        m_aborted.store(0);
    }

    bool is_aborted() const override
    {
        return m_aborted.load() != 0;
    }

  private:
    std::atomic<std::int32_t> m_aborted;
};

}   // namespace foundation
