#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

// Base of objects created by the library for its callers: they are destroyed
// only through release(), so each object is freed by the library that made it.
class IUnknown
  : public NonCopyable
{
  public:
    virtual void release() = 0;

  protected:
    virtual ~IUnknown() = default;
};

}   // namespace foundation
