/*
 * Stores one timing as a tick count and a date, the date being kept as whole microseconds since
 * Epoch. The constructor and microseconds_to_ptime() are inverse conversions between that count
 * and a Boost time.
 */
#include "foundation/utility/benchmark/benchmarkdatapoint.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace bpt = boost::posix_time;

namespace foundation
{

namespace
{
    const bpt::ptime Epoch(boost::gregorian::date(1970, 1, 1));
}

BenchmarkDataPoint::BenchmarkDataPoint()
  : m_date(0)
  , m_ticks(0.0)
{
}

// A date one and a half seconds after Epoch is stored as 1500000.
BenchmarkDataPoint::BenchmarkDataPoint(const bpt::ptime& date, const double ticks)
  : m_date(static_cast<std::uint64_t>((date - Epoch).total_microseconds()))
  , m_ticks(ticks)
{
}

bpt::ptime BenchmarkDataPoint::get_date() const
{
    return microseconds_to_ptime(m_date);
}

double BenchmarkDataPoint::get_ticks() const
{
    return m_ticks;
}

// Compares dates only: two points of the same date are equivalent for sorting, whatever their
// ticks.
bool BenchmarkDataPoint::operator<(const BenchmarkDataPoint& rhs) const
{
    return m_date < rhs.m_date;
}

bpt::ptime BenchmarkDataPoint::microseconds_to_ptime(const std::uint64_t microseconds)
{
    return Epoch + bpt::microseconds(static_cast<std::int64_t>(microseconds));
}

}   // namespace foundation
