#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }

namespace renderer
{

//
// The BSDF through which the materials made of an OSL shader group scatter light
// ("osl_bsdf"). Not registered: each OSL material makes its own.
//

class OSLBSDFFactory
{
  public:
    static foundation::auto_release_ptr<BSDF> create();
};

}   // namespace renderer
