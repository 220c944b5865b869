#pragma once

#include "foundation/math/scalar.h"
#include "foundation/utility/roundtripfloattext.h"
#include "foundation/utility/test/exceptionassertionfailure.h"
#include "foundation/utility/tostring.h"

#include <cstddef>
#include <string>
#include <type_traits>

namespace foundation { class ITestListener; }
namespace foundation { class TestSuite; }

//
// Assertions of the built-in test cases. Each counts one executed assertion;
// a failed one counts a failure and reports through the case's listener. The
// EXPECT_ forms let the case go on, the ASSERT_ forms then end it.
//
// Comparisons take the expected value first: EXPECT_EQ(expected, received).
//

namespace foundation {
namespace test_impl {

// "expected: <operand> <op> <expected>\nreceived: <operand> == <received>".
void report_value_failure(
    ITestListener&      listener,
    const TestSuite&    test_suite,
    const char*         test_case_name,
    const char*         file,
    const std::size_t   line,
    const char*         operand,
    const char*         op,
    const std::string&  expected,
    const std::string&  received);

// "expected: <code> throws exception <type>\nreceived: no exception".
void report_exception_failure(
    ITestListener&      listener,
    const TestSuite&    test_suite,
    const char*         test_case_name,
    const char*         file,
    const std::size_t   line,
    const char*         code,
    const char*         exception_type);

// Operands as failure reports print them: floating-point values, alone or inside
// vectors and colours, with the digits that read back the same value.
template <typename T>
std::string value_text(const T& value)
{
    const RoundTripFloatText round_trip;
    return to_string(value);
}

template <typename T>
std::string value_text(const T values[], const std::size_t count)
{
    const RoundTripFloatText round_trip;
    return to_string(values, count);
}

// Character strings compare by their text, as they print, not by their address.
template <typename T>
struct IsCString
  : public std::integral_constant<
        bool,
        std::is_same<typename std::decay<T>::type, char*>::value ||
        std::is_same<typename std::decay<T>::type, const char*>::value>
{
};

bool are_c_strings_equal(const char* expected, const char* received);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"

template <typename E, typename R>
bool is_equal(const E& expected, const R& received)
{
    if constexpr (IsCString<E>::value && IsCString<R>::value)
        return are_c_strings_equal(expected, received);
    else return expected == received;
}

template <typename E, typename R>
bool is_less(const E& expected, const R& received)
{
    return received < expected;
}

template <typename E, typename R>
bool is_greater(const E& expected, const R& received)
{
    return received > expected;
}

#pragma GCC diagnostic pop

template <typename E, typename R>
bool is_feq(const E& expected, const R& received)
{
    return feq(received, static_cast<R>(expected));
}

template <typename E, typename R, typename Eps>
bool is_feq(const E& expected, const R& received, const Eps eps)
{
    return feq(received, static_cast<R>(expected), eps);
}

template <typename E, typename R>
bool is_sequence_equal(const std::size_t count, const E& expected, const R& received)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!is_equal(expected[i], received[i]))
            return false;
    }

    return true;
}

template <typename E, typename R>
bool is_sequence_feq(const std::size_t count, const E& expected, const R& received)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!is_feq(expected[i], received[i]))
            return false;
    }

    return true;
}

template <typename E, typename R, typename Eps>
bool is_sequence_feq(const std::size_t count, const E& expected, const R& received, const Eps eps)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (!is_feq(expected[i], received[i], eps))
            return false;
    }

    return true;
}

template <typename T, std::size_t N>
constexpr std::size_t array_size(const T (&)[N])
{
    return N;
}

}   // namespace test_impl
}   // namespace foundation

// The operands of a check are the arguments of one call of a generic lambda, so
// that each is evaluated exactly once, the report prints the values the check saw,
// and temporaries made by the operands live until the check is over.
#define FOUNDATION_CHECK__(condition, report, fatal)                                    \
    case_result__.signal_assertion_execution();                                         \
    if (!(condition))                                                                   \
    {                                                                                   \
        case_result__.signal_assertion_failure();                                       \
        report;                                                                         \
        if (fatal)                                                                      \
            throw foundation::ExceptionAssertionFailure();                              \
    }

