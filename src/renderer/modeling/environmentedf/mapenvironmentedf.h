#pragma once

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class ParamArray; }
namespace renderer { class ShadingContext; }
namespace renderer { class TextureCache; }

namespace renderer
{

//
// Base of the environment EDFs that read their radiance from an image over the
// sphere: the inputs "radiance", "radiance_multiplier", "exposure" and
// "exposure_multiplier", any but the last of which may be textures, looked up at
// texture coordinates that a model computes from the direction.
//

class MapEnvironmentEDF
  : public EnvironmentEDF
{
  protected:
    // Declares the four inputs in this order.
    MapEnvironmentEDF(const char* name, const ParamArray& params);

    // radiance x 2^(exposure x exposure_multiplier) x radiance_multiplier at uv; black
    // where any band of the radiance is infinite or not a number.
    void lookup_radiance(
        TextureCache&               texture_cache,
        const foundation::Vector2f& uv,
        DynamicSpectrum31f&         value) const;
};

// Appends the metadata of the four inputs, the radiance bound to entities of those
// types, the exposure of that use.
void add_map_input_metadata(
    foundation::DictionaryArray&    metadata,
    const foundation::Dictionary&   radiance_entity_types,
    const char*                     exposure_use);

}   // namespace renderer
