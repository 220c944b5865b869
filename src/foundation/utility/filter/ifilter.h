#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation
{

// Accepts or rejects names (of suites, cases, objects).
class IFilter
  : public NonCopyable
{
  public:
    virtual ~IFilter() = default;

    virtual bool accepts(const char* name) const = 0;
};

}   // namespace foundation