#define FOUNDATION_REPORT_VALUE__(operand, op, expected_text, received_text)            \
    foundation::test_impl::report_value_failure(                                        \
        listener__, current_test_suite__(), get_name(), __FILE__, __LINE__,             \
        operand, op, expected_text, received_text)

#define FOUNDATION_CHECK_TRUTH__(expr, expected, fatal)                                 \
    [&](const bool value__)                                                             \
    {                                                                                   \
        FOUNDATION_CHECK__(                                                             \
            value__ == expected,                                                        \
            FOUNDATION_REPORT_VALUE__(#expr, "==", #expected,                           \
                foundation::test_impl::value_text(value__)),                            \
            fatal)                                                                      \
    }(static_cast<bool>(expr))

// The predicate names the operands expected__, received__ and eps__.
#define FOUNDATION_CHECK_VALUE__(predicate, op, fatal, expected, received, eps)         \
    [&](const auto& expected__, const auto& received__, const auto& eps__)              \
    {                                                                                   \
        FOUNDATION_CHECK__(                                                             \
            predicate,                                                                  \
            FOUNDATION_REPORT_VALUE__(#received, op,                                    \
                foundation::test_impl::value_text(expected__),                          \
                foundation::test_impl::value_text(received__)),                         \
            fatal)                                                                      \
    }(expected, received, eps)

// The predicate and the length name the operands length__, expected__, received__
// and eps__; the predicate also names the length as count__.
#define FOUNDATION_CHECK_SEQUENCE__(predicate, length, count, expected, received, eps)  \
    [&](const std::size_t length__, const auto& expected__, const auto& received__,     \
        const auto& eps__)                                                              \
    {                                                                                   \
        const std::size_t count__ = length;                                             \
        FOUNDATION_CHECK__(                                                             \
            predicate,                                                                  \
            FOUNDATION_REPORT_VALUE__(#received, "==",                                  \
                foundation::test_impl::value_text(&(expected__)[0], count__),           \
                foundation::test_impl::value_text(&(received__)[0], count__)),          \
            false)                                                                      \
    }(count, expected, received, eps)

