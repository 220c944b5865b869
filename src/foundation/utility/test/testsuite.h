#pragma once

#include <cstddef>
#include <memory>

namespace foundation { class IFilter; }
namespace foundation { class ITestCaseFactory; }
namespace foundation { class ITestListener; }
namespace foundation { class TestResult; }

namespace foundation
{

// A named, ordered list of test case factories, which it does not own.
class TestSuite
{
  public:
    explicit TestSuite(const char* name);
    ~TestSuite();

    TestSuite(const TestSuite&) = delete;
    TestSuite& operator=(const TestSuite&) = delete;

    const char* get_name() const;

    void register_case(ITestCaseFactory* factory);

    std::size_t get_case_count() const;
    ITestCaseFactory* get_case_factory(const std::size_t index) const;

    // Run every case.
    void run(
        ITestListener&      test_listener,
        TestResult&         cumulated_result) const;

    // Run the cases whose names the filter accepts.
    void run(
        const IFilter&      filter,
        ITestListener&      test_listener,
        TestResult&         cumulated_result) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    void run_case(
        ITestCaseFactory&   test_case_factory,
        ITestListener&      test_listener,
        TestResult&         test_case_result) const;
};

}   // namespace foundation
