#pragma once

#include <cstddef>

namespace renderer
{

//
// The warning and error counts of one project load, shared by the reader, its element
// handlers and the format updater.
//

class EventCounters
{
  public:
    void clear()
    {
        m_warning_count = 0;
        m_error_count = 0;
    }

    void signal_warning() { ++m_warning_count; }
    void signal_warnings(const std::size_t count) { m_warning_count += count; }

    void signal_error() { ++m_error_count; }
    void signal_errors(const std::size_t count) { m_error_count += count; }

    std::size_t get_warning_count() const { return m_warning_count; }
    std::size_t get_error_count() const { return m_error_count; }

    bool has_errors() const { return m_error_count > 0; }

  private:
    std::size_t m_warning_count = 0;
    std::size_t m_error_count = 0;
};

}   // namespace renderer
