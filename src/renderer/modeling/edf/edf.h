#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the emission models of materials: the radiance a surface point emits in each
// direction. An EDF declares its inputs in its model's constructor; its factory creates
// it and an assembly's EDF container owns it.
//

class EDF
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    EDF(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

  protected:
    ~EDF() override;
};

}   // namespace renderer
