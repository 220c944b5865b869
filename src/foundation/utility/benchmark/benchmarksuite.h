#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <memory>

namespace foundation { class BenchmarkResult; }
namespace foundation { class IBenchmarkCaseFactory; }
namespace foundation { class IFilter; }

namespace foundation
{

//
// A named list of benchmark case factories, which it does not own. Each accepted
// case is timed with the processor's time-stamp counter: the fastest of many
// single-call measurements is reported, with the cost of calling an empty case
// removed.
//

class BenchmarkSuite
  : public NonCopyable
{
  public:
    explicit BenchmarkSuite(const char* name);
    ~BenchmarkSuite();

    const char* get_name() const;

    void register_case(IBenchmarkCaseFactory* factory);

    void run(BenchmarkResult& result) const;

    // Runs the cases whose names the filter accepts.
    void run(const IFilter& filter, BenchmarkResult& result) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
