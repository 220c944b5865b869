/*
 * Gives empty bodies to the four begin and end events, so that a derived listener overrides just
 * those it needs; both write() overloads stay pure virtual, which keeps this class abstract.
 */
#pragma once

#include "foundation/utility/benchmark/ibenchmarklistener.h"

namespace foundation
{

// A listener whose suite and case events do nothing.
class BenchmarkListenerBase
  : public IBenchmarkListener
{
  public:
    void begin_suite(const BenchmarkSuite& benchmark_suite) override {}
    void end_suite(const BenchmarkSuite& benchmark_suite) override {}

    void begin_case(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case) override {}

    void end_case(
        const BenchmarkSuite&   benchmark_suite,
        const IBenchmarkCase&   benchmark_case) override {}
};

}   // namespace foundation
