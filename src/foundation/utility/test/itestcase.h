#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class ITestListener; }
namespace foundation { class TestResult; }

namespace foundation
{

// One test case, created for a single run by its factory.
class ITestCase
  : public NonCopyable
{
  public:
    virtual ~ITestCase() = default;

    virtual const char* get_name() const = 0;

    virtual void run(ITestListener& listener, TestResult& case_result) = 0;
};

}   // namespace foundation
