#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace foundation { class ICurveWalker; }

namespace foundation
{

// Writes curve objects to a file, one per call of write(); failures are exceptions.
class ICurveFileWriter
  : public NonCopyable
{
  public:
    virtual ~ICurveFileWriter() = default;

    virtual void write(const ICurveWalker& walker) = 0;

    // Writes what is still pending and closes the file; throws ExceptionIOError
    // when that fails. Destruction closes too, but cannot report failures.
    virtual void close() = 0;
};

}   // namespace foundation
