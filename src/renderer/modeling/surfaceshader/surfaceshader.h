#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class ParamArray; }

namespace renderer
{

//
// Base of the models that turn a camera-ray hit into the colour of the sample. Every
// material names one, or falls back to the scene's default surface shader. A surface
// shader declares its inputs in its model's constructor; its factory creates it and a
// scene's or an assembly's surface shader container owns it.
//

class SurfaceShader
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    SurfaceShader(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

  protected:
    ~SurfaceShader() override;
};

}   // namespace renderer
