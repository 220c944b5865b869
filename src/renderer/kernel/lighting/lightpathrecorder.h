#pragma once

#include "foundation/core/concepts/noncopyable.h"

namespace renderer { class Project; }

namespace renderer
{

//
// The light paths that path tracing records for one project, bound to that project
// and owned by it. Empty at creation. The recorder keeps its state behind one pointer,
// so that the recording streams it will hand out to the rendering threads stay out of
// the project's header.
//

class LightPathRecorder
  : public foundation::NonCopyable
{
  public:
    // The project must outlive the recorder.
    explicit LightPathRecorder(const Project& project);

    ~LightPathRecorder();

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
