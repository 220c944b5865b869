#pragma once

#include <cstddef>
#include <initializer_list>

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

// A value that the model reads but that editors do not offer: "name", "type" "hidden"
// and "use" "optional". Editors build no widget for it; the parameter checks know it.
foundation::Dictionary make_hidden_input_metadata(const char* name);

// A set of parameters that the model reads, which editors do not offer: "name", "type"
// "dictionary", "use" "optional" and, when names are given, "parameters", a dictionary
// whose keys are the names of the values the set may hold (any name otherwise). The
// name "*" stands for the sets of every other name, such as the layers of a material.
foundation::Dictionary make_parameter_set_metadata(
    const char*                         name,
    std::initializer_list<const char*>  value_names = {});

foundation::Dictionary make_parameter_set_metadata(
    const char*                         name,
    const char* const*                  value_names,
    const std::size_t                   value_name_count);

}   // namespace renderer
