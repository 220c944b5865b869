#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Project; }

namespace renderer
{

//
// The built-in project "cornell_box": the classic measured test scene with spectral
// reflectances and the measured emission of its light, seen through a pinhole camera
// into a 512 x 512 frame. Every call builds a new project.
//

class CornellBoxProjectFactory
{
  public:
    static foundation::auto_release_ptr<Project> create();
};

}   // namespace renderer
