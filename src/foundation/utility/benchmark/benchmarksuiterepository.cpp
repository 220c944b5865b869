/*
 * Keeps pointers to the registered suites and runs them in registration order, merging their
 * counters into the caller's result.
 */
#include "foundation/utility/benchmark/benchmarksuiterepository.h"

#include "foundation/utility/benchmark/benchmarkresult.h"
#include "foundation/utility/benchmark/benchmarksuite.h"
#include "foundation/utility/filter/ifilter.h"
#include "foundation/utility/filter/passthroughfilter.h"

#include <vector>

namespace foundation
{

struct BenchmarkSuiteRepository::Impl
{
    std::vector<BenchmarkSuite*> m_suites;
};

BenchmarkSuiteRepository::BenchmarkSuiteRepository()
  : impl(new Impl())
{
}

BenchmarkSuiteRepository::~BenchmarkSuiteRepository() = default;

void BenchmarkSuiteRepository::register_suite(BenchmarkSuite* suite)
{
    impl->m_suites.push_back(suite);
}

std::size_t BenchmarkSuiteRepository::get_suite_count() const
{
    return impl->m_suites.size();
}

BenchmarkSuite* BenchmarkSuiteRepository::get_suite(const std::size_t index) const
{
    // Unchecked: the index must be below get_suite_count().
    return impl->m_suites[index];
}

void BenchmarkSuiteRepository::run(BenchmarkResult& result) const
{
    run(PassThroughFilter(), result);
}

void BenchmarkSuiteRepository::run(const IFilter& filter, BenchmarkResult& result) const
{
    for (const BenchmarkSuite* suite : impl->m_suites)
    {
        // A suite marks itself failed when its result holds a failed case. With counters shared
        // between suites, one failure would also mark the suites after it, hence a new result that
        // shares just the listeners.
        BenchmarkResult suite_result;
        suite_result.add_listeners(result);

        if (filter.accepts(suite->get_name()))
            suite->run(suite_result);
        else suite->run(filter, suite_result);

        result.merge(suite_result);
    }
}

}   // namespace foundation
