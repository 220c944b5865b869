#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstdint>

namespace foundation { class BenchmarkSeries; }
namespace foundation { class Dictionary; }

namespace foundation
{

//
// Rebuilds, from a directory of benchmark result files, the series of timings
// of every benchmark case over the runs. The benchmarks dictionary holds, per
// configuration and then per suite, a sub-dictionary whose values map each case
// name to the id of its series (in decimal).
//

class BenchmarkAggregator
  : public NonCopyable
{
  public:
    BenchmarkAggregator();
    ~BenchmarkAggregator();

    void clear();

    // Scans every regular file directly in the directory; a file that cannot be
    // read is skipped. Does nothing when the path is not a directory.
    void scan_directory(const char* path);

    // Reads one result file named benchmark.YYYYMMDD.HHMMSS.mmm.xml; false,
    // adding nothing, when it is not one or cannot be read.
    bool scan_file(const char* path);

    // Sorts every series by date, oldest first.
    void sort_series();

    const Dictionary& get_benchmarks() const;

    // The series of an id that the benchmarks dictionary lists.
    const BenchmarkSeries& get_series(const std::uint64_t id) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace foundation
