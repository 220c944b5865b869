/*
 * Defines the events through which a benchmark run reports its progress, its errors and its
 * timings.
 */
#pragma once

#include "foundation/core/concepts/iunknown.h"

#include <cstddef>

namespace foundation { class BenchmarkSuite; }
namespace foundation { class IBenchmarkCase; }
namespace foundation { struct TimingResult; }

namespace foundation
{

// For a suite with accepted cases the order is begin_suite, then begin_case, writes and end_case
// for each case, then end_suite. A suite without accepted cases sends nothing.
class IBenchmarkListener
  : public IUnknown
{
  public:
    virtual void begin_suite(const BenchmarkSuite& benchmark_suite) = 0;
    virtual void end_suite(const BenchmarkSuite& benchmark_suite) = 0;

    virtual void begin_case(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case) = 0;

    virtual void end_case(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case) = 0;

    // The message is already formatted and may contain line breaks; it is valid during the call
    // alone.
    virtual void write(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case,
        const char*             file,
        const std::size_t       line,
        const char*             message) = 0;

    virtual void write(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case,
        const char*             file,
        const std::size_t       line,
        const TimingResult&     timing_result) = 0;
};

}   // namespace foundation
