#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }

namespace renderer
{

//
// The BSSRDF through which the materials made of an OSL shader group scatter light
// below their surface ("osl_bssrdf"). Not registered: each OSL material makes its own.
//

class OSLBSSRDFFactory
{
  public:
    static foundation::auto_release_ptr<BSSRDF> create();
};

}   // namespace renderer
