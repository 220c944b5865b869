/*
 * Counts what happens in a benchmark run and passes its events on to the registered listeners. The
 * runner calls the signal methods to raise counters and the begin, end and write methods to
 * notify; neither group touches the other's data. Listeners are called synchronously, in the order
 * in which they were added. A run can be split over several results that share listeners through
 * add_listeners() and are summed afterwards with merge().
 */
#include "foundation/utility/benchmark/benchmarkresult.h"

#include "foundation/platform/snprintf.h"
#include "foundation/utility/benchmark/ibenchmarklistener.h"

#include <cstdarg>
#include <vector>

namespace foundation
{

struct BenchmarkResult::Impl
{
    // Raw pointers that are not deleted here: a listener must outlive the last event sent through
    // this result. One that is added twice gets its events twice.
    std::vector<IBenchmarkListener*>    m_listeners;
    std::size_t                         m_suite_execution_count = 0;
    std::size_t                         m_suite_failure_count = 0;
    // Includes the failed cases, since the suite signals the execution before it starts timing.
    std::size_t                         m_case_execution_count = 0;
    std::size_t                         m_case_failure_count = 0;
};

BenchmarkResult::BenchmarkResult()
  : impl(new Impl())
{
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
BenchmarkResult::~BenchmarkResult() = default;

void BenchmarkResult::signal_suite_execution()
{
    ++impl->m_suite_execution_count;
}

void BenchmarkResult::signal_suite_failure()
{
    ++impl->m_suite_failure_count;
}

void BenchmarkResult::signal_case_execution()
{
    ++impl->m_case_execution_count;
}

void BenchmarkResult::signal_case_failure()
{
    ++impl->m_case_failure_count;
}

std::size_t BenchmarkResult::get_suite_execution_count() const
{
    return impl->m_suite_execution_count;
}

std::size_t BenchmarkResult::get_suite_failure_count() const
{
    return impl->m_suite_failure_count;
}

std::size_t BenchmarkResult::get_case_execution_count() const
{
    return impl->m_case_execution_count;
}

std::size_t BenchmarkResult::get_case_failure_count() const
{
    return impl->m_case_failure_count;
}

void BenchmarkResult::merge(const BenchmarkResult& rhs)
{
    // Plain sums: 3 cases run here and 2 in the other result give 5. The other result is
    // unchanged, so merging it twice would count it twice.
    impl->m_suite_execution_count += rhs.impl->m_suite_execution_count;
    impl->m_suite_failure_count += rhs.impl->m_suite_failure_count;
    impl->m_case_execution_count += rhs.impl->m_case_execution_count;
    impl->m_case_failure_count += rhs.impl->m_case_failure_count;
}

void BenchmarkResult::add_listener(IBenchmarkListener* listener)
{
    impl->m_listeners.push_back(listener);
}

void BenchmarkResult::add_listeners(const BenchmarkResult& rhs)
{
    impl->m_listeners.insert(
        impl->m_listeners.end(),
        rhs.impl->m_listeners.begin(),
        rhs.impl->m_listeners.end());
}

void BenchmarkResult::begin_suite(const BenchmarkSuite& benchmark_suite)
{
    // A listener must not add listeners to this result from within an event: the vector could
    // reallocate while it is being iterated.
    for (IBenchmarkListener* listener : impl->m_listeners)
        listener->begin_suite(benchmark_suite);
}

void BenchmarkResult::end_suite(const BenchmarkSuite& benchmark_suite)
{
    for (IBenchmarkListener* listener : impl->m_listeners)
        listener->end_suite(benchmark_suite);
}

void BenchmarkResult::begin_case(
    const BenchmarkSuite&   benchmark_suite,
    const IBenchmarkCase&   benchmark_case)
{
    for (IBenchmarkListener* listener : impl->m_listeners)
        listener->begin_case(benchmark_suite, benchmark_case);
}

void BenchmarkResult::end_case(
    const BenchmarkSuite&   benchmark_suite,
    const IBenchmarkCase&   benchmark_case)
{
    for (IBenchmarkListener* listener : impl->m_listeners)
        listener->end_case(benchmark_suite, benchmark_case);
}

void BenchmarkResult::write(
    const BenchmarkSuite&   benchmark_suite,
    const IBenchmarkCase&   benchmark_case,
    const char*             file,
    const std::size_t       line,
    const char*             format, ...)
{
    char message[4096];
    // Leaves listeners an empty string, not uninitialized bytes, should formatting fail without
    // writing anything.
    message[0] = '\0';

    va_list args;
    va_start(args, format);
    portable_vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    // The text lives in this call's stack buffer, so a listener that wants to keep it must copy
    // it.
    for (IBenchmarkListener* listener : impl->m_listeners)
        listener->write(benchmark_suite, benchmark_case, file, line, message);
}

void BenchmarkResult::write(
    const BenchmarkSuite&   benchmark_suite,
    const IBenchmarkCase&   benchmark_case,
    const char*             file,
    const std::size_t       line,
    const TimingResult&     timing_result)
{
    for (IBenchmarkListener* listener : impl->m_listeners)
        listener->write(benchmark_suite, benchmark_case, file, line, timing_result);
}

}   // namespace foundation
