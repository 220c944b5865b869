#pragma once

#include "foundation/utility/singleton.h"

#include <cstddef>
#include <memory>

namespace foundation { class BenchmarkResult; }
namespace foundation { class BenchmarkSuite; }
namespace foundation { class IFilter; }

namespace foundation
{

// An ordered list of benchmark suites, which it does not own. The process-wide
// instance holds the built-in suites, registered while the library loads.
class BenchmarkSuiteRepository
  : public Singleton<BenchmarkSuiteRepository>
{
  public:
    BenchmarkSuiteRepository();
    ~BenchmarkSuiteRepository() override;

    void register_suite(BenchmarkSuite* suite);

    std::size_t get_suite_count() const;
    BenchmarkSuite* get_suite(const std::size_t index) const;

    void run(BenchmarkResult& result) const;

    // A suite whose name the filter accepts runs whole; otherwise the filter
    // selects among its cases.
    void run(const IFilter& filter, BenchmarkResult& result) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
