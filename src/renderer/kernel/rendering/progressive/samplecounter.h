#pragma once

#include <atomic>
#include <cstdint>

namespace renderer
{

//
// The sample budget of a progressive render, shared by its jobs without a lock:
// reservations from any number of threads never grant more than the budget in total.
//

class SampleCounter
{
  public:
    static constexpr std::uint64_t Unlimited = ~std::uint64_t(0);

    explicit SampleCounter(const std::uint64_t max_sample_count = Unlimited)
      : m_max_sample_count(max_sample_count)
      , m_sample_count(0)
    {
    }

    void clear()
    {
        m_sample_count.exchange(0);
    }

    std::uint64_t get_max_sample_count() const
    {
        return m_max_sample_count;
    }

    // The samples reserved so far.
    std::uint64_t read() const
    {
        return m_sample_count.load();
    }

    // Reserves up to n samples; returns how many were granted, 0 once the budget is spent.
    std::uint64_t reserve(const std::uint64_t n)
    {
        std::uint64_t taken = m_sample_count.load();

        while (true)
        {
            const std::uint64_t left = m_max_sample_count - taken;
            const std::uint64_t granted = n < left ? n : left;

            // On failure the exchange reloads what another thread reserved meanwhile.
            if (m_sample_count.compare_exchange_weak(taken, taken + granted))
                return granted;
        }
    }

  private:
    const std::uint64_t         m_max_sample_count;
    std::atomic<std::uint64_t>  m_sample_count;
};

}   // namespace renderer
