/*
 * Builds the descriptions of inputs that material models have in common. Each function appends to
 * the caller's array and touches nothing else, so the order in which a factory calls them is the
 * order in which its inputs are listed.
 */
#include "renderer/modeling/material/imaterialfactory.h"

#include "renderer/modeling/input/inputmetadata.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void IMaterialFactory::add_surface_shader_metadata(DictionaryArray& metadata)
{
    // Optional, because Material::on_frame_begin() falls back on the scene's default surface
    // shader.
    metadata.push_back(
        make_input_metadata("surface_shader", "Surface Shader", "entity", "optional")
            .insert("entity_types", Dictionary().insert("surface_shader", "Surface Shaders")));
}

void IMaterialFactory::add_alpha_map_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        make_bounded_input_metadata("alpha_map", "Alpha Map", "colormap", "optional", nullptr, "0.0", "hard", "1.0", "hard")
            .insert("entity_types",
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances")));
}

void IMaterialFactory::add_displacement_metadata(DictionaryArray& metadata)
{
    // Takes texture instances but no plain colors, unlike the alpha map: a constant has no slope
    // to bump with.
    metadata.push_back(
        make_colormap_input_metadata(
            "displacement_map", "Displacement Map", "optional", nullptr,
            Dictionary().insert("texture_instance", "Texture Instances")));

    // The item values and the default must stay the strings that Material::create_basis_modifier()
    // accepts. The settings below are shown or hidden by this value.
    metadata.push_back(
        make_input_metadata("displacement_method", "Displacement Method", "enumeration", "required", "bump")
            .insert("items",
                Dictionary()
                    .insert("Bump Mapping", "bump")
                    .insert("Normal Mapping", "normal"))
            .insert("on_change", "rebuild_form"));

    const Dictionary visible_if_bump = Dictionary().insert("displacement_method", "bump");

    metadata.push_back(
        make_numeric_input_metadata("bump_amplitude", "Bump Amplitude", "optional", "1.0", "0.0", "hard", "1.0", "soft")
            .insert("visible_if", visible_if_bump));

    // The default repeats the 0.5 of create_basis_modifier(), which makes its own check that the
    // offset is above zero.
    metadata.push_back(
        make_numeric_input_metadata("bump_offset", "Bump Offset", "optional", "0.5", "0.01", "soft", "10.0", "soft")
            .insert("visible_if", visible_if_bump));

    // Names the channel that NormalMappingModifier lays along the normal.
    metadata.push_back(
        make_input_metadata("normal_map_up", "Normal Map Up Vector", "enumeration", "optional", "z")
            .insert("items",
                Dictionary()
                    .insert("Green Channel (Y)", "y")
                    .insert("Blue Channel (Z)", "z"))
            .insert("visible_if", Dictionary().insert("displacement_method", "normal")));
}

}   // namespace renderer
