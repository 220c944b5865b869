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

DipoleBSSRDF::DipoleBSSRDF(const char* name, const ParamArray& params, const char* model)
  : SeparableBSSRDFModel(name, params)
  , m_has_sigma_sources(false)
  , m_model(model)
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

void DipoleBSSRDF::release()
{
    delete this;
}

const char* DipoleBSSRDF::get_model() const
{
    return m_model;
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

namespace
{
    // One source's term of the standard dipole at the distance d from the source.
    float source_term(const float z, const float sigma_tr, const float d)
    {
        return z * (1.0f + sigma_tr * d) * std::exp(-sigma_tr * d) / (d * d * d);
    }
}

float DipoleBSSRDF::sample_profile(
    const void*                 data,
    const std::size_t           channel,
    const float                 u) const
{
    const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);

    // The source, then u rescaled within its share.
    const float p_real = values->m_real_probability[channel];
    const bool real = u < p_real;
    const float v = real ? u / p_real : (u - p_real) / (1.0f - p_real);
    const float z = real ? values->m_zr[channel] : values->m_zv[channel];
    const float sigma_tr = values->m_sigma_tr[channel];

    // The source's term leaves (z / d) exp(-sigma_tr (d - z)) of its integral beyond d:
    // solve ln(d / z) + sigma_tr (d - z) = -ln(1 - v) by Newton's method. The left side
    // is increasing and concave in d, so that the iterates rise to the root from d = z.
    const float target = -std::log(1.0f - std::min(v, 1.0f - 6.0e-8f));
    float d = z;
    for (std::size_t i = 0; i < 16; ++i)
    {
        const float f = std::log(d / z) + sigma_tr * (d - z) - target;
        const float step = -f / (1.0f / d + sigma_tr);
        d += step;
        if (!(step > 1.0e-6f * d))
            break;
    }

    return std::sqrt(std::max(d * d - z * z, 0.0f));
}

float DipoleBSSRDF::evaluate_profile_pdf(
    const void*                 data,
    const float                 r) const
{
    const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);

    if (r > values->m_base_values.m_max_radius)
        return 0.0f;

    const float r2 = r * r;

    float pdf = 0.0f;
    for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
    {
        // A channel that does not scatter is never drawn, and may place its virtual
        // source at infinity.
        if (values->m_channel_pdf[i] == 0.0f)
            continue;

        const float sigma_tr = values->m_sigma_tr[i];
        const float zr = values->m_zr[i];
        const float zv = values->m_zv[i];
        const float terms =
            source_term(zr, sigma_tr, std::sqrt(zr * zr + r2)) +
            source_term(zv, sigma_tr, std::sqrt(zv * zv + r2));
        pdf += values->m_channel_pdf[i] * terms * values->m_rcp_integral[i];
    }

    return pdf;
}

DictionaryArray DipoleBSSRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_bssrdf_input_metadata(metadata, "Diffuse Surface Reflectance");
    return metadata;
}

}   // namespace renderer
