/*
 * Runs the cases of a suite one after another and turns their outcomes into events and counts.
 * run() offers each factory's name to the filter, and run_case() creates, executes and destroys
 * the accepted case. Counts flow upwards from case to suite to the caller's total, which changes
 * only at the end. An exception thrown while a case is created or run is caught in run_case() and
 * counted as a failure, so the cases after it still get their turn.
 */
#include "foundation/utility/test/testsuite.h"

#include "foundation/utility/filter/ifilter.h"
#include "foundation/utility/filter/passthroughfilter.h"
#include "foundation/utility/test/exceptionassertionfailure.h"
#include "foundation/utility/test/itestcase.h"
#include "foundation/utility/test/itestcasefactory.h"
#include "foundation/utility/test/itestlistener.h"
#include "foundation/utility/test/testlistenerhelper.h"
#include "foundation/utility/test/testresult.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

struct TestSuite::Impl
{
    std::string                     m_name;
    // Cases run in the order of registration. The factories are not deleted here, so each must
    // live as long as the suite is in use.
    std::vector<ITestCaseFactory*>  m_factories;
};

TestSuite::TestSuite(const char* name)
  : impl(new Impl())
{
    // Copied into a string, so the caller's buffer may go away, but name must not be null.
    impl->m_name = name;
}

TestSuite::~TestSuite() = default;

const char* TestSuite::get_name() const
{
    return impl->m_name.c_str();
}

void TestSuite::register_case(ITestCaseFactory* factory)
{
    impl->m_factories.push_back(factory);
}

std::size_t TestSuite::get_case_count() const
{
    return impl->m_factories.size();
}

ITestCaseFactory* TestSuite::get_case_factory(const std::size_t index) const
{
    // The index is not checked and must be below get_case_count().
    return impl->m_factories[index];
}

void TestSuite::run(
    ITestListener&      test_listener,
    TestResult&         cumulated_result) const
{
    run(PassThroughFilter(), test_listener, cumulated_result);
}

void TestSuite::run(
    const IFilter&      filter,
    ITestListener&      test_listener,
    TestResult&         cumulated_result) const
{
    // Counts this suite alone. If cumulated_result starts with 10 executed cases, the third case
    // run here ends with 1 in test_case_result, 3 in test_suite_result and 13 in running_result,
    // while cumulated_result still says 10.
    TestResult test_suite_result;

    // The running total handed to end_case().
    TestResult running_result = cumulated_result;

    bool has_begun_suite = false;

    for (ITestCaseFactory* factory : impl->m_factories)
    {
        if (!filter.accepts(factory->get_name()))
            continue;

        // A suite is reported only once one of its cases runs.
        if (!has_begun_suite)
        {
            test_listener.begin_suite(*this);
            test_suite_result.signal_suite_execution();
            running_result.signal_suite_execution();
            has_begun_suite = true;
        }

        test_listener.begin_case(*this, factory->get_name());

        TestResult test_case_result;
        run_case(*factory, test_listener, test_case_result);

        test_suite_result.merge(test_case_result);
        running_result.merge(test_case_result);

        test_listener.end_case(
            *this,
            factory->get_name(),
            test_suite_result,
            test_case_result,
            running_result);
    }

    if (has_begun_suite)
    {
        // Settled once after the last case, so three failed cases still make one failed suite.
        if (test_suite_result.get_case_failure_count() > 0)
            test_suite_result.signal_suite_failure();

        // Has to come before the merge below, or the listener would get a total that already
        // counts this suite.
        test_listener.end_suite(*this, test_suite_result, cumulated_result);
    }

    cumulated_result.merge(test_suite_result);
}

void TestSuite::run_case(
    ITestCaseFactory&   test_case_factory,
    ITestListener&      test_listener,
    TestResult&         test_case_result) const
{
    // Counted before anything can throw, so a case that fails during its creation still counts as
    // executed.
    test_case_result.signal_case_execution();

    try
    {
        // Created inside the try block, so a throwing constructor is a failure of this case. The
        // unique_ptr destroys the case before a handler runs.
        const std::unique_ptr<ITestCase> test_case(test_case_factory.create());

        test_case->run(test_listener, test_case_result);

        // Assertions that fail without throwing show up only in this count. Five of them still
        // make one failed case.
        if (test_case_result.get_assertion_failure_count() > 0)
            test_case_result.signal_case_failure();
    }
    catch (const ExceptionAssertionFailure&)
    {
        // The assertion has already reported itself.
        test_case_result.signal_case_failure();
    }
    catch (const std::exception& e)
    {
        // An empty description gets a message of its own instead of one that stops after the
        // colon.
        if (e.what()[0] != '\0')
        {
            TestListenerHelper::write(
                test_listener,
                *this,
                test_case_factory.get_name(),
                __FILE__,
                214,
                TestMessage::TestCaseFailure,
                "an unexpected exception was caught: %s",
                e.what());
        }
        else
        {
            TestListenerHelper::write(
                test_listener,
                *this,
                test_case_factory.get_name(),
                __FILE__,
                226,
                TestMessage::TestCaseFailure,
                "%s",
                "an unexpected exception was caught (no details available).");
        }

        test_case_result.signal_case_failure();
    }
    catch (...)
    {
        // Whatever does not derive from std::exception ends up here and offers no text to print.
        TestListenerHelper::write(
            test_listener,
            *this,
            test_case_factory.get_name(),
            __FILE__,
            240,
            TestMessage::TestCaseFailure,
            "%s",
            "an unexpected exception was caught (no details available).");

        test_case_result.signal_case_failure();
    }
}

}   // namespace foundation
