#pragma once

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }

namespace renderer
{

//
// Pieces of the input metadata that the BSDF factories share.
//

// The entity kinds a colour input may be bound to: colours and texture instances, or
// texture instances alone.
foundation::Dictionary colors_and_textures_entity_types();
foundation::Dictionary textures_only();

// A required colour input ("name", "Label", bound to colours or textures) followed by
// its optional multiplier ("name_multiplier", "Label Multiplier", bound to textures
// only, default "1.0").
void add_color_with_multiplier_metadata(
    foundation::DictionaryArray&    metadata,
    const char*                     name,
    const char*                     label,
    const char*                     default_value);

}   // namespace renderer
