#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>

namespace foundation
{

// One timing of a benchmark case: the date of its run (local time) and its ticks.
class BenchmarkDataPoint
{
  public:
    BenchmarkDataPoint();
    BenchmarkDataPoint(const boost::posix_time::ptime& date, const double ticks);

    boost::posix_time::ptime get_date() const;
    double get_ticks() const;

    // Orders by date.
    bool operator<(const BenchmarkDataPoint& rhs) const;

    // 1970-01-01 00:00:00 plus the microseconds.
    static boost::posix_time::ptime microseconds_to_ptime(const std::uint64_t microseconds);

  private:
    std::uint64_t   m_date;     // microseconds since 1970-01-01 00:00:00
    double          m_ticks;
};

}   // namespace foundation
