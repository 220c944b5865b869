/*
 * Exercises the test framework with itself: result counters, suite registration, suite runs and
 * the passing side of the checks. In the run tests a local suite, usually holding a fake factory,
 * is run directly or through a repository with a fake listener and a local TestResult, and the
 * checks then read that result or what the fakes recorded. The local result keeps the inner run's
 * counts apart from those of the enclosing test case. Listeners here are made with new and end
 * with release(), so anything a test needs from one has to be copied out before that call.
 */
#include "foundation/utility/filter/rejectallfilter.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

using namespace foundation;

namespace foundation_test_test
{
    // Adds no event handling of its own, for tests that look at the TestResult and not at what was
    // reported.
    struct FakeTestListener
      : public TestListenerBase
    {
        void release() override
        {
            // The object frees itself, so it must come from new and must not be touched after
            // release().
            delete this;
        }
    };

    struct FakeTestCase
      : public ITestCase
    {
        const char* get_name() const override
        {
            return "FakeTestCase";
        }

        // Leaves the result untouched, so whatever a run counts for this case comes from the suite
        // or repository that ran it.
        void run(ITestListener& test_listener, TestResult& case_result) override
        {
        }
    };

    struct FakeTestCaseFactory
      : public ITestCaseFactory
    {
        const char* get_name() const override
        {
            return "FakeTestCase";
        }

        ITestCase* create() override
        {
            // The factory keeps no pointer to the new case, so ownership passes to the caller.
            return new FakeTestCase();
        }
    };
}

TEST_SUITE(Foundation_Utility_Test_TestResult)
{
    TEST_CASE(TestResultInitializesTestSuiteMetricsCorrectly)
    {
        TestResult result;

        EXPECT_EQ(0, result.get_suite_execution_count());
        EXPECT_EQ(0, result.get_suite_failure_count());
        EXPECT_EQ(0, result.get_case_execution_count());
        EXPECT_EQ(0, result.get_case_failure_count());
        EXPECT_EQ(0, result.get_assertion_execution_count());
        EXPECT_EQ(0, result.get_assertion_failure_count());
    }

    TEST_CASE(TestResultTracksTestSuiteMetricsCorrectly)
    {
        TestResult result;
        result.signal_suite_execution();
        result.signal_suite_execution();
        // Two executions against one failure: the unequal numbers make the checks notice if the
        // two counters were swapped or tied together.
        result.signal_suite_failure();

        EXPECT_EQ(2, result.get_suite_execution_count());
        EXPECT_EQ(1, result.get_suite_failure_count());
    }

    TEST_CASE(TestResultTracksTestCaseMetricsCorrectly)
    {
        TestResult result;
        result.signal_case_execution();
        result.signal_case_execution();
        result.signal_case_failure();

        EXPECT_EQ(2, result.get_case_execution_count());
        EXPECT_EQ(1, result.get_case_failure_count());
    }

    TEST_CASE(TestResultTracksAssertionMetricsCorrectly)
    {
        TestResult result;
        result.signal_assertion_execution();
        result.signal_assertion_execution();
        result.signal_assertion_failure();

        EXPECT_EQ(2, result.get_assertion_execution_count());
        EXPECT_EQ(1, result.get_assertion_failure_count());
    }

    TEST_CASE(TestResultsGetMergedCorrectly)
    {
        TestResult result1;
        result1.signal_suite_execution();
        result1.signal_suite_execution();
        result1.signal_suite_failure();
        result1.signal_case_execution();
        result1.signal_case_execution();
        result1.signal_case_failure();

        // The two results fill different counters: result1 has suite and case counts, result2 has
        // assertion counts. After the merge the suite executions are 0 + 2 = 2 and the assertion
        // executions 2 + 0 = 2, so a merge that overwrote instead of adding would show 0
        // assertions.
        TestResult result2;
        result2.signal_assertion_execution();
        result2.signal_assertion_execution();
        result2.signal_assertion_failure();

        result2.merge(result1);

        EXPECT_EQ(2, result2.get_suite_execution_count());
        EXPECT_EQ(1, result2.get_suite_failure_count());
        EXPECT_EQ(2, result2.get_case_execution_count());
        EXPECT_EQ(1, result2.get_case_failure_count());
        EXPECT_EQ(2, result2.get_assertion_execution_count());
        EXPECT_EQ(1, result2.get_assertion_failure_count());
    }
}

