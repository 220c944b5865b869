#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace foundation
{

// One unit of work. A job owned by its queue is destroyed through this interface.
class IJob
  : public NonCopyable
{
  public:
    virtual ~IJob() = default;

    // thread_index is the index of the worker that runs the job.
    virtual void execute(const std::size_t thread_index) = 0;
};

}   // namespace foundation