#define FOUNDATION_CHECK_EXCEPTION__(ExceptionType, fatal, ...)                         \
    do                                                                                  \
    {                                                                                   \
        case_result__.signal_assertion_execution();                                     \
        bool caught__ = false;                                                          \
        try                                                                             \
        {                                                                               \
            __VA_ARGS__;                                                                \
        }                                                                               \
        catch (const ExceptionType&)                                                    \
        {                                                                               \
            caught__ = true;                                                            \
        }                                                                               \
        if (!caught__)                                                                  \
        {                                                                               \
            case_result__.signal_assertion_failure();                                   \
            foundation::test_impl::report_exception_failure(                            \
                listener__, current_test_suite__(), get_name(), __FILE__, __LINE__,     \
                #__VA_ARGS__, #ExceptionType);                                          \
            if (fatal)                                                                  \
                throw foundation::ExceptionAssertionFailure();                          \
        }                                                                               \
    } while (false)

#define EXPECT_TRUE(expr)   FOUNDATION_CHECK_TRUTH__(expr, true, false)
#define EXPECT_FALSE(expr)  FOUNDATION_CHECK_TRUTH__(expr, false, false)
#define ASSERT_TRUE(expr)   FOUNDATION_CHECK_TRUTH__(expr, true, true)
#define ASSERT_FALSE(expr)  FOUNDATION_CHECK_TRUTH__(expr, false, true)

#define EXPECT_EQ(expected, received)                                                   \
    FOUNDATION_CHECK_VALUE__(foundation::test_impl::is_equal(expected__, received__),   \
        "==", false, expected, received, 0)
#define EXPECT_NEQ(expected, received)                                                  \
    FOUNDATION_CHECK_VALUE__(!foundation::test_impl::is_equal(expected__, received__),  \
        "!=", false, expected, received, 0)
#define ASSERT_EQ(expected, received)                                                   \
    FOUNDATION_CHECK_VALUE__(foundation::test_impl::is_equal(expected__, received__),   \
        "==", true, expected, received, 0)
#define ASSERT_NEQ(expected, received)                                                  \
    FOUNDATION_CHECK_VALUE__(!foundation::test_impl::is_equal(expected__, received__),  \
        "!=", true, expected, received, 0)

// Holds when received < expected (EXPECT_LT) or received > expected (EXPECT_GT).
#define EXPECT_LT(expected, received)                                                   \
    FOUNDATION_CHECK_VALUE__(foundation::test_impl::is_less(expected__, received__),    \
        "<", false, expected, received, 0)
#define EXPECT_GT(expected, received)                                                   \
    FOUNDATION_CHECK_VALUE__(foundation::test_impl::is_greater(expected__, received__), \
        ">", false, expected, received, 0)

#define EXPECT_FEQ(expected, received)                                                  \
    FOUNDATION_CHECK_VALUE__(foundation::test_impl::is_feq(expected__, received__),     \
        "==", false, expected, received, 0)
#define EXPECT_FEQ_EPS(expected, received, eps)                                         \
    FOUNDATION_CHECK_VALUE__(                                                           \
        foundation::test_impl::is_feq(expected__, received__, eps__),                   \
        "==", false, expected, received, eps)
#define EXPECT_FNEQ(expected, received)                                                 \
    FOUNDATION_CHECK_VALUE__(!foundation::test_impl::is_feq(expected__, received__),    \
        "!=", false, expected, received, 0)
#define EXPECT_FNEQ_EPS(expected, received, eps)                                        \
    FOUNDATION_CHECK_VALUE__(                                                           \
        !foundation::test_impl::is_feq(expected__, received__, eps__),                  \
        "!=", false, expected, received, eps)

// The expected operand is a C array whose size fixes the comparison length.
#define EXPECT_ARRAY_EQ(expected, received)                                             \
    FOUNDATION_CHECK_SEQUENCE__(                                                        \
        foundation::test_impl::is_sequence_equal(count__, expected__, received__),      \
        foundation::test_impl::array_size(expected__), 0, expected, received, 0)
#define EXPECT_ARRAY_FEQ(expected, received)                                            \
    FOUNDATION_CHECK_SEQUENCE__(                                                        \
        foundation::test_impl::is_sequence_feq(count__, expected__, received__),        \
        foundation::test_impl::array_size(expected__), 0, expected, received, 0)
#define EXPECT_ARRAY_FEQ_EPS(expected, received, eps)                                   \
    FOUNDATION_CHECK_SEQUENCE__(                                                        \
        foundation::test_impl::is_sequence_feq(count__, expected__, received__, eps__), \
        foundation::test_impl::array_size(expected__), 0, expected, received, eps)

// Compare the first count elements of two indexable sequences.
#define EXPECT_SEQUENCE_EQ(count, expected, received)                                   \
    FOUNDATION_CHECK_SEQUENCE__(                                                        \
        foundation::test_impl::is_sequence_equal(count__, expected__, received__),      \
        length__, count, expected, received, 0)
#define EXPECT_SEQUENCE_FEQ(count, expected, received)                                  \
    FOUNDATION_CHECK_SEQUENCE__(                                                        \
        foundation::test_impl::is_sequence_feq(count__, expected__, received__),        \
        length__, count, expected, received, 0)
#define EXPECT_SEQUENCE_FEQ_EPS(count, expected, received, eps)                         \
    FOUNDATION_CHECK_SEQUENCE__(                                                        \
        foundation::test_impl::is_sequence_feq(count__, expected__, received__, eps__), \
        length__, count, expected, received, eps)

// Holds when the code throws ExceptionType or a type derived from it; any other
// exception leaves the case.
#define EXPECT_EXCEPTION(ExceptionType, ...)                                            \
    FOUNDATION_CHECK_EXCEPTION__(ExceptionType, false, __VA_ARGS__)
#define ASSERT_EXCEPTION(ExceptionType, ...)                                            \
    FOUNDATION_CHECK_EXCEPTION__(ExceptionType, true, __VA_ARGS__)
