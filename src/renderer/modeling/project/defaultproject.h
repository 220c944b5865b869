#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Project; }

namespace renderer
{

//
// The built-in project "default": an empty assembly, a pinhole camera at (1, 1, 1)
// looking at the origin and a 1024 x 576 frame. Every call builds a new project.
//

class DefaultProjectFactory
{
  public:
    static foundation::auto_release_ptr<Project> create();
};

}   // namespace renderer
