#pragma once

#include "renderer/modeling/material/ibasismodifier.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

namespace renderer { class ShadingPoint; }
namespace renderer { class Source; }
namespace renderer { class TextureCache; }

namespace renderer
{

//
// Bump mapping: the map is a height field over the texture coordinates, whose finite
// differences over offset texels tilt the surface derivatives along the normal. The
// map must outlive the modifier.
//

class BumpMappingModifier
  : public IBasisModifier
{
  public:
    // The offset is in texels of the map's resolution, and must be positive.
    BumpMappingModifier(const Source* map, const float offset, const float amplitude);

    foundation::Basis3d modify(
        TextureCache&               texture_cache,
        const foundation::Basis3d&  basis,
        const ShadingPoint&         shading_point) const override;

    // The map's value at the texture coordinates.
    double evaluate_height(TextureCache& texture_cache, const foundation::Vector2f& uv) const;

  private:
    const Source*           m_map;
    const double            m_amplitude;
    foundation::Vector2f    m_delta;        // the offset in texture coordinates
    foundation::Vector2d    m_rcp_delta;
};

}   // namespace renderer
