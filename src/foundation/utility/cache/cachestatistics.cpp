/*
 * Holds a pair of hit and miss counters as a statistics entry that can be copied, merged with
 * another of its kind and printed. The efficiency is not stored but derived from the counters when
 * the text is made, so merged entries are weighted by their accesses.
 */
#include "foundation/utility/cache/cachestatistics.h"

#include "foundation/utility/string.h"

namespace foundation {
namespace cache_impl {

CacheStatisticsEntry::CacheStatisticsEntry(
    const std::string&  name,
    const std::uint64_t hit_count,
    const std::uint64_t miss_count)
  : Statistics::Entry(name)
  , m_hit_count(hit_count)
  , m_miss_count(miss_count)
{
}

std::unique_ptr<Statistics::Entry> CacheStatisticsEntry::clone() const
{
    return std::unique_ptr<Statistics::Entry>(new CacheStatisticsEntry(*this));
}

void CacheStatisticsEntry::merge(const Statistics::Entry* other)
{
    const CacheStatisticsEntry& typed_other = cast<CacheStatisticsEntry>(other);
    // Adding counts keeps the ratio exact: 3 hits of 4 merged with 0 of 4 gives 3 of 8, or 37.5%.
    m_hit_count += typed_other.m_hit_count;
    m_miss_count += typed_other.m_miss_count;
}

std::string CacheStatisticsEntry::to_string() const
{
    const std::uint64_t accesses = m_hit_count + m_miss_count;

    // A cache that was never used has no ratio, and the division below would be 0 / 0.
    if (accesses == 0)
        return "n/a";

    const double efficiency = static_cast<double>(m_hit_count) * 100.0 / static_cast<double>(accesses);

    return
        "efficiency " + pretty_scalar(efficiency, 1) + "%" +
        "  accesses " + pretty_uint(accesses) +
        "  hits " + pretty_uint(m_hit_count) +
        "  misses " + pretty_uint(m_miss_count);
}

}   // namespace cache_impl
}   // namespace foundation
