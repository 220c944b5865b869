#pragma once

#include "renderer/modeling/light/lightinputs.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"

namespace foundation { template <typename T> class Transform; }
namespace foundation { using Transformd = Transform<double>; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Base of the delta lights that emit one uniform intensity equally in every direction
// from the light's origin. A model gives the distance attenuation.
//

class OmniLight
  : public UniformEmissionLight
{
  public:
    // From the light's position toward the target, with the intensity and probability 1.
    void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector3d&     target,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const override;

    // A direction uniform over the sphere, with the intensity and probability 1 / (4 pi).
    void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const override;

  protected:
    using UniformEmissionLight::UniformEmissionLight;
};

}   // namespace renderer
