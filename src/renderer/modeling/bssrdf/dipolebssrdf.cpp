#include "renderer/modeling/bssrdf/dipolebssrdf.h"

#include "renderer/modeling/bssrdf/bssrdfinputmetadata.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

DipoleBSSRDF::DipoleBSSRDF(const char* name, const ParamArray& params)
  : SeparableBSSRDF(name, params)
  , m_has_sigma_sources(false)
{
    InputArray& inputs = get_inputs();
    inputs.declare("weight", InputFormatScalar, "1.0");
    inputs.declare("reflectance", InputFormatReflectance);
    inputs.declare("reflectance_multiplier", InputFormatScalar, "1.0");
    inputs.declare("mfp", InputFormatReflectance);
    inputs.declare("mfp_multiplier", InputFormatScalar, "1.0");
    inputs.declare("sigma_a", InputFormatReflectance, "");
    inputs.declare("sigma_s", InputFormatReflectance, "");
    inputs.declare("g", InputFormatScalar, "0.0");
    inputs.declare("ior", InputFormatScalar);
    inputs.declare("fresnel_weight", InputFormatScalar, "1.0");
}

bool DipoleBSSRDF::on_frame_begin(
    const Project&              project,
    const BaseGroup*            parent,
    OnFrameBeginRecorder&       recorder,
    IAbortSwitch*               abort_switch)
{
    if (!SeparableBSSRDF::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    m_has_sigma_sources =
        get_inputs().source("sigma_a") != nullptr &&
        get_inputs().source("sigma_s") != nullptr;

    return true;
}

std::size_t DipoleBSSRDF::compute_input_data_size() const
{
    return sizeof(DipoleBSSRDFInputValues);
}

bool DipoleBSSRDF::sample(
    const ShadingContext&       shading_context,
    SamplingContext&            sampling_context,
    const void*                 data,
    const ShadingPoint&         outgoing_point,
    const Vector3f&             outgoing_dir,
    BSSRDFSample&               bssrdf_sample,
    BSDFSample&                 bsdf_sample) const
{
    const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);
    return
        do_sample(
            shading_context,
            sampling_context,
            data,
            values->m_base_values,
            outgoing_point,
            outgoing_dir,
            bssrdf_sample,
            bsdf_sample);
}

void DipoleBSSRDF::evaluate(
    const void*                 data,
    const ShadingPoint&         outgoing_point,
    const Vector3f&             outgoing_dir,
    const ShadingPoint&         incoming_point,
    const Vector3f&             incoming_dir,
    const int                   modes,
    DynamicSpectrum31f&         value) const
{
    const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);
    do_evaluate(
        data,
        values->m_base_values,
        outgoing_point,
        outgoing_dir,
        incoming_point,
        incoming_dir,
        modes,
        value);
}

float DipoleBSSRDF::sample_profile(
    const void*                 data,
    const std::size_t           channel,
    const float                 u) const
{
    const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);
    return -std::log(1.0f - u) / values->m_sigma_tr[channel];
}

float DipoleBSSRDF::evaluate_profile_pdf(
    const void*                 data,
    const float                 r) const
{
    const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);

    if (r > values->m_base_values.m_max_radius)
        return 0.0f;

    float pdf = 0.0f;
    for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
    {
        const float sigma_tr = values->m_sigma_tr[i];
        pdf += values->m_channel_pdf[i] * sigma_tr * std::exp(-sigma_tr * r);
    }

    return pdf / (6.2831855f * r);
}

DictionaryArray DipoleBSSRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_bssrdf_input_metadata(metadata, "Diffuse Surface Reflectance");
    return metadata;
}

}   // namespace renderer
