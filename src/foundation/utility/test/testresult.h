/*
 * Holds independent counters that the signal methods raise by one. The same class serves for one
 * case, one suite or a whole run, and merge() carries the counts from one level to the next.
 */
#pragma once

#include <cstdint>

namespace foundation
{

// Counts of executed and failed suites, cases and assertions.
class TestResult
{
  public:
    void signal_suite_execution()       { ++m_suite_execution_count; }
    void signal_suite_failure()         { ++m_suite_failure_count; }
    // Execution and failure are signalled separately, so a failed case counts in both: 5 executed
    // and 2 failed means 3 passed.
    void signal_case_execution()        { ++m_case_execution_count; }
    void signal_case_failure()          { ++m_case_failure_count; }
    void signal_assertion_execution()   { ++m_assertion_execution_count; }
    void signal_assertion_failure()     { ++m_assertion_failure_count; }

    std::uint64_t get_suite_execution_count() const      { return m_suite_execution_count; }
    std::uint64_t get_suite_failure_count() const        { return m_suite_failure_count; }
    std::uint64_t get_case_execution_count() const       { return m_case_execution_count; }
    std::uint64_t get_case_failure_count() const         { return m_case_failure_count; }
    std::uint64_t get_assertion_execution_count() const  { return m_assertion_execution_count; }
    std::uint64_t get_assertion_failure_count() const    { return m_assertion_failure_count; }

    // Add every counter of the other result to this one.
    void merge(const TestResult& other);

  private:
    // The initialisers matter because the class has no constructor of its own: a result declared
    // as a plain local must start at zero.
    std::uint64_t m_suite_execution_count = 0;
    std::uint64_t m_suite_failure_count = 0;
    std::uint64_t m_case_execution_count = 0;
    std::uint64_t m_case_failure_count = 0;
    std::uint64_t m_assertion_execution_count = 0;
    std::uint64_t m_assertion_failure_count = 0;
};

}   // namespace foundation
