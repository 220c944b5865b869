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
    const char*                     multiplier_name,
    const bool                      with_exposure)
{
    inputs.declare(value_name, InputFormatEmission);
    inputs.declare(multiplier_name, InputFormatScalar, "1.0");

    if (with_exposure)
        inputs.declare("exposure", InputFormatScalar, "0.0");
}

void add_uniform_emission_input_metadata(
    DictionaryArray&                metadata,
    const char*                     value_name,
    const char*                     value_label,
    const char*                     multiplier_name,
    const char*                     multiplier_label,
    const bool                      with_exposure)
{
    metadata.push_back(
        make_colormap_input_metadata(value_name, value_label, "required", "1.0", Dictionary().insert("color", "Colors"))
            .insert("help", "Light intensity"));

    metadata.push_back(
        make_numeric_input_metadata(multiplier_name, multiplier_label, "optional", "1.0", "0.0", "hard", "10.0", "soft")
            .insert("help", "Light intensity multiplier"));

    if (with_exposure)
    {
        metadata.push_back(
            make_numeric_input_metadata("exposure", "Exposure", "optional", "0.0", "-64.0", "soft", "64.0", "soft")
                .insert("help", "Light exposure"));
    }
}

UniformEmissionLight::UniformEmissionLight(
    const char*                 name,
    const ParamArray&           params,
    const char*                 value_name,
    const char*                 multiplier_name,
    const bool                  with_exposure)
  : Light(name, params)
  , m_value_name(value_name)
  , m_multiplier_name(multiplier_name)
{
    declare_uniform_emission_inputs(get_inputs(), value_name, multiplier_name, with_exposure);
}

bool UniformEmissionLight::on_frame_begin(
    const Project&              project,
    const BaseGroup*            parent,
    OnFrameBeginRecorder&       recorder,
    IAbortSwitch*               abort_switch)
{
    if (!Light::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    if (!check_uniform_inputs())
        return false;

    check_non_zero_emission(m_value_name, m_multiplier_name);

    // Without its input, the exposure is not part of the evaluated block and stays 0.
    m_values.m_exposure = 0.0f;
    get_inputs().evaluate_uniforms(&m_values);
    m_values.m_value *= m_values.m_multiplier * std::exp2(m_values.m_exposure);

    return true;
}

}   // namespace renderer
