#pragma once

#include "renderer/kernel/lighting/lightsamplerbase.h"
#include "renderer/kernel/shading/shadingray.h"

#include "foundation/math/vector.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace foundation { class Dictionary; }
namespace renderer { class LightTree; }
namespace renderer { class ParamArray; }
namespace renderer { class Scene; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// The light sampler of paths traced from the camera: it chooses lights for direct
// lighting at shading points, from a distribution fixed at construction or from a
// light tree that adapts the choice to the shading point. Non-physical lights kept
// outside the tree are visited one by one through sample_non_physical_light().
// Built before rendering starts; read-only and shared by every rendering thread.
//

class BackwardLightSampler
  : public LightSamplerBase
{
  public:
    BackwardLightSampler(const Scene& scene, const ParamArray& params);

    ~BackwardLightSampler();

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

    bool has_lights() const { return m_has_lights; }

    // Whether sample_lightset() has anything to choose from.
    bool has_light_set_emitters() const { return m_has_light_set_emitters; }

    // Inline, so that the distribution's sampling is inlined into direct lighting.
    void sample_lightset(
        const ShadingRay::Time&     time,
        const foundation::Vector3f& s,
        const ShadingPoint&         shading_point,
        LightSample&                light_sample) const;

    void sample_light_tree(
        const ShadingRay::Time&     time,
        const foundation::Vector3f& s,
        const ShadingPoint&         shading_point,
        LightSample&                light_sample) const;

    // The density with which the light hit at light_shading_point would have been
    // sampled from surface_shading_point; 0 for a surface that does not emit.
    float evaluate_pdf(
        const ShadingPoint&         light_shading_point,
        const ShadingPoint&         surface_shading_point) const;

  private:
    std::vector<NonPhysicalLightInfo>   m_light_tree_lights;
    bool                                m_use_light_tree;
    std::unique_ptr<LightTree>          m_light_tree;
    bool                                m_has_lights;
    bool                                m_has_light_set_emitters;
};


//
// BackwardLightSampler class implementation.
//

__attribute__((always_inline)) inline void BackwardLightSampler::sample_lightset(
    const ShadingRay::Time&     time,
    const foundation::Vector3f& s,
    const ShadingPoint&         shading_point,
    LightSample&                light_sample) const
{
    if (m_use_light_tree)
        sample_light_tree(time, s, shading_point, light_sample);
    else sample_emitting_shapes(time, s, light_sample);
}

}   // namespace renderer
