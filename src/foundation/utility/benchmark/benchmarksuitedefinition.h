/*
 * Expands suite and case declarations into static objects whose constructors do the registration.
 * A suite lives in a function-local static, so it is built on the first call of
 * current_benchmark_suite__(), and the cases reach their own suite through that name because they
 * are written inside its namespace. Within a source file, statics are constructed in the order of
 * their definitions, which puts the suite before its cases and fixes the order of the cases. That
 * accessor is an ordinary non-inline function, so a suite name must not be defined in two source
 * files of one program.
 */
#pragma once

#include "foundation/utility/benchmark/benchmarksuite.h"
#include "foundation/utility/benchmark/benchmarksuiterepository.h"
#include "foundation/utility/benchmark/ibenchmarkcase.h"
#include "foundation/utility/benchmark/ibenchmarkcasefactory.h"

//
// Declaration of built-in benchmark suites and cases. A suite registers itself with
// the process-wide repository while the library loads, then its cases in the order
// in which they are written:
//
//   BENCHMARK_SUITE(Foundation_Math_Basis)
//   {
//       BENCHMARK_CASE(Build) { ... }
//       BENCHMARK_CASE_F(Build_SinglePrecision, BuildFixture<float>) { ... }
//   }
//
// A case object is created value-initialized (its members start at zero, then the
// fixture's constructor runs) once per run of the case; every call of run() of that
// run goes to the same object.
//

#define BENCHMARK_SUITE(Name)                                                           \
    namespace BenchmarkSuite##Name                                                      \
    {                                                                                   \
        struct BenchmarkSuite##Name                                                     \
          : public foundation::BenchmarkSuite                                           \
        {                                                                               \
            BenchmarkSuite##Name() : foundation::BenchmarkSuite(#Name) {}               \
        };                                                                              \
                                                                                        \
        foundation::BenchmarkSuite& current_benchmark_suite__()                         \
        {                                                                               \
            static BenchmarkSuite##Name bs;                                             \
            return bs;                                                                  \
        }                                                                               \
                                                                                        \
        struct RegisterBenchmarkSuite##Name                                             \
        {                                                                               \
            RegisterBenchmarkSuite##Name()                                              \
            {                                                                           \
                foundation::BenchmarkSuiteRepository::instance().register_suite(        \
                    &current_benchmark_suite__());                                      \
            }                                                                           \
        };                                                                              \
    }                                                                                   \
                                                                                        \
    static BenchmarkSuite##Name::RegisterBenchmarkSuite##Name                           \
        RegisterBenchmarkSuite##Name##_instance__;                                      \
                                                                                        \
    namespace BenchmarkSuite##Name

// The variadic part is pasted after the first base class: it is either empty or a comma followed
// by a fixture base. Being a base, the fixture makes its public and protected members directly
// usable in the case's body. The parentheses in the new expression matter, as without them plain
// members would start with indeterminate values. The factory is a local static because the suite
// stores just its address and uses it long after this constructor has returned. The macro ends
// with the header of run(), so the braces written after it become the function's body.
#define FOUNDATION_BENCHMARK_CASE_IMPL__(Name, ...)                                     \
    struct BenchmarkCase##Name                                                          \
      : public foundation::IBenchmarkCase __VA_ARGS__                                   \
    {                                                                                   \
        const char* get_name() const override { return #Name; }                         \
        void run() override;                                                            \
    };                                                                                  \
                                                                                        \
    struct BenchmarkCase##Name##Factory                                                 \
      : public foundation::IBenchmarkCaseFactory                                        \
    {                                                                                   \
        const char* get_name() const override { return #Name; }                         \
        foundation::IBenchmarkCase* create() override { return new BenchmarkCase##Name(); } \
    };                                                                                  \
                                                                                        \
    struct RegisterBenchmarkCase##Name                                                  \
    {                                                                                   \
        RegisterBenchmarkCase##Name()                                                   \
        {                                                                               \
            static BenchmarkCase##Name##Factory factory;                                \
            current_benchmark_suite__().register_case(&factory);                        \
        }                                                                               \
    };                                                                                  \
                                                                                        \
    static RegisterBenchmarkCase##Name RegisterBenchmarkCase##Name##_instance__;        \
                                                                                        \
    void BenchmarkCase##Name::run()

// Without a fixture, the case has IBenchmarkCase as its one base. BENCHMARK_CASE(Build) { ... }
// thus defines BenchmarkCaseBuild::run(), and "Build" is the name that filters and listeners see.
// The fixture variant below passes an empty argument first, which yields the leading comma of ",
// public BuildFixture<float>". It takes the fixture as variadic arguments since the preprocessor
// splits at the commas of a template argument list: a fixture written as F<float, 3> arrives in
// two pieces and is joined again when pasted.
#define BENCHMARK_CASE(Name) FOUNDATION_BENCHMARK_CASE_IMPL__(Name)

// The fixture may be a template instance; its constructor prepares the case's data.
#define BENCHMARK_CASE_F(Name, ...) FOUNDATION_BENCHMARK_CASE_IMPL__(Name, , public __VA_ARGS__)
