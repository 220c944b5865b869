#pragma once

#include <vector>

// The test classes of the studio, each run with QTest::qExec by the test program.
struct StudioTestClass
{
    const char* m_name;
    int (*m_run)(int argc, char* argv[]);
};

std::vector<StudioTestClass>& studio_test_classes();

// Registers a QObject test class at start-up.
#define STUDIO_TEST_CLASS(ClassName)                                                \
    namespace                                                                       \
    {                                                                               \
        int run_##ClassName(int argc, char* argv[])                                 \
        {                                                                           \
            ClassName test_object;                                                  \
            return QTest::qExec(&test_object, argc, argv);                          \
        }                                                                           \
        const bool registered_##ClassName =                                         \
            (studio_test_classes().push_back({ #ClassName, &run_##ClassName }), true); \
    }
