/*
 * Samples a point that emits alike in all directions, either toward a given target or into a
 * random direction. Both ways take the position from the light's transform and the intensity from
 * m_values, so on_frame_begin must have succeeded first.
 */
#include "renderer/modeling/light/omnilight.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"

using namespace foundation;

namespace renderer
{

void OmniLight::sample(
    const ShadingContext&   shading_context,
    const Transformd&       light_transform,
    const Vector3d&         target,
    const Vector2d&         s,
    Vector3d&               position,
    Vector3d&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    position = get_light_position(light_transform);
    // The target must not coincide with the light, as a zero vector has no direction.
    outgoing = normalize(target - position);
    value = m_values.m_value;
    probability = 1.0f;
}

void OmniLight::sample(
    const ShadingContext&   shading_context,
    const Transformd&       light_transform,
    const Vector2d&         s,
    Vector3d&               position,
    Vector3d&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    // The light emits alike in every direction, so its rotation does not matter.
    position = get_light_position(light_transform);
    outgoing = sample_sphere_uniform(s);
    value = m_values.m_value;
    // The sphere spans 4 pi steradians, hence a constant density of about 0.0796.
    probability = RcpFourPi<float>();
}

}   // namespace renderer
