#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the models that decide what a camera ray sees when it leaves the scene. An
// environment shader declares its inputs in its model's constructor; its factory
// creates it and the scene's environment shader container owns it. Its begin hooks
// return false to stop the preparation.
//

class EnvironmentShader
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    EnvironmentShader(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

  protected:
    ~EnvironmentShader() override;
};

}   // namespace renderer
