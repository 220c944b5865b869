#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the subsurface scattering models: light that enters a surface at one point
// and leaves it at another. A BSSRDF declares its inputs in its model's constructor;
// its factory creates it and an assembly's BSSRDF container owns it.
//

class BSSRDF
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    BSSRDF(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

  protected:
    ~BSSRDF() override;
};

}   // namespace renderer
