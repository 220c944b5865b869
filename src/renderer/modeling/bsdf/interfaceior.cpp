/*
 * Picks one of the ray's media by the side that was hit and returns its index, filtered.
 */
#include "renderer/modeling/bsdf/interfaceior.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/scene/objectinstance.h"

namespace renderer
{

float compute_outside_ior(const ShadingPoint& shading_point)
{
    const ShadingRay& ray = shading_point.get_ray();

    const ShadingRay::Medium* medium =
        shading_point.get_side() == ObjectInstance::FrontSide
            ? ray.get_current_medium()
            : ray.get_previous_medium();

    return medium != nullptr ? sanitize_ior(medium->m_ior) : 1.0f;
}

float sanitize_ior(const float ior)
{
    // NaN fails this test and so gives 1, as 0 and -1.5 do; testing ior <= 0 instead would let it
    // through.
    return ior > 0.0f ? ior : 1.0f;
}

}   // namespace renderer
