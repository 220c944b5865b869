#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class ITestCase; }

namespace foundation
{

class ITestCaseFactory
  : public NonCopyable
{
  public:
    virtual ~ITestCaseFactory() = default;

    // Name of the cases this factory makes.
    virtual const char* get_name() const = 0;

    // A new case, owned by the caller.
    virtual ITestCase* create() = 0;
};

}   // namespace foundation
