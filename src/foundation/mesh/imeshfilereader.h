#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class IMeshBuilder; }

namespace foundation
{

// Reads the meshes of a file into a builder; failures are exceptions.
class IMeshFileReader
  : public NonCopyable
{
  public:
    virtual ~IMeshFileReader() = default;

    virtual void read(IMeshBuilder& builder) = 0;
};

}   // namespace foundation