TEST_SUITE(Foundation_Utility_Test_TestSuiteRepository)
{
    using namespace foundation_test_test;

    TEST_CASE(GetSuiteCount_GivenTestSuiteRepositoryWithOneSuite_ReturnsOne)
    {
        TestSuiteRepository repository;
        TestSuite suite("FakeTestSuite");
        repository.register_suite(&suite);

        EXPECT_EQ(1, repository.get_suite_count());
    }

    TEST_CASE(GetSuite_GivenTestSuiteRepositoryWithOneSuite_ReturnsTestSuite)
    {
        TestSuiteRepository repository;
        TestSuite suite("FakeTestSuite");
        repository.register_suite(&suite);

        // Compares addresses: the repository has to return the registered object itself, not a
        // copy, so a suite must stay alive as long as the repository uses it.
        EXPECT_EQ(&suite, repository.get_suite(0));
    }

    TEST_CASE(Run_GivenTestSuiteRepositoryWithOneEmptyTestSuite_DoesNotReportTestSuiteExecution)
    {
        TestSuiteRepository repository;
        TestSuite suite("FakeTestSuite");
        repository.register_suite(&suite);

        ITestListener* listener = new FakeTestListener();
        TestResult result;
        repository.run(*listener, result);
        listener->release();

        EXPECT_EQ(0, result.get_suite_execution_count());
    }

    TEST_CASE(Run_GivenTestSuiteRepositoryWithOneNonEmptyTestSuite_ReportsTestSuiteExecution)
    {
        TestSuiteRepository repository;
        // Declared before the suite that is given its address, so it is destroyed after it.
        FakeTestCaseFactory factory;
        TestSuite suite("FakeTestSuite");
        suite.register_case(&factory);
        repository.register_suite(&suite);

        ITestListener* listener = new FakeTestListener();
        TestResult result;
        repository.run(*listener, result);
        listener->release();

        EXPECT_EQ(1, result.get_suite_execution_count());
    }
}

TEST_SUITE(Foundation_Utility_Test_TestSuite)
{
    using namespace foundation_test_test;

    // The suite obtains the case through a factory, so the test has no handle on it; the count
    // goes out through a reference to the test's own variable.
    struct PassingTestCase
      : public ITestCase
    {
        std::size_t& m_run_count;

        explicit PassingTestCase(std::size_t& run_count)
          : m_run_count(run_count)
        {
        }

        const char* get_name() const override
        {
            return "PassingTestCase";
        }

        void run(ITestListener& test_listener, TestResult& case_result) override
        {
            ++m_run_count;
        }
    };

    struct PassingTestCaseFactory
      : public ITestCaseFactory
    {
        std::size_t& m_run_count;

        explicit PassingTestCaseFactory(std::size_t& run_count)
          : m_run_count(run_count)
        {
        }

        const char* get_name() const override
        {
            return "PassingTestCase";
        }

        ITestCase* create() override
        {
            // Hands on the reference, so every case made here increments the same variable, which
            // must outlive both factory and case.
            return new PassingTestCase(m_run_count);
        }
    };

    struct FailingTestCase
      : public ITestCase
    {
        const char* get_name() const override
        {
            return "FailingTestCase";
        }

        void run(ITestListener& test_listener, TestResult& case_result) override
        {
            // Signals the failure directly instead of through a check, so the case itself writes
            // no message and signals no assertion execution.
            case_result.signal_assertion_failure();
        }
    };

    struct FailingTestCaseFactory
      : public ITestCaseFactory
    {
        const char* get_name() const override
        {
            return "FailingTestCase";
        }

        ITestCase* create() override
        {
            return new FailingTestCase();
        }
    };

    struct TestListenerCapturingTestSuiteResults
      : public TestListenerBase
    {
        TestResult m_test_suite_result;

        void release() override
        {
            delete this;
        }

        void end_suite(
            const TestSuite&    test_suite,
            const TestResult&   test_suite_result,
            const TestResult&   cumulated_result) override
        {
            // The argument is a reference; copying it keeps the counts readable once run() has
            // returned. If a second suite ended, its result would replace the first.
            m_test_suite_result = test_suite_result;
        }
    };

    TEST_CASE(Run_GivenTestSuiteWithOneCase_RunsCase)
    {
        std::size_t run_count = 0;
        PassingTestCaseFactory factory(run_count);
        TestSuite suite("FakeTestSuite");
        suite.register_case(&factory);

        ITestListener* listener = new FakeTestListener();
        TestResult result;
        suite.run(*listener, result);
        listener->release();

        EXPECT_EQ(1, run_count);
    }

    TEST_CASE(Run_GivenFailingTestCase_ReportsTestSuiteFailure)
    {
        FailingTestCaseFactory factory;
        TestSuite suite("FakeTestSuite");
        suite.register_case(&factory);

        // Held by its concrete type because the test reads a field that this struct adds to the
        // listener interface.
        TestListenerCapturingTestSuiteResults* listener = new TestListenerCapturingTestSuiteResults();
        TestResult result;
        suite.run(*listener, result);
        // Copied before release(), which deletes the listener and the stored result with it.
        const TestResult captured = listener->m_test_suite_result;
        listener->release();

        EXPECT_EQ(1, captured.get_suite_failure_count());
    }

    TEST_CASE(Run_GivenTestSuiteRejectedByFilter_DoesNotReportTestSuiteExecution)
    {
        TestSuite suite("FakeTestSuite");

        ITestListener* listener = new FakeTestListener();
        TestResult result;
        suite.run(RejectAllFilter(), *listener, result);
        listener->release();

        EXPECT_EQ(0, result.get_suite_execution_count());
    }
}

