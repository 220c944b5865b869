#pragma once

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class EDF; }

namespace renderer
{

//
// The EDF through which the materials made of an OSL shader group emit light
// ("osl_edf"). Not registered: each OSL material makes its own.
//

class OSLEDFFactory
{
  public:
    static foundation::auto_release_ptr<EDF> create();
};

}   // namespace renderer
