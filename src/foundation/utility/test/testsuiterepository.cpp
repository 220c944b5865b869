/*
 * Keeps the registered suites as raw pointers in a vector and runs them in the order of
 * registration. The caller's listener and result object are handed to every suite in turn, so one
 * TestResult covers the whole run. A registered suite must stay alive as long as its entry is
 * used.
 */
#include "foundation/utility/test/testsuiterepository.h"

#include "foundation/utility/filter/ifilter.h"
#include "foundation/utility/filter/passthroughfilter.h"
#include "foundation/utility/test/testsuite.h"

#include <vector>

namespace foundation
{

struct TestSuiteRepository::Impl
{
    std::vector<TestSuite*> m_suites;
};

TestSuiteRepository::TestSuiteRepository()
  : impl(new Impl())
{
}

TestSuiteRepository::~TestSuiteRepository() = default;

void TestSuiteRepository::register_suite(TestSuite* suite)
{
    impl->m_suites.push_back(suite);
}

void TestSuiteRepository::clear()
{
    // Drops the pointers only; the suites themselves are not deleted.
    impl->m_suites.clear();
}

std::size_t TestSuiteRepository::get_suite_count() const
{
    return impl->m_suites.size();
}

TestSuite* TestSuiteRepository::get_suite(const std::size_t index) const
{
    // Unchecked access: index must be below get_suite_count().
    return impl->m_suites[index];
}

void TestSuiteRepository::run(
    ITestListener&      test_listener,
    TestResult&         cumulated_result) const
{
    run(PassThroughFilter(), test_listener, cumulated_result);
}

void TestSuiteRepository::run(
    const IFilter&      filter,
    ITestListener&      test_listener,
    TestResult&         cumulated_result) const
{
    for (const TestSuite* suite : impl->m_suites)
    {
        // A suite accepted by name is run without the filter, so cases run even if the filter
        // would reject their own names.
        if (filter.accepts(suite->get_name()))
            suite->run(test_listener, cumulated_result);
        else suite->run(filter, test_listener, cumulated_result);
    }
}

}   // namespace foundation
