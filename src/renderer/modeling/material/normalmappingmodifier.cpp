#include "renderer/modeling/material/normalmappingmodifier.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"

using namespace foundation;

namespace renderer
{

NormalMappingModifier::NormalMappingModifier(const Source* map, const UpVector up_vector)
  : m_map(map)
  , m_y(up_vector == UpVectorZ ? 2 : 1)
{
}

Basis3d NormalMappingModifier::modify(
    TextureCache&       texture_cache,
    const Basis3d&      basis,
    const ShadingPoint& shading_point) const
{
    Color3f rgb;
    m_map->evaluate(texture_cache, SourceInputs(shading_point.get_uv(0)), rgb);

    const double x = 2.0 * rgb[0] - 1.0;
    const double z = 2.0 * rgb[m_y] - 1.0;
    const double y = 2.0 * rgb[3 - m_y] - 1.0;

    // A texel that encodes no direction leaves nothing to build a basis from. The new
    // normal is not turned towards the geometric one.
    const Vector3d n = z * basis.get_normal() + x * basis.get_tangent_u() + y * basis.get_tangent_v();
    const double n_norm = norm(n);
    if (!(n_norm > 0.0))
        return basis;

    const Vector3d mapped_n = n / n_norm;
    const Vector3d v = normalize(cross(basis.get_tangent_u(), mapped_n));
    const Vector3d u = cross(mapped_n, v);

    return Basis3d(mapped_n, u, v);
}

}   // namespace renderer
