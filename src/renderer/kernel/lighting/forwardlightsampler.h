#pragma once

#include "renderer/kernel/lighting/lightsamplerbase.h"
#include "renderer/kernel/shading/shadingray.h"

#include "foundation/math/vector.h"

namespace renderer { class LightSample; }
namespace renderer { class ParamArray; }
namespace renderer { class Scene; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// The light sampler of paths traced from the lights: it chooses the emitter a path
// starts from, by two distributions fixed at construction, one over the non-physical
// lights and one over the emitting shapes. Built before rendering starts; read-only
// and shared by every rendering thread.
//

class ForwardLightSampler
  : public LightSamplerBase
{
  public:
    ForwardLightSampler(const Scene& scene, const ParamArray& params);

    bool has_lights() const;

    void sample(
        const ShadingRay::Time&     time,
        const foundation::Vector3f& s,
        LightSample&                light_sample) const;

    void sample_non_physical_lights(
        const ShadingRay::Time&     time,
        const foundation::Vector3f& s,
        LightSample&                light_sample) const;

    // The density with which sample() produces the given point of an emitting shape.
    float evaluate_pdf(const ShadingPoint& shading_point) const;
};

}   // namespace renderer
