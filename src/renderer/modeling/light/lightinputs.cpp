#include "renderer/modeling/light/lightinputs.h"

#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/modeling/light/light.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

void declare_uniform_emission_inputs(
    InputArray&                     inputs,
    const char*                     value_name,
    const char*                     multiplier_name)
{
    inputs.declare(value_name, InputFormatEmission);
    inputs.declare(multiplier_name, InputFormatScalar, "1.0");
    inputs.declare("exposure", InputFormatScalar, "0.0");
}

void add_uniform_emission_input_metadata(
    DictionaryArray&                metadata,
    const char*                     value_name,
    const char*                     value_label,
    const char*                     multiplier_name,
    const char*                     multiplier_label)
{
    metadata.push_back(
        make_colormap_input_metadata(value_name, value_label, "required", "1.0", Dictionary().insert("color", "Colors"))
            .insert("help", "Light intensity"));

    metadata.push_back(
        make_numeric_input_metadata(multiplier_name, multiplier_label, "optional", "1.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Light intensity multiplier"));

    metadata.push_back(
        make_numeric_input_metadata("exposure", "Exposure", "optional", "0.0", "-64.0", "soft", "64.0", "soft")
            .insert("help", "Light exposure"));
}

bool evaluate_uniform_emission(
    const Light&                    light,
    const char*                     value_name,
    const char*                     multiplier_name,
    UniformEmissionInputValues&     values)
{
    if (!light.check_uniform_inputs())
        return false;

    light.check_non_zero_emission(value_name, multiplier_name);

    light.get_inputs().evaluate_uniforms(&values);
    values.m_value *= values.m_multiplier * std::exp2(values.m_exposure);

    return true;
}

}   // namespace renderer
