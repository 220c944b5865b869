/*
 * Evaluates the inputs shared by the image-based environment EDFs at one texture coordinate and
 * combines them into a radiance. The constructor declares the inputs, lookup_radiance has the
 * input array write their values into a local InputValues and scales the result, and
 * add_map_input_metadata describes the same inputs by the same names.
 */
#include "renderer/modeling/environmentedf/mapenvironmentedf.h"

#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/input/sourceinputs.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // The evaluated inputs, in the layout of the input array.
    struct InputValues
    {
        // Filled through its address by the input array, so the order and types of the fields must
        // follow the declarations in the constructor; swapping two scalars would still compile but
        // mix up their values.
        DynamicSpectrum31f  m_radiance;
        float               m_radiance_multiplier;
        float               m_exposure;
        float               m_exposure_multiplier;
    };
}

MapEnvironmentEDF::MapEnvironmentEDF(const char* name, const ParamArray& params)
  : EnvironmentEDF(name, params)
{
    get_inputs().declare("radiance", InputFormatEmission);
    get_inputs().declare("radiance_multiplier", InputFormatScalar, "1.0");
    get_inputs().declare("exposure", InputFormatScalar, "0.0");
    get_inputs().declare("exposure_multiplier", InputFormatScalar, "1.0");
}

void MapEnvironmentEDF::lookup_radiance(
    TextureCache&       texture_cache,
    const Vector2f&     uv,
    DynamicSpectrum31f& value) const
{
    InputValues values;
    get_inputs().evaluate(texture_cache, SourceInputs(uv), &values);

    // Tested before scaling, since a multiplier of 0 would turn an infinite band into a NaN. One
    // bad band blackens the whole spectrum.
    for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
    {
        if (!std::isfinite(values.m_radiance[i]))
        {
            value.set(0.0f);
            return;
        }
    }

    value = values.m_radiance;
    // With a radiance of 0.5, an exposure of 2, an exposure multiplier of 1.5 and a radiance
    // multiplier of 3, the factor is 2^3 x 3 = 24 and the band becomes 12.
    value *= std::exp2(values.m_exposure * values.m_exposure_multiplier) * values.m_radiance_multiplier;
}

void add_map_input_metadata(
    DictionaryArray&    metadata,
    const Dictionary&   radiance_entity_types,
    const char*         exposure_use)
{
    const Dictionary textures = Dictionary().insert("texture_instance", "Texture Instances");

    metadata.push_back(
        make_colormap_input_metadata("radiance", "Radiance", "required", "1.0", radiance_entity_types)
            .insert("help", "Environment texture"));

    metadata.push_back(
        make_colormap_input_metadata("radiance_multiplier", "Radiance Multiplier", "optional", "1.0", textures)
            .insert("help", "Environment texture radiance multiplier"));

    metadata.push_back(
        make_colormap_input_metadata("exposure", "Exposure", exposure_use, "0.0", textures)
            .insert("help", "Environment exposure"));

    metadata.push_back(
        make_numeric_input_metadata("exposure_multiplier", "Exposure Multiplier", "optional", "1.0", "-64.0", "soft", "64.0", "soft")
            .insert("help", "Environment exposure multiplier"));
}

}   // namespace renderer
