#pragma once

#include "foundation/utility/singleton.h"

#include <cstddef>
#include <memory>

namespace foundation { class IFilter; }
namespace foundation { class ITestListener; }
namespace foundation { class TestResult; }
namespace foundation { class TestSuite; }

namespace foundation
{

// An ordered list of test suites, which it does not own. The process-wide
// instance holds the built-in suites, registered while the library loads.
class TestSuiteRepository
  : public Singleton<TestSuiteRepository>
{
  public:
    TestSuiteRepository();
    ~TestSuiteRepository() override;

    void register_suite(TestSuite* suite);

    void clear();

    std::size_t get_suite_count() const;
    TestSuite* get_suite(const std::size_t index) const;

    void run(
        ITestListener&      test_listener,
        TestResult&         cumulated_result) const;

    // A suite whose name the filter accepts runs whole; otherwise the filter
    // selects among its cases.
    void run(
        const IFilter&      filter,
        ITestListener&      test_listener,
        TestResult&         cumulated_result) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
