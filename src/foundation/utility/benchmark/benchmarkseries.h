#pragma once

#include "foundation/utility/benchmark/benchmarkdatapoint.h"

#include <cstddef>

namespace foundation
{

// The timings of one benchmark case over successive runs.
class BenchmarkSeries
{
  public:
    BenchmarkSeries();
    BenchmarkSeries(const std::size_t count, const BenchmarkDataPoint* points);
    BenchmarkSeries(const BenchmarkSeries& rhs);
    ~BenchmarkSeries();

    BenchmarkSeries& operator=(const BenchmarkSeries& rhs);

    // Same size, and equal dates and ticks point by point.
    bool operator==(const BenchmarkSeries& rhs) const;
    bool operator!=(const BenchmarkSeries& rhs) const;

    std::size_t size() const;
    bool empty() const;
    void clear();
    void reserve(const std::size_t count);
    void resize(const std::size_t count);
    void push_back(const BenchmarkDataPoint& point);
    void append(const BenchmarkSeries& rhs);

    BenchmarkDataPoint& operator[](const std::size_t i);
    const BenchmarkDataPoint& operator[](const std::size_t i) const;

    // Ascending dates; points of equal dates in no particular order.
    void sort();

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace foundation
