#pragma once

#include "foundation/core/concepts/iunknown.h"

namespace foundation { class IAbortSwitch; }
namespace foundation { class JobQueue; }
namespace renderer { class Frame; }

namespace renderer
{

// A hook around each rendering pass of the tiled frame renderer, called on its pass
// manager thread.
class IPassCallback
  : public foundation::IUnknown
{
  public:
    virtual void on_pass_begin(
        const Frame&                frame,
        foundation::JobQueue&       job_queue,
        foundation::IAbortSwitch&   abort_switch) = 0;

    virtual void on_pass_end(
        const Frame&                frame,
        foundation::JobQueue&       job_queue,
        foundation::IAbortSwitch&   abort_switch) = 0;
};

}   // namespace renderer
