#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the participating media that materials name. A volume declares its inputs in
// its model's constructor; its factory creates it and an assembly's volume container
// owns it.
//

class Volume
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    Volume(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // True when the medium's coefficients are the same everywhere.
    virtual bool is_homogeneous() const = 0;

  protected:
    ~Volume() override;
};

}   // namespace renderer
