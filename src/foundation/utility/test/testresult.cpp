/*
 * Adds two results counter by counter, so that TestSuite::run() can fold a case into its suite and
 * a suite into the cumulated total.
 */
#include "foundation/utility/test/testresult.h"

namespace foundation
{

void TestResult::merge(const TestResult& other)
{
    m_suite_execution_count += other.m_suite_execution_count;
    m_suite_failure_count += other.m_suite_failure_count;
    m_case_execution_count += other.m_case_execution_count;
    m_case_failure_count += other.m_case_failure_count;
    m_assertion_execution_count += other.m_assertion_execution_count;
    m_assertion_failure_count += other.m_assertion_failure_count;
}

}   // namespace foundation
