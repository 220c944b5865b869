#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class IMeshWalker; }

namespace foundation
{

// Writes meshes to a file, one per call of write(); failures are exceptions.
class IMeshFileWriter
  : public NonCopyable
{
  public:
    virtual ~IMeshFileWriter() = default;

    virtual void write(const IMeshWalker& walker) = 0;

    // Writes what is still pending and closes the file; throws ExceptionIOError
    // when that fails. Destruction closes too, but cannot report failures.
    virtual void close() = 0;
};

}   // namespace foundation
