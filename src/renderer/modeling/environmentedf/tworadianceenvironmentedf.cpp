/*
 * Handles environments defined by two uniform radiances, leaving the choice or mix for a direction
 * to lookup_radiance. Frame begin evaluates both inputs once into m_values. Directions are drawn
 * uniformly over the whole sphere, so every density is the same constant, and lookups take place
 * in local space.
 */
#include "renderer/modeling/environmentedf/tworadianceenvironmentedf.h"

#include "renderer/modeling/input/inputarray.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"

using namespace foundation;

namespace renderer
{

TwoRadianceEnvironmentEDF::TwoRadianceEnvironmentEDF(
    const char*         name,
    const ParamArray&   params,
    const char*         first_input_name,
    const char*         second_input_name)
  : EnvironmentEDF(name, params)
{
    // The order matters: on_frame_begin finds the two radiances by position, and m_values is
    // filled in the same order.
    get_inputs().declare(first_input_name, InputFormatEmission);
    get_inputs().declare(second_input_name, InputFormatEmission);
}

bool TwoRadianceEnvironmentEDF::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!EnvironmentEDF::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // Texture inputs are refused because the values are evaluated once per frame, with no lookup
    // point.
    if (!check_uniform_inputs())
        return false;

    // Only when neither radiance emits.
    const InputArray& inputs = get_inputs();
    // Stepping to the second input relies on the constructor having declared both.
    InputArray::const_iterator first = inputs.begin(), second = inputs.begin();
    ++second;

    // One black radiance is a legitimate setup, so the warning needs both to be zero; the frame
    // goes on either way.
    if (is_uniform_zero_spectrum(first.source()) && is_uniform_zero_spectrum(second.source()))
        warn_zero_emission();

    inputs.evaluate_uniforms(&m_values);

    return true;
}

void TwoRadianceEnvironmentEDF::sample(
    const ShadingContext&   shading_context,
    const Vector2f&         s,
    Vector3f&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    const Vector3f local_outgoing = sample_sphere_uniform(s);
    outgoing = local_to_world(local_outgoing);
    lookup_radiance(local_outgoing, value);
    // The sphere's solid angle is 4 pi, giving a density of about 0.0796. The evaluation methods
    // must return the same value to match this sampling.
    probability = RcpFourPi<float>();
}

void TwoRadianceEnvironmentEDF::evaluate(
    const ShadingContext&   shading_context,
    const Vector3f&         outgoing,
    DynamicSpectrum31f&     value) const
{
    lookup_radiance(world_to_local(outgoing), value);
}

void TwoRadianceEnvironmentEDF::evaluate(
    const ShadingContext&   shading_context,
    const Vector3f&         outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    lookup_radiance(world_to_local(outgoing), value);
    probability = RcpFourPi<float>();
}

float TwoRadianceEnvironmentEDF::evaluate_pdf(const Vector3f& outgoing) const
{
    // The direction plays no part, since uniform sampling can reach the lower half as well as the
    // upper.
    return RcpFourPi<float>();
}

}   // namespace renderer