TEST_SUITE(Foundation_Utility_Test_Assertions)
{
    // An empty type without a standard base, so the exception check below can recognise it by type
    // alone.
    struct Exception {};

    TEST_CASE(ExpectTrue_GivenTrue_Succeeds)
    {
        EXPECT_TRUE(true);
    }

    TEST_CASE(ExpectFalse_GivenFalse_Succeeds)
    {
        EXPECT_FALSE(false);
    }

    TEST_CASE(ExpectEq_GivenEqualValues_Succeeds)
    {
        EXPECT_EQ(42, 42);
    }

    TEST_CASE(ExpectArrayEq_GivenEqualArrays_Succeeds)
    {
        const int expected[] = { 1, 2, 3 };
        const int received[] = { 1, 2, 3 };

        // No length is passed, so it has to come from an array type; the sequence checks are told
        // their length instead.
        EXPECT_ARRAY_EQ(expected, received);
    }

    TEST_CASE(ExpectSequenceEq_GivenEqualArrays_Succeeds)
    {
        const int expected[] = { 1, 2, 3 };
        const std::vector<int> received = { 1, 2, 3 };

        // The operands are a plain array and a vector, so the check must accept different
        // container types. The length, 3, must not exceed the size of either.
        EXPECT_SEQUENCE_EQ(3, expected, received);
    }

    TEST_CASE(ExpectNeq_GivenDifferentValues_Succeeds)
    {
        EXPECT_NEQ(42, 43);
    }

    TEST_CASE(ExpectFeq_GivenEqualValues_Succeeds)
    {
        EXPECT_FEQ(42.0, 42.0);
    }

    TEST_CASE(ExpectArrayFeq_GivenEqualArrays_Succeeds)
    {
        const double expected[] = { 1.0, 2.0, 3.0 };
        const double received[] = { 1.0, 2.0, 3.0 };

        EXPECT_ARRAY_FEQ(expected, received);
    }

    TEST_CASE(ExpectSequenceFeq_GivenEqualArrays_Succeeds)
    {
        const double expected[] = { 1.0, 2.0, 3.0 };
        const double received[] = { 1.0, 2.0, 3.0 };

        EXPECT_SEQUENCE_FEQ(3, expected, received);
    }

    TEST_CASE(ExpectFneq_GivenDifferentValues_Succeeds)
    {
        EXPECT_FNEQ(42.0, 43.0);
    }

    TEST_CASE(ExpectException_GivenCodeThatThrowsExpectedException_Succeeds)
    {
        EXPECT_EXCEPTION(Exception,
        {
            throw Exception();
        });
    }
}
