#pragma once

#include "renderer/modeling/material/ibasismodifier.h"

#include "foundation/math/basis.h"

#include <cstddef>

namespace renderer { class ShadingPoint; }
namespace renderer { class Source; }
namespace renderer { class TextureCache; }

namespace renderer
{

//
// Normal mapping: the map's colour is a normal in the tangent space of the shading
// basis, each channel mapped from [0, 1] to [-1, 1]; red is along the first tangent,
// and the channel of the up vector along the normal. The map must outlive the modifier.
//

class NormalMappingModifier
  : public IBasisModifier
{
  public:
    enum UpVector
    {
        UpVectorY,      // blue along the second tangent, green along the normal
        UpVectorZ       // green along the second tangent, blue along the normal
    };

    NormalMappingModifier(const Source* map, const UpVector up_vector);

    foundation::Basis3d modify(
        TextureCache&               texture_cache,
        const foundation::Basis3d&  basis,
        const ShadingPoint&         shading_point) const override;

  private:
    const Source*       m_map;
    const std::size_t   m_y;            // the channel along the normal
};

}   // namespace renderer
