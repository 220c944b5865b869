/*
 * Builds suites and cases from macros, so that writing a test also registers it. TEST_SUITE opens
 * a namespace with the suite class, the accessor current_test_suite__() and a static object whose
 * constructor registers the suite; the braces after the macro reopen that namespace. Each case
 * macro inside adds a case class, its factory and a static object that registers the factory.
 * Static objects of one source file are initialised from top to bottom, which puts the suite
 * before its cases and keeps the cases in written order. Between source files the language
 * promises no such order.
 */
#pragma once

#include "foundation/utility/test/itestcase.h"
#include "foundation/utility/test/itestcasefactory.h"
#include "foundation/utility/test/itestlistener.h"
#include "foundation/utility/test/testresult.h"
#include "foundation/utility/test/testsuite.h"
#include "foundation/utility/test/testsuiterepository.h"

//
// Declaration of built-in test suites and cases. A suite registers itself with
// the process-wide repository while the library loads, then its cases in the
// order in which they are written:
//
//   TEST_SUITE(Foundation_Math_AABB)
//   {
//       TEST_CASE(ConstructWithMinMax) { ... }
//       TEST_CASE_F(Grow, Fixture) { ... }
//   }
//

#define TEST_SUITE(Name)                                                                \
    namespace TestSuite##Name                                                           \
    {                                                                                   \
        struct TestSuite##Name                                                          \
          : public foundation::TestSuite                                                \
        {                                                                               \
            TestSuite##Name() : foundation::TestSuite(#Name) {}                         \
        };                                                                              \
                                                                                        \
        foundation::TestSuite& current_test_suite__()                                   \
        {                                                                               \
            static TestSuite##Name suite;                                               \
            return suite;                                                               \
        }                                                                               \
                                                                                        \
        struct RegisterTestSuite##Name                                                  \
        {                                                                               \
            RegisterTestSuite##Name()                                                   \
            {                                                                           \
                foundation::TestSuiteRepository::instance().register_suite(             \
                    &current_test_suite__());                                           \
            }                                                                           \
        };                                                                              \
                                                                                        \
        static RegisterTestSuite##Name RegisterTestSuite##Name##_instance__;            \
    }                                                                                   \
    namespace TestSuite##Name

// For the name Grow this yields TestCaseGrow, TestCaseGrowFactory and RegisterTestCaseGrow, and
// both get_name() methods return "Grow", the text that a filter sees. current_test_suite__() is
// found in the enclosing namespace, so the macro must stand inside a TEST_SUITE block, and a name
// can be used once per suite. The suite and the factory are local statics: the suite exists as
// soon as it is first asked for, and the factory outlives the constructor that registers its
// address. The macro ends with the head of run(), so the braces after it become the body, with
// listener__ and case_result__ in scope.
#define FOUNDATION_TEST_CASE_IMPL__(Name, ...)                                          \
    struct TestCase##Name                                                               \
      : public foundation::ITestCase __VA_ARGS__                                        \
    {                                                                                   \
        const char* get_name() const override { return #Name; }                         \
                                                                                        \
        void run(                                                                       \
            foundation::ITestListener&  listener__,                                     \
            foundation::TestResult&     case_result__) override;                        \
    };                                                                                  \
                                                                                        \
    struct TestCase##Name##Factory                                                      \
      : public foundation::ITestCaseFactory                                             \
    {                                                                                   \
        const char* get_name() const override { return #Name; }                         \
        foundation::ITestCase* create() override { return new TestCase##Name(); }       \
    };                                                                                  \
                                                                                        \
    struct RegisterTestCase##Name                                                       \
    {                                                                                   \
        RegisterTestCase##Name()                                                        \
        {                                                                               \
            static TestCase##Name##Factory factory;                                     \
            current_test_suite__().register_case(&factory);                             \
        }                                                                               \
    };                                                                                  \
                                                                                        \
    static RegisterTestCase##Name RegisterTestCase##Name##_instance__;                  \
                                                                                        \
    void TestCase##Name::run(                                                           \
        foundation::ITestListener&  listener__,                                         \
        foundation::TestResult&     case_result__)

// Adds no further base class. TEST_CASE_F(Grow, Fixture) passes an empty argument and then public
// Fixture, so __VA_ARGS__ becomes ", public Fixture" and the case inherits from both, which lets
// the test body use the fixture's public and protected members directly. A fixture constructor
// that throws does so within create(), and TestSuite::run_case() counts that as a failed case. The
// fixture is destroyed together with the case object. Since the name is handed on to a second
// macro, a case name that is itself a macro is expanded first.
#define TEST_CASE(Name) FOUNDATION_TEST_CASE_IMPL__(Name)

// Every case object gets its own, freshly constructed fixture.
#define TEST_CASE_F(Name, Fixture) FOUNDATION_TEST_CASE_IMPL__(Name, , public Fixture)
