#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class ICurveBuilder; }

namespace foundation
{

// Reads the curve objects of a file into a builder; failures are exceptions.
class ICurveFileReader
  : public NonCopyable
{
  public:
    virtual ~ICurveFileReader() = default;

    virtual void read(ICurveBuilder& builder) = 0;
};

}   // namespace foundation
