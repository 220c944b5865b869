#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

namespace renderer { class AOVComponents; }
namespace renderer { class ParamArray; }
namespace renderer { class PixelContext; }
namespace renderer { class ShadingComponents; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingResult; }

namespace renderer
{

//
// Base of the models that decide what a camera ray sees when it leaves the scene. An
// environment shader declares its inputs in its model's constructor; its factory
// creates it and the scene's environment shader container owns it. Its begin hooks
// return false to stop the preparation.
//
// During a frame evaluate is const, allocates nothing and runs on every rendering
// thread at once.
//

class EnvironmentShader
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    EnvironmentShader(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    // Sets the main colour (linear RGB, not premultiplied) and alpha of the result seen
    // in the unit world-space direction of an escaping ray; the shading and AOV
    // components are those of the sample.
    virtual void evaluate(
        const ShadingContext&       shading_context,
        const PixelContext&         pixel_context,
        const foundation::Vector3d& direction,
        ShadingResult&              shading_result,
        ShadingComponents&          shading_components,
        AOVComponents&              aov_components) const = 0;

  protected:
    ~EnvironmentShader() override;
};

}   // namespace renderer
