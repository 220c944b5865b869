/*
 * Passes each test event on to a list of listeners, with methods that mirror the events of
 * ITestListener. The listeners are called one after another in the order of insertion, with the
 * same arguments, and with an empty list an event has no effect.
 */
#include "foundation/utility/test/testlistenercollection.h"

#include <vector>

namespace foundation
{

struct TestListenerCollection::Impl
{
    // Plain pointers that are not released with the list, so a listener must stay alive until the
    // last event has been sent.
    std::vector<ITestListener*> m_listeners;
};

TestListenerCollection::TestListenerCollection()
  : impl(new Impl())
{
}

TestListenerCollection::~TestListenerCollection() = default;

void TestListenerCollection::insert(ITestListener* listener)
{
    // The pointer must not be null, because the events are forwarded through it unchecked. A
    // listener inserted twice receives each event twice.
    impl->m_listeners.push_back(listener);
}

void TestListenerCollection::begin_suite(
    const TestSuite&        test_suite)
{
    // A listener must not insert another one while it handles an event, as growing the vector
    // would invalidate this loop's iterators.
    for (ITestListener* listener : impl->m_listeners)
        listener->begin_suite(test_suite);
}

void TestListenerCollection::end_suite(
    const TestSuite&        test_suite,
    const TestResult&       test_suite_result,
    const TestResult&       cumulated_result)
{
    for (ITestListener* listener : impl->m_listeners)
        listener->end_suite(test_suite, test_suite_result, cumulated_result);
}

void TestListenerCollection::begin_case(
    const TestSuite&        test_suite,
    const char*             test_case_name)
{
    for (ITestListener* listener : impl->m_listeners)
        listener->begin_case(test_suite, test_case_name);
}

void TestListenerCollection::end_case(
    const TestSuite&        test_suite,
    const char*             test_case_name,
    const TestResult&       test_suite_result,
    const TestResult&       test_case_result,
    const TestResult&       cumulated_result)
{
    for (ITestListener* listener : impl->m_listeners)
        listener->end_case(test_suite, test_case_name, test_suite_result, test_case_result, cumulated_result);
}

void TestListenerCollection::write(
    const TestSuite&        test_suite,
    const char*             test_case_name,
    const char*             file,
    const std::uint64_t     line,
    const TestMessage::Type message_type,
    const char*             message)
{
    for (ITestListener* listener : impl->m_listeners)
        listener->write(test_suite, test_case_name, file, line, message_type, message);
}

}   // namespace foundation
