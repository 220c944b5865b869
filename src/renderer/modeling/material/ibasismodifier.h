#pragma once

#include "foundation/math/basis.h"

namespace renderer { class ShadingPoint; }
namespace renderer { class TextureCache; }

namespace renderer
{

//
// Perturbs the shading basis of a material's triangle hits (bump or normal mapping). A
// material makes one at frame begin and owns it until frame end; modify() is const and
// runs on every rendering thread at once.
//

class IBasisModifier
{
  public:
    virtual ~IBasisModifier() = default;

    // The modified basis of the point, given its current one.
    virtual foundation::Basis3d modify(
        TextureCache&               texture_cache,
        const foundation::Basis3d&  basis,
        const ShadingPoint&         shading_point) const = 0;
};

}   // namespace renderer
