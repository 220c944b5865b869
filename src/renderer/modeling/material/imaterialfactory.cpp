#include "renderer/modeling/material/imaterialfactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    Dictionary limit(const char* value, const char* type)
    {
        return Dictionary().insert("value", value).insert("type", type);
    }
}

void IMaterialFactory::add_surface_shader_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        Dictionary()
            .insert("name", "surface_shader")
            .insert("label", "Surface Shader")
            .insert("type", "entity")
            .insert("entity_types",
                Dictionary().insert("surface_shader", "Surface Shaders"))
            .insert("use", "optional"));
}

void IMaterialFactory::add_alpha_map_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        Dictionary()
            .insert("name", "alpha_map")
            .insert("label", "Alpha Map")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances"))
            .insert("min", limit("0.0", "hard"))
            .insert("max", limit("1.0", "hard"))
            .insert("use", "optional"));
}

void IMaterialFactory::add_displacement_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        Dictionary()
            .insert("name", "displacement_map")
            .insert("label", "Displacement Map")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("use", "optional"));

    metadata.push_back(
        Dictionary()
            .insert("name", "displacement_method")
            .insert("label", "Displacement Method")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Bump Mapping", "bump")
                    .insert("Normal Mapping", "normal"))
            .insert("use", "required")
            .insert("default", "bump")
            .insert("on_change", "rebuild_form"));

    metadata.push_back(
        Dictionary()
            .insert("name", "bump_amplitude")
            .insert("label", "Bump Amplitude")
            .insert("type", "numeric")
            .insert("min", limit("0.0", "hard"))
            .insert("max", limit("1.0", "soft"))
            .insert("use", "optional")
            .insert("default", "1.0")
            .insert("visible_if",
                Dictionary().insert("displacement_method", "bump")));

    metadata.push_back(
        Dictionary()
            .insert("name", "bump_offset")
            .insert("label", "Bump Offset")
            .insert("type", "numeric")
            .insert("min", limit("0.01", "soft"))
            .insert("max", limit("10.0", "soft"))
            .insert("use", "optional")
            .insert("default", "0.5")
            .insert("visible_if",
                Dictionary().insert("displacement_method", "bump")));

    metadata.push_back(
        Dictionary()
            .insert("name", "normal_map_up")
            .insert("label", "Normal Map Up Vector")
            .insert("type", "enumeration")
            .insert("items",
                Dictionary()
                    .insert("Green Channel (Y)", "y")
                    .insert("Blue Channel (Z)", "z"))
            .insert("use", "optional")
            .insert("default", "z")
            .insert("visible_if",
                Dictionary().insert("displacement_method", "normal")));
}

}   // namespace renderer
