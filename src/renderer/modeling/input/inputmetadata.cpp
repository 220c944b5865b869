/*
 * Builds the dictionaries that describe inputs, in layers: the plain entry comes first, and the
 * colormap and bounded variants insert their nested dictionaries into its result. The numeric
 * variant only fixes the type and forwards to the bounded one. Hidden entries and parameter sets
 * are built directly and carry no label. No state is kept between calls.
 */
#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    Dictionary make_metadata_bound(const char* value, const char* type)
    {
        return Dictionary().insert("value", value).insert("type", type);
    }
}

Dictionary make_input_metadata(
    const char*     name,
    const char*     label,
    const char*     type,
    const char*     use,
    const char*     default_value)
{
    Dictionary metadata;
    metadata.insert("name", name);
    metadata.insert("label", label);
    metadata.insert("type", type);
    metadata.insert("use", use);

    // A null default leaves the key out, so a reader can tell an input without a default from one
    // whose default is empty.
    if (default_value != nullptr)
        metadata.insert("default", default_value);

    return metadata;
}

Dictionary make_colormap_input_metadata(
    const char*         name,
    const char*         label,
    const char*         use,
    const char*         default_value,
    const Dictionary&   entity_types)
{
    return
        make_input_metadata(name, label, "colormap", use, default_value)
            .insert("entity_types", entity_types);
}

Dictionary make_bounded_input_metadata(
    const char*     name,
    const char*     label,
    const char*     type,
    const char*     use,
    const char*     default_value,
    const char*     min_value,
    const char*     min_type,
    const char*     max_value,
    const char*     max_type)
{
    // A min_value of "0.0" with a min_type of "hard" gives a "min" dictionary holding "value"
    // "0.0" and "type" "hard". Both bounds are written in every case.
    return
        make_input_metadata(name, label, type, use, default_value)
            .insert("min", make_metadata_bound(min_value, min_type))
            .insert("max", make_metadata_bound(max_value, max_type));
}

Dictionary make_numeric_input_metadata(
    const char*     name,
    const char*     label,
    const char*     use,
    const char*     default_value,
    const char*     min_value,
    const char*     min_type,
    const char*     max_value,
    const char*     max_type)
{
    return make_bounded_input_metadata(name, label, "numeric", use, default_value, min_value, min_type, max_value, max_type);
}

Dictionary make_hidden_input_metadata(const char* name)
{
    return Dictionary().insert("name", name).insert("type", "hidden").insert("use", "optional");
}

Dictionary make_parameter_set_metadata(
    const char*                         name,
    std::initializer_list<const char*>  value_names)
{
    return make_parameter_set_metadata(name, value_names.begin(), value_names.size());
}

Dictionary make_parameter_set_metadata(
    const char*                         name,
    const char* const*                  value_names,
    const std::size_t                   value_name_count)
{
    Dictionary metadata = Dictionary().insert("name", name).insert("type", "dictionary").insert("use", "optional");

    // Without names the entry is left out, which the parameter checks take as a set that may hold
    // any name. An empty dictionary would instead make every name in the set unknown.
    if (value_name_count > 0)
    {
        Dictionary names;
        for (std::size_t i = 0; i < value_name_count; ++i)
            names.insert(value_names[i], "");
        metadata.insert("parameters", names);
    }

    return metadata;
}

}   // namespace renderer
