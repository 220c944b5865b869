#include "renderer/modeling/edf/radianceinputs.h"

#include "renderer/modeling/input/inputarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

void declare_radiance_inputs(InputArray& inputs)
{
    inputs.declare("radiance", InputFormatEmission);
    inputs.declare("radiance_multiplier", InputFormatScalar, "1.0");
    inputs.declare("exposure", InputFormatScalar, "0.0");
}

void add_radiance_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        Dictionary()
            .insert("name", "radiance")
            .insert("label", "Radiance")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances"))
            .insert("use", "required")
            .insert("default", "1.0"));

    metadata.push_back(
        Dictionary()
            .insert("name", "radiance_multiplier")
            .insert("label", "Radiance Multiplier")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("use", "optional")
            .insert("default", "1.0"));

    metadata.push_back(
        Dictionary()
            .insert("name", "exposure")
            .insert("label", "Exposure")
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "-64.0")
                    .insert("type", "soft"))
            .insert("max",
                Dictionary()
                    .insert("value", "64.0")
                    .insert("type", "soft"))
            .insert("use", "optional")
            .insert("default", "0.0")
            .insert("help", "Exposure"));
}

}   // namespace renderer
