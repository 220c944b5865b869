#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

namespace renderer { class AOVComponents; }
namespace renderer { class ParamArray; }
namespace renderer { class PixelContext; }
namespace renderer { class ShadingComponents; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingResult; }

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

    // Fills the result's main colour of a visible hit, whose alpha already holds the
    // hit's alpha, and adds what the AOVs need into radiance and components, which come
    // in at zero. Const; runs on every rendering thread at once.
    virtual void evaluate(
        SamplingContext&            sampling_context,
        const PixelContext&         pixel_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        ShadingResult&              shading_result,
        ShadingComponents&          radiance,
        AOVComponents&              components) const = 0;

    // Whether evaluate() reads the differentials of the ray that hit the point; none
    // by default.
    virtual bool reads_ray_differentials() const;

  protected:
    ~SurfaceShader() override;
};

}   // namespace renderer
