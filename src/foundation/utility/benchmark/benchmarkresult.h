#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>

namespace foundation { class BenchmarkSuite; }
namespace foundation { class IBenchmarkCase; }
namespace foundation { class IBenchmarkListener; }
namespace foundation { struct TimingResult; }

namespace foundation
{

// Counters of a benchmark run, and the listeners its events are forwarded to (not owned).
class BenchmarkResult
  : public NonCopyable
{
  public:
    BenchmarkResult();
    ~BenchmarkResult();

    void signal_suite_execution();
    void signal_suite_failure();
    void signal_case_execution();
    void signal_case_failure();

    std::size_t get_suite_execution_count() const;
    std::size_t get_suite_failure_count() const;
    std::size_t get_case_execution_count() const;
    std::size_t get_case_failure_count() const;

    // Adds the other's counters; the listeners are left alone.
    void merge(const BenchmarkResult& rhs);

    void add_listener(IBenchmarkListener* listener);

    // Appends the other's listeners in their order.
    void add_listeners(const BenchmarkResult& rhs);

    void begin_suite(const BenchmarkSuite& benchmark_suite);
    void end_suite(const BenchmarkSuite& benchmark_suite);

    void begin_case(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case);

    void end_case(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case);

    // The message is cut to 4095 characters.
    void write(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case,
        const char*             file,
        const std::size_t       line,
        const char*             format, ...)
#ifdef __GNUC__
        __attribute__((format(printf, 6, 7)))
#endif
        ;

    void write(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case,
        const char*             file,
        const std::size_t       line,
        const TimingResult&     timing_result);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
