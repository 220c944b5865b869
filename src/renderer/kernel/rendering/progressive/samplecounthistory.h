#pragma once

#include <cstddef>
#include <cstdint>

namespace renderer
{

//
// The last N records of (time in seconds, sample count), from which the rate of
// rendering over that span is read. A plain value used by one thread.
//

template <std::size_t N>
class SampleCountHistory
{
  public:
    void insert(const double time, const std::uint64_t sample_count)
    {
        m_records[m_next] = Record{ time, sample_count };
        m_newest = m_next;
        m_next = (m_next + 1) % N;

        if (m_size < N)
            ++m_size;
    }

    // 0 until two records lie apart in time.
    double get_samples_per_second() const
    {
        if (m_size == 0)
            return 0.0;

        const Record& oldest = m_records[m_size < N ? 0 : m_next];
        const Record& newest = m_records[m_newest];
        const double delta_time = newest.m_time - oldest.m_time;

        return
            delta_time > 0.0
                ? static_cast<double>(newest.m_sample_count - oldest.m_sample_count) / delta_time
                : 0.0;
    }

  private:
    struct Record
    {
        double          m_time;
        std::uint64_t   m_sample_count;
    };

    Record          m_records[N] = {};
    std::size_t     m_size = 0;
    std::size_t     m_next = 0;
    std::size_t     m_newest = 0;
};

}   // namespace renderer
