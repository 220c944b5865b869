/*
 * Pins down the exact text, position, type and count of what the framework reports. Most tests
 * call Fixture::run_case, which wraps a fake case in a factory and a suite, runs it into the
 * fixture's listener and result, and leaves both for the test to inspect. The messages quote the
 * source text of the checked operands, so rewording an operand in a fake case changes the string
 * its test expects. The later tests run suites and repositories directly to check filtering,
 * running totals and the forwarding of events by a listener collection.
 */
#include "foundation/math/vector.h"
#include "foundation/math/textforms.h"
#include "foundation/utility/countof.h"
#include "foundation/utility/filter/regexfilter.h"
#include "foundation/utility/test.h"
#include "foundation/utility/test/testlistenercollection.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using namespace foundation;

// What failed checks and escaping exceptions report, and how runs count them. The
// fake cases below fail on purpose inside private suites; the real cases check what
// reached the listener.
TEST_SUITE(Foundation_Utility_Test_Reports)
{
    // One call of write(). The strings are owned copies, because the messages are read after the
    // suite and factory of the run are gone.
    struct Message
    {
        std::string         m_case_name;
        std::string         m_file;
        std::size_t         m_line;
        TestMessage::Type   m_type;
        std::string         m_text;
    };

    struct CapturingListener
      : public TestListenerBase
    {
        std::vector<Message>    m_messages;
        // One line per begin or end event, such as "begin_case First", in order of arrival, so a
        // single string comparison checks both content and order.
        std::string             m_events;

        void release() override
        {
            // Valid for a listener made with new; the one inside Fixture is a member, so release()
            // must not be called on that one.
            delete this;
        }

        void begin_suite(const TestSuite& test_suite) override
        {
            m_events += std::string("begin_suite ") + test_suite.get_name() + "\n";
        }

        void end_suite(
            const TestSuite&    test_suite,
            const TestResult&   test_suite_result,
            const TestResult&   cumulated_result) override
        {
            m_events += std::string("end_suite ") + test_suite.get_name() + "\n";
        }

        void begin_case(const TestSuite& test_suite, const char* test_case_name) override
        {
            m_events += std::string("begin_case ") + test_case_name + "\n";
        }

        void end_case(
            const TestSuite&    test_suite,
            const char*         test_case_name,
            const TestResult&   test_suite_result,
            const TestResult&   test_case_result,
            const TestResult&   cumulated_result) override
        {
            m_events += std::string("end_case ") + test_case_name + "\n";
        }

        void write(
            const TestSuite&        test_suite,
            const char*             test_case_name,
            const char*             file,
            const std::uint64_t     line,
            const TestMessage::Type message_type,
            const char*             message) override
        {
            // The case name, file and message each build a std::string, so none of the three
            // pointers may be null.
            m_messages.push_back(Message{ test_case_name, file, line, message_type, message });
        }
    };

    // Lines of the checks of the fake cases, as they run.
    std::vector<std::size_t>& check_lines()
    {
        // Shared by the fake cases that write it and the tests that read it. It outlives each run,
        // which is why run_case empties it first.
        static std::vector<std::size_t> lines;
        return lines;
    }

    // Case must have a static name() and a default constructor. The name comes from the type
    // because the factory has to answer before a case exists, or when constructing one throws.
    template <typename Case>
    struct FakeFactory
      : public ITestCaseFactory
    {
        const char* get_name() const override
        {
            return Case::name();
        }

        ITestCase* create() override
        {
            return new Case();
        }
    };

    // The run of one case through a private suite.
    struct Fixture
    {
        // Neither member is reset by run_case, so several runs in one test add up: four calls with
        // one failing case each leave four messages and four case failures.
        CapturingListener   m_listener;
        TestResult          m_result;

        template <typename Case>
        void run_case()
        {
            check_lines().clear();

            // Factory and suite live for this call alone; the factory comes first so that it
            // outlives the suite that is given its address.
            FakeFactory<Case> factory;
            TestSuite suite("FakeTestSuite");
            suite.register_case(&factory);
            suite.run(m_listener, m_result);
        }
    };

// Declares the case and opens the definition of its run(), so the braces after the macro become
// the body. The checks in a body report through the two parameters, whose names therefore have to
// stay as they are. The out-of-class definition limits the macro to namespace scope. The
// stringized name is what the tests later expect as the case name.
#define FAKE_CASE(Name)                                                                 \
    struct Name                                                                         \
      : public ITestCase                                                                \
    {                                                                                   \
        static const char* name() { return #Name; }                                     \
        const char* get_name() const override { return name(); }                        \
        void run(ITestListener& listener__, TestResult& case_result__) override;        \
    };                                                                                  \
    void Name::run(ITestListener& listener__, TestResult& case_result__)

// Must stand on the same source line as the check it follows, since __LINE__ is the line where the
// macro is used.
#define RECORD_LINE() check_lines().push_back(__LINE__)

    // With x = 3 and d = 1.5 all eight checks fail. 1.25 and 1.5 are exact in binary, so they
    // print in short form.
    FAKE_CASE(FailingValueChecks)
    {
        const int x = 3;
        const double d = 1.5;

        EXPECT_TRUE(x == 4);        RECORD_LINE();
        EXPECT_FALSE(x == 3);       RECORD_LINE();
        EXPECT_EQ(4, x);            RECORD_LINE();
        EXPECT_NEQ(3, x);           RECORD_LINE();
        // The bound comes first and the tested value second: this checks x < 1, which fails for 3,
        // and the next one checks x > 5.
        EXPECT_LT(1, x);            RECORD_LINE();
        EXPECT_GT(5, x);            RECORD_LINE();
        EXPECT_FEQ(1.25, d);        RECORD_LINE();
        EXPECT_FNEQ(1.5, d);        RECORD_LINE();
    }

    TEST_CASE_F(FailedValueChecks_ReportOperandOperatorAndBothValues, Fixture)
    {
        run_case<FailingValueChecks>();

        // In the order of the checks above, since the loop pairs the entries by index with the
        // messages and the recorded lines.
        const char* const Expected[] =
        {
            "expected: x == 4 == true\nreceived: x == 4 == false",
            "expected: x == 3 == false\nreceived: x == 3 == true",
            "expected: x == 4\nreceived: x == 3",
            "expected: x != 3\nreceived: x == 3",
            "expected: x < 1\nreceived: x == 3",
            "expected: x > 5\nreceived: x == 3",
            "expected: d == 1.25\nreceived: d == 1.5",
            "expected: d != 1.5\nreceived: d == 1.5"
        };

        // Fatal checks, because the loop indexes all three lists by the same i and would run past
        // the end of a shorter one.
        ASSERT_EQ(countof(Expected), m_listener.m_messages.size());
        ASSERT_EQ(countof(Expected), check_lines().size());

        for (std::size_t i = 0; i < countof(Expected); ++i)
        {
            const Message& message = m_listener.m_messages[i];
            EXPECT_EQ(Expected[i], message.m_text);
            EXPECT_EQ("FailingValueChecks", message.m_case_name);
            // The expected path begins at foundation, without the src directory above it.
            EXPECT_EQ("foundation/meta/tests/test_testreports.cpp", message.m_file);
            EXPECT_EQ(check_lines()[i], message.m_line);
            EXPECT_EQ(TestMessage::AssertionFailure, message.m_type);
        }

        // Each failed check counts separately, but eight failures within one case still make a
        // single case failure and a single suite failure.
        EXPECT_EQ(8, m_result.get_assertion_execution_count());
        EXPECT_EQ(8, m_result.get_assertion_failure_count());
        EXPECT_EQ(1, m_result.get_case_execution_count());
        EXPECT_EQ(1, m_result.get_case_failure_count());
        EXPECT_EQ(1, m_result.get_suite_failure_count());
    }

    FAKE_CASE(FailingSequenceAndExceptionChecks)
    {
        // Differs from b in the last element alone, yet the report is expected to list all three
        // values of both.
        const int expected[] = { 1, 2, 3 };
        const int b[] = { 1, 2, 4 };
        const std::vector<double> v = { 0.5, 2.0 };

        EXPECT_ARRAY_EQ(expected, b);
        EXPECT_SEQUENCE_EQ(3, expected, b);
        // Compares ints with doubles: 1 against 0.5 fails, 2 against 2.0 would hold. Both elements
        // are printed, each side in its own type's format.
        EXPECT_SEQUENCE_FEQ(2, expected, v);
        // v has two elements, so at(0) does not throw and the check fails for lack of an
        // exception.
        EXPECT_EXCEPTION(std::runtime_error, { v.at(0); });
    }

    TEST_CASE_F(FailedSequenceAndExceptionChecks_ReportEveryElementOrTheCode, Fixture)
    {
        run_case<FailingSequenceAndExceptionChecks>();

        const char* const Expected[] =
        {
            "expected: b == 1 2 3\nreceived: b == 1 2 4",
            "expected: b == 1 2 3\nreceived: b == 1 2 4",
            "expected: v == 1 2\nreceived: v == 0.5 2",
            "expected: { v.at(0); } throws exception std::runtime_error\nreceived: no exception"
        };

        ASSERT_EQ(countof(Expected), m_listener.m_messages.size());

        for (std::size_t i = 0; i < countof(Expected); ++i)
            EXPECT_EQ(Expected[i], m_listener.m_messages[i].m_text);

        // A sequence check counts as one assertion whatever its length, so four checks give 4, not
        // one per element.
        EXPECT_EQ(4, m_result.get_assertion_execution_count());
        EXPECT_EQ(4, m_result.get_assertion_failure_count());
    }

    FAKE_CASE(FailingChecksOfNearlyEqualFloatingPointValues)
    {
        // The next double above 1 is 1 + 2^-52; with fewer than 17 significant digits it would
        // print as 1 and the report would show two equal values.
        const double d = std::nextafter(1.0, 2.0);
        // The float just below 10. Adding 1.0e-4f gives about 10.0000992, some 1e-5 away in
        // relative terms, which is beyond the float tolerance.
        const float f = std::nextafter(10.0f, 0.0f);
        // The second component is 0.25 + 2^-25, which prints as 0.25000003 with nine significant
        // digits; the report applies the same precision to vector components.
        const Vector2f v(0.5f, std::nextafter(0.25f, 1.0f));

        EXPECT_EQ(1.0, d);
        EXPECT_FEQ(10.0f, f + 1.0e-4f);
        EXPECT_EQ(Vector2f(0.5f, 0.25f), v);
    }

    TEST_CASE_F(FailedChecks_PrintFloatingPointValuesWithTheDigitsThatReadBackTheSameValue, Fixture)
    {
        run_case<FailingChecksOfNearlyEqualFloatingPointValues>();

        const char* const Expected[] =
        {
            "expected: d == 1\nreceived: d == 1.0000000000000002",
            "expected: f + 1.0e-4f == 10\nreceived: f + 1.0e-4f == 10.0000992",
            "expected: v == 0.5 0.25\nreceived: v == 0.5 0.25000003"
        };

        ASSERT_EQ(countof(Expected), m_listener.m_messages.size());

        for (std::size_t i = 0; i < countof(Expected); ++i)
            EXPECT_EQ(Expected[i], m_listener.m_messages[i].m_text);

        // Outside a report, values keep their default text.
        EXPECT_EQ("1", to_string(std::nextafter(1.0, 2.0)));
    }

    // Each call counts one evaluation and returns the number of evaluations so far.
    std::size_t& evaluation_count()
    {
        // Keeps its value between runs; it is returned by reference so that a fake case can set it
        // back to 0.
        static std::size_t count = 0;
        return count;
    }

    std::size_t evaluate()
    {
        return ++evaluation_count();
    }

    const std::size_t* evaluate_sequence()
    {
        static std::size_t values[2];
        // A single evaluation fills both elements. The array is static, so the returned pointer
        // stays valid, but the next call overwrites the values behind it.
        values[0] = values[1] = evaluate();
        return values;
    }

    std::size_t evaluate_length()
    {
        // Counts like the other helpers but returns a fixed 2, the size of the zeros array, so the
        // counter never affects how far the check reads.
        evaluate();
        return 2;
    }

    FAKE_CASE(FailingChecksOfOperandsWithSideEffects)
    {
        const std::size_t zeros[] = { 0, 0 };

        // From 0, each evaluate() returns its call number, so the reported values show which
        // evaluation a check used: 1, 2, 3 and 4 for the first four checks. A check that evaluated
        // an operand again for its report would print a later number.
        evaluation_count() = 0;
        EXPECT_TRUE(evaluate() == 0);
        EXPECT_EQ(evaluate(), 0);
        EXPECT_EQ(0, evaluate());
        EXPECT_FEQ(0.5, static_cast<double>(evaluate()));
        // Uses two evaluations. The expected report shows 5 5, so the sequence is evaluated before
        // the length, which takes number 6.
        EXPECT_SEQUENCE_EQ(evaluate_length(), zeros, evaluate_sequence());
        // The received operand is a plain pointer, so the number of elements has to come from
        // zeros.
        EXPECT_ARRAY_EQ(zeros, evaluate_sequence());
    }

    TEST_CASE_F(FailedChecks_EvaluateEachOperandOnceAndReportWhatTheyChecked, Fixture)
    {
        run_case<FailingChecksOfOperandsWithSideEffects>();

        const char* const Expected[] =
        {
            "expected: evaluate() == 0 == true\nreceived: evaluate() == 0 == false",
            "expected: 0 == 2\nreceived: 0 == 0",
            "expected: evaluate() == 0\nreceived: evaluate() == 3",
            "expected: static_cast<double>(evaluate()) == 0.5\nreceived: static_cast<double>(evaluate()) == 4",
            "expected: evaluate_sequence() == 0 0\nreceived: evaluate_sequence() == 5 5",
            "expected: evaluate_sequence() == 0 0\nreceived: evaluate_sequence() == 7 7"
        };

        ASSERT_EQ(countof(Expected), m_listener.m_messages.size());

        for (std::size_t i = 0; i < countof(Expected); ++i)
            EXPECT_EQ(Expected[i], m_listener.m_messages[i].m_text);

        // Six checks but seven evaluations: one for each, plus a second for the length of the
        // sequence check.
        EXPECT_EQ(7, evaluation_count());
        EXPECT_EQ(6, m_result.get_assertion_failure_count());
    }

    FAKE_CASE(PassingApproximateChecks)
    {
        EXPECT_FEQ(0.0, 0.0);
        // Together with the checks below this brackets the default double tolerance near 1: a
        // difference of 1.0e-14 is accepted and 1.0e-13 is not. For float, 1.0e-6 is still
        // accepted.
        EXPECT_FEQ(1.0, 1.0 - 1.0e-14);
        EXPECT_FEQ(1.0, 1.0 + 1.0e-14);
        EXPECT_FEQ(1.0f, 1.0f - 1.0e-6f);
        EXPECT_FEQ(1.0f, 1.0f + 1.0e-6f);
        EXPECT_FNEQ(1.0e-7, 0.0);
        EXPECT_FNEQ(1.0, 1.0 + 1.0e-13);
        // The tolerance is relative: 0.05 / 100 = 0.0005 is within 0.001, although the absolute
        // difference of 0.05 is not. Below, 0.2 / 100 = 0.002 exceeds it.
        EXPECT_FEQ_EPS(100.0, 100.05, 0.001);
        EXPECT_FNEQ_EPS(100.0, 100.2, 0.001);
    }

    TEST_CASE_F(ApproximateChecks_HoldWithinTheDefaultTolerances, Fixture)
    {
        run_case<PassingApproximateChecks>();

        // Passing checks are counted as executed but send no message.
        EXPECT_EQ(9, m_result.get_assertion_execution_count());
        EXPECT_EQ(0, m_result.get_assertion_failure_count());
        EXPECT_TRUE(m_listener.m_messages.empty());
    }

    FAKE_CASE(PassingCharacterStringChecks)
    {
        // A modifiable array has its own address, so comparing it with the literal "tile" succeeds
        // by text and would fail by pointer.
        char buffer[] = "tile";
        const char* const text = buffer;
        const char* const null = nullptr;
        const char* const names[] = { "a", "b" };
        // buffer + 4 points at the terminator after the four letters of "tile", so this entry is a
        // string of length zero.
        const char* const copies[] = { buffer + 4, "b" };

        EXPECT_EQ("tile", buffer);
        EXPECT_EQ("tile", text);
        EXPECT_NEQ("frame", text);
        // A null pointer differs from any text and equals another null pointer, so the comparison
        // must test for null before reading characters.
        EXPECT_NEQ(null, text);
        EXPECT_EQ(null, static_cast<const char*>(nullptr));
        EXPECT_NEQ(names[0], copies[0]);
        // Starts at the second entry of both arrays, so the single pair compared is "b" with "b";
        // sequence elements are compared by text too.
        EXPECT_SEQUENCE_EQ(1, &names[1], &copies[1]);
    }

    TEST_CASE_F(EqualityChecks_CompareCharacterStringsByTheirText, Fixture)
    {
        run_case<PassingCharacterStringChecks>();

        EXPECT_EQ(7, m_result.get_assertion_execution_count());
        EXPECT_EQ(0, m_result.get_assertion_failure_count());
    }

    FAKE_CASE(FatalCheckThenPlainCheck)
    {
        // The fatal form leaves the case here, so the check below is not reached. Were it reached,
        // the test would see two messages and two executions.
        ASSERT_TRUE(false);
        EXPECT_TRUE(false);
    }

    TEST_CASE_F(FatalCheck_EndsTheCaseAfterItsReport, Fixture)
    {
        run_case<FatalCheckThenPlainCheck>();

        ASSERT_EQ(1, m_listener.m_messages.size());
        EXPECT_EQ("expected: false == true\nreceived: false == false", m_listener.m_messages[0].m_text);
        EXPECT_EQ(1, m_result.get_assertion_execution_count());
        EXPECT_EQ(1, m_result.get_assertion_failure_count());
        EXPECT_EQ(1, m_result.get_case_failure_count());
    }

    FAKE_CASE(UnrelatedExceptionInExceptionCheck)
    {
        // std::runtime_error does not derive from std::logic_error, so the exception passes
        // through the check and is caught by the suite that runs the case.
        EXPECT_EXCEPTION(std::logic_error, { throw std::runtime_error("other"); });
    }

    TEST_CASE_F(ExceptionCheck_GivenUnrelatedException_FailsTheCaseWithoutAssertionFailure, Fixture)
    {
        run_case<UnrelatedExceptionInExceptionCheck>();

        ASSERT_EQ(1, m_listener.m_messages.size());
        EXPECT_EQ(TestMessage::TestCaseFailure, m_listener.m_messages[0].m_type);
        EXPECT_EQ("an unexpected exception was caught: other", m_listener.m_messages[0].m_text);
        // The check counts as executed before its code runs, but not as failed; the failure is
        // charged to the case, with the message type to match.
        EXPECT_EQ(1, m_result.get_assertion_execution_count());
        EXPECT_EQ(0, m_result.get_assertion_failure_count());
        EXPECT_EQ(1, m_result.get_case_failure_count());
    }

    struct EmptyException
      : public std::exception
    {
        const char* what() const noexcept override { return ""; }
    };

    FAKE_CASE(ThrowsStandardException) { throw std::runtime_error("boom"); }
    FAKE_CASE(ThrowsExceptionWithoutText) { throw EmptyException(); }
    // An int has no what(), so the report can give no details.
    FAKE_CASE(ThrowsInteger) { throw 42; }

    struct ThrowingFixture
    {
        ThrowingFixture() { throw std::runtime_error("no input"); }
    };

    // The base constructor throws, so create() throws and run() is never entered. The suite must
    // therefore guard the creation of a case as well as its run.
    struct CaseWithThrowingFixture
      : public ITestCase
      , public ThrowingFixture
    {
        // Written by hand, as FAKE_CASE allows no second base class; FakeFactory needs the static
        // form.
        static const char* name() { return "CaseWithThrowingFixture"; }
        const char* get_name() const override { return name(); }
        void run(ITestListener& listener, TestResult& case_result) override {}
    };

    TEST_CASE_F(EscapingExceptions_AreReportedAsTestCaseFailuresOfTheFramework, Fixture)
    {
        // Each call runs a new suite into the same listener and result, hence four case failures
        // and four suite failures at the end.
        run_case<ThrowsStandardException>();
        run_case<ThrowsExceptionWithoutText>();
        run_case<ThrowsInteger>();
        run_case<CaseWithThrowingFixture>();

        struct Report
        {
            const char*     m_case_name;
            std::size_t     m_line;
            const char*     m_text;
        };

        // The numbers are source lines of testsuite.cpp, where the framework reports the
        // exception, so they must be updated when those lines move. Standard exceptions with
        // details share one line, whether thrown by run() or by the constructor.
        const Report Expected[] =
        {
            { "ThrowsStandardException", 214, "an unexpected exception was caught: boom" },
            { "ThrowsExceptionWithoutText", 226, "an unexpected exception was caught (no details available)." },
            { "ThrowsInteger", 240, "an unexpected exception was caught (no details available)." },
            { "CaseWithThrowingFixture", 214, "an unexpected exception was caught: no input" }
        };

        ASSERT_EQ(countof(Expected), m_listener.m_messages.size());

        for (std::size_t i = 0; i < countof(Expected); ++i)
        {
            const Message& message = m_listener.m_messages[i];
            EXPECT_EQ(Expected[i].m_case_name, message.m_case_name);
            EXPECT_EQ("foundation/utility/test/testsuite.cpp", message.m_file);
            EXPECT_EQ(Expected[i].m_line, message.m_line);
            EXPECT_EQ(TestMessage::TestCaseFailure, message.m_type);
            EXPECT_EQ(Expected[i].m_text, message.m_text);
        }

        EXPECT_EQ(4, m_result.get_case_execution_count());
        EXPECT_EQ(4, m_result.get_case_failure_count());
        EXPECT_EQ(4, m_result.get_suite_failure_count());
    }

    TEST_CASE_F(ListenerHelper_CutsLongMessagesTo4095Characters, Fixture)
    {
        const std::string text(5000, 'x');
        const TestSuite suite("FakeTestSuite");

        // The helper formats the text printf-style before passing it on. Of the 5000 characters
        // the first 4095 arrive and the other 905 are dropped, with no mark of the cut.
        TestListenerHelper::write(
            m_listener, suite, "Case", "file.cpp", 7, TestMessage::AssertionFailure, "%s", text.c_str());

        ASSERT_EQ(1, m_listener.m_messages.size());
        EXPECT_EQ(text.substr(0, 4095), m_listener.m_messages[0].m_text);
    }

    FAKE_CASE(First) {}
    FAKE_CASE(Second) {}

    // Declares factories before suites and suites before the repository, so everything registered
    // outlives what points to it. The registered addresses are those of members, so an object of
    // this type must not be copied or moved.
    struct TwoCaseSuite
    {
        FakeFactory<First>      m_first;
        FakeFactory<Second>     m_second;
        TestSuite               m_suite;
        TestSuite               m_empty_suite;
        TestSuiteRepository     m_repository;

        TwoCaseSuite()
          : m_suite("FakeTestSuite")
          , m_empty_suite("EmptyTestSuite")
        {
            m_suite.register_case(&m_first);
            m_suite.register_case(&m_second);
            // The empty suite is registered first; the event strings expected below show that it
            // produces no events.
            m_repository.register_suite(&m_empty_suite);
            m_repository.register_suite(&m_suite);
        }
    };

    TEST_CASE_F(Repository_GivenFilterAcceptingSuiteName_RunsEveryCaseOfTheSuite, Fixture)
    {
        TwoCaseSuite two_cases;
        // The pattern matches neither First nor Second, yet both run: once the suite name is
        // accepted, the cases are not filtered by their own names.
        two_cases.m_repository.run(RegExFilter("FakeTestSuite"), m_listener, m_result);

        EXPECT_EQ(
            "begin_suite FakeTestSuite\n"
            "begin_case First\nend_case First\n"
            "begin_case Second\nend_case Second\n"
            "end_suite FakeTestSuite\n",
            m_listener.m_events);
        EXPECT_EQ(1, m_result.get_suite_execution_count());
        EXPECT_EQ(2, m_result.get_case_execution_count());
    }

    TEST_CASE_F(Repository_GivenFilterAcceptingOneCaseName_RunsOnlyThatCase, Fixture)
    {
        TwoCaseSuite two_cases;
        // The pattern does not match the suite name, so the suite is entered because of its one
        // accepted case. First is skipped without any event.
        two_cases.m_repository.run(RegExFilter("^Second$"), m_listener, m_result);

        EXPECT_EQ(
            "begin_suite FakeTestSuite\n"
            "begin_case Second\nend_case Second\n"
            "end_suite FakeTestSuite\n",
            m_listener.m_events);
        EXPECT_EQ(1, m_result.get_suite_execution_count());
        EXPECT_EQ(1, m_result.get_case_execution_count());
    }

    struct ResultRecorder
      : public TestListenerBase
    {
        std::vector<std::uint64_t>  m_case_counts;
        std::uint64_t               m_suite_case_count = 0;
        std::uint64_t               m_cumulated_case_count = 0;

        void release() override
        {
            delete this;
        }

        // Case executions of the suite so far, of the case, and of the running total.
        void end_case(
            const TestSuite&    test_suite,
            const char*         test_case_name,
            const TestResult&   test_suite_result,
            const TestResult&   test_case_result,
            const TestResult&   cumulated_result) override
        {
            // Adds three entries per case, and the expected array in the test relies on this
            // order.
            m_case_counts.push_back(test_suite_result.get_case_execution_count());
            m_case_counts.push_back(test_case_result.get_case_execution_count());
            m_case_counts.push_back(cumulated_result.get_case_execution_count());
        }

        void end_suite(
            const TestSuite&    test_suite,
            const TestResult&   test_suite_result,
            const TestResult&   cumulated_result) override
        {
            m_suite_case_count = test_suite_result.get_case_execution_count();
            m_cumulated_case_count = cumulated_result.get_case_execution_count();
        }
    };

    TEST_CASE(Run_GivesRunningTotalsToEndCase_AndTheCallersResultToEndSuite)
    {
        TwoCaseSuite two_cases;
        ResultRecorder recorder;

        TestResult result;
        // Five earlier executions make the caller's result distinguishable from the suite's own
        // counts.
        result.signal_case_execution();
        result.signal_case_execution();
        result.signal_case_execution();
        result.signal_case_execution();
        result.signal_case_execution();

        two_cases.m_suite.run(recorder, result);

        // After First the suite has 1, the case 1 and the running total 5 + 1 = 6; after Second
        // they are 2, 1 and 7.
        const std::uint64_t Expected[] = { 1, 1, 6, 2, 1, 7 };
        EXPECT_SEQUENCE_EQ(countof(Expected), Expected, recorder.m_case_counts);
        EXPECT_EQ(2, recorder.m_suite_case_count);
        // Still 5: the caller's result does not yet include the suite when end_suite is called.
        // The 2 cases are added afterwards, which gives the 7 checked next.
        EXPECT_EQ(5, recorder.m_cumulated_case_count);
        EXPECT_EQ(7, result.get_case_execution_count());
    }

    struct NamedListener
      : public TestListenerBase
    {
        // A reference to a log shared by several listeners, which makes the order of calls between
        // them visible.
        std::string&        m_log;
        // The pointer is stored, not the text, so the name must outlive the listener; the test
        // passes literals.
        const char* const   m_name;

        NamedListener(std::string& log, const char* name)
          : m_log(log)
          , m_name(name)
        {
        }

        void release() override
        {
            delete this;
        }

        void begin_suite(const TestSuite& test_suite) override
        {
            m_log += m_name;
        }

        void write(
            const TestSuite&        test_suite,
            const char*             test_case_name,
            const char*             file,
            const std::uint64_t     line,
            const TestMessage::Type message_type,
            const char*             message) override
        {
            m_log += std::string(m_name) + ":" + message + " ";
        }
    };

    struct Collection
      : public TestListenerCollection
    {
        void release() override
        {
            delete this;
        }
    };

    TEST_CASE(ListenerCollection_ForwardsEventsInInsertionOrder)
    {
        std::string log;
        NamedListener first(log, "a");
        NamedListener second(log, "b");

        Collection collection;
        // The collection is given addresses of local listeners declared before it, so they outlive
        // it.
        collection.insert(&first);
        collection.insert(&second);

        const TestSuite suite("FakeTestSuite");
        collection.begin_suite(suite);
        collection.write(suite, "Case", "file.cpp", 1, TestMessage::AssertionFailure, "m");

        // begin_suite appends the bare names, giving "ab"; write then appends "a:m " and "b:m ".
        // One event therefore reaches both listeners before the next is forwarded.
        EXPECT_EQ("aba:m b:m ", log);
    }

#undef RECORD_LINE
#undef FAKE_CASE
}
