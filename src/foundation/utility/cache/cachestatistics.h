/*
 * Turns the counters of a cache into named statistics entries. The two templates accept whatever
 * type offers the getters they call, read the counters once and return a Statistics object, so the
 * result is a snapshot that later cache accesses do not change. The entry class supplies the
 * copying, merging and printing.
 */
#pragma once

#include "foundation/utility/statistics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace foundation
{

namespace cache_impl
{
    // Hits and misses of a cache: "efficiency 75.0%  accesses 4  hits 3  misses 1".
    class CacheStatisticsEntry
      : public Statistics::Entry
    {
      public:
        std::uint64_t m_hit_count;
        std::uint64_t m_miss_count;

        CacheStatisticsEntry(
            const std::string&  name,
            const std::uint64_t hit_count,
            const std::uint64_t miss_count);

        std::unique_ptr<Statistics::Entry> clone() const override;
        // The other entry has to be a CacheStatisticsEntry as well.
        void merge(const Statistics::Entry* other) override;
        std::string to_string() const override;
    };
}

// One entry, "performance".
template <typename Cache>
Statistics make_single_stage_cache_stats(const Cache& cache)
{
    Statistics stats;
    stats.insert(
        std::unique_ptr<cache_impl::CacheStatisticsEntry>(
            new cache_impl::CacheStatisticsEntry(
                "performance",
                cache.get_hit_count(),
                cache.get_miss_count())));
    return stats;
}

// Three entries: "combined", "stage-0" and "stage-1".
template <typename Cache>
Statistics make_dual_stage_cache_stats(const Cache& cache)
{
    Statistics stats;
    // An access that misses stage 0 goes on to stage 1, so only a stage-1 miss is a miss of the
    // whole. For 10 accesses with 6 stage-0 hits, 3 stage-1 hits and 1 stage-1 miss, this entry
    // shows 9 hits and 1 miss, while "stage-0" shows 6 and 4 and "stage-1" shows 3 and 1.
    stats.insert(
        std::unique_ptr<cache_impl::CacheStatisticsEntry>(
            new cache_impl::CacheStatisticsEntry(
                "combined",
                cache.get_stage0_hit_count() + cache.get_stage1_hit_count(),
                cache.get_stage1_miss_count())));
    stats.insert(
        std::unique_ptr<cache_impl::CacheStatisticsEntry>(
            new cache_impl::CacheStatisticsEntry(
                "stage-0",
                cache.get_stage0_hit_count(),
                cache.get_stage0_miss_count())));
    stats.insert(
        std::unique_ptr<cache_impl::CacheStatisticsEntry>(
            new cache_impl::CacheStatisticsEntry(
                "stage-1",
                cache.get_stage1_hit_count(),
                cache.get_stage1_miss_count())));
    return stats;
}

}   // namespace foundation
