/*
 * Tilts a shading basis by the slope of a height map. The constructor turns a texel offset into
 * steps in texture coordinates. modify() samples the height at the shading point and one step
 * along each axis, bends the surface derivatives by the two slopes and builds a new orthonormal
 * basis from them.
 */
#include "renderer/modeling/material/bumpmappingmodifier.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"

#include <algorithm>
#include <cstddef>

using namespace foundation;

namespace renderer
{

BumpMappingModifier::BumpMappingModifier(const Source* map, const float offset, const float amplitude)
  : m_map(map)
  , m_amplitude(amplitude)
{
    // A uniform map reports no resolution of its own: one texel.
    const Source::Hints hints = map->get_hints();
    // With an offset of 2 and a map 1024 texels wide, the step is 2 / 1024 and its reciprocal 512.
    m_delta[0] = offset / static_cast<float>(std::max<std::size_t>(hints.m_width, 1));
    m_delta[1] = offset / static_cast<float>(std::max<std::size_t>(hints.m_height, 1));
    m_rcp_delta[0] = 1.0 / m_delta[0];
    m_rcp_delta[1] = 1.0 / m_delta[1];
}

Basis3d BumpMappingModifier::modify(
    TextureCache&       texture_cache,
    const Basis3d&      basis,
    const ShadingPoint& shading_point) const
{
    const Vector2f& uv = shading_point.get_uv(0);
    const Vector3d& dpdu = shading_point.get_dpdu(0);
    const Vector3d& dpdv = shading_point.get_dpdv(0);

    const double h = evaluate_height(texture_cache, uv);
    const double hu = evaluate_height(texture_cache, Vector2f(uv[0] + m_delta[0], uv[1]));
    const double hv = evaluate_height(texture_cache, Vector2f(uv[0], uv[1] + m_delta[1]));
    const double dhdu = (hu - h) * m_rcp_delta[0];
    const double dhdv = (hv - h) * m_rcp_delta[1];

    const Vector3d& n = basis.get_normal();
    const Vector3d bumped_dpdu = dpdu + m_amplitude * dhdu * n;
    const Vector3d bumped_dpdv = dpdv + m_amplitude * dhdv * n;

    // Derivatives that span no plane leave nothing to build a basis from.
    const Vector3d c = cross(bumped_dpdu, bumped_dpdv);
    const double c_norm = norm(c);
    // The negated test also catches a NaN length, which would pass a comparison with zero.
    if (!(c_norm > 0.0))
        return basis;

    Vector3d bumped_n = c / c_norm;
    // The cross product may point to either side of the surface; the flip keeps the incoming
    // normal's side.
    if (dot(bumped_n, n) < 0.0)
        bumped_n = -bumped_n;

    // v is perpendicular to both inputs, so u comes out at unit length along the bumped dpdu
    // without a second normalize.
    const Vector3d v = normalize(cross(bumped_dpdu, bumped_n));
    const Vector3d u = cross(bumped_n, v);

    return Basis3d(bumped_n, u, v);
}

double BumpMappingModifier::evaluate_height(TextureCache& texture_cache, const Vector2f& uv) const
{
    float height;
    m_map->evaluate(texture_cache, SourceInputs(uv), height);
    return height;
}

}   // namespace renderer
