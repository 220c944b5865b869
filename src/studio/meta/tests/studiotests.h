#pragma once

#include <vector>

// The test classes of the studio, each run with QTest::qExec by the test program. A class
// run on request only runs when the environment variable LANTERROW_STUDIO_TEST_CLASS names
// it, which runs that class alone (a test's own child process).
struct StudioTestClass
{
    const char* m_name;
    int (*m_run)(int argc, char* argv[]);
    bool        m_on_request;
};

std::vector<StudioTestClass>& studio_test_classes();

// Registers a QObject test class at start-up.
#define STUDIO_TEST_CLASS_RUN(ClassName, on_request)                                \
    namespace                                                                       \
    {                                                                               \
        int run_##ClassName(int argc, char* argv[])                                 \
        {                                                                           \
            ClassName test_object;                                                  \
            return QTest::qExec(&test_object, argc, argv);                          \
        }                                                                           \
        const bool registered_##ClassName =                                         \
            (studio_test_classes().push_back({ #ClassName, &run_##ClassName, on_request }), true); \
    }

#define STUDIO_TEST_CLASS(ClassName) STUDIO_TEST_CLASS_RUN(ClassName, false)
#define STUDIO_TEST_CLASS_ON_REQUEST(ClassName) STUDIO_TEST_CLASS_RUN(ClassName, true)
