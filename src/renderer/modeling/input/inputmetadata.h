#pragma once

namespace foundation { class Dictionary; }

namespace renderer
{

//
// Pieces of the input metadata that entity factories publish for editors and bindings.
//

// One input's dictionary: "name", "label", "type" and "use" ("required" or
// "optional"), and "default" when a default value is given.
foundation::Dictionary make_input_metadata(
    const char*     name,
    const char*     label,
    const char*     type,
    const char*     use,
    const char*     default_value = nullptr);

// A "colormap" input's dictionary (a colour or texture input) with its "entity_types",
// a dictionary from the entity types it may be bound to to their display names.
foundation::Dictionary make_colormap_input_metadata(
    const char*                 name,
    const char*                 label,
    const char*                 use,
    const char*                 default_value,
    const foundation::Dictionary& entity_types);

// An input's dictionary with its "min" and "max" entries, each a dictionary of "value"
// and "type" ("soft" for a bound of the editor's slider only, "hard" for a bound the
// value may not pass).
foundation::Dictionary make_bounded_input_metadata(
    const char*     name,
    const char*     label,
    const char*     type,
    const char*     use,
    const char*     default_value,
    const char*     min_value,
    const char*     min_type,
    const char*     max_value,
    const char*     max_type);

// The same for a "numeric" input.
foundation::Dictionary make_numeric_input_metadata(
    const char*     name,
    const char*     label,
    const char*     use,
    const char*     default_value,
    const char*     min_value,
    const char*     min_type,
    const char*     max_value,
    const char*     max_type);

}   // namespace renderer
