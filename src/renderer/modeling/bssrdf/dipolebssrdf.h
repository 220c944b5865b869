#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"

#include <algorithm>
#include <cstddef>

namespace foundation { class Arena; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

// The evaluated inputs of the dipole BSSRDFs, in the layout of their input array, then
// what prepare_inputs derives at the point.
struct DipoleBSSRDFInputValues
{
    float               m_weight;
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    DynamicSpectrum31f  m_mfp;
    float               m_mfp_multiplier;
    DynamicSpectrum31f  m_sigma_a;
    DynamicSpectrum31f  m_sigma_s;
    float               m_g;
    float               m_ior;
    float               m_fresnel_weight;

    DynamicSpectrum31f  m_alpha_prime;
    DynamicSpectrum31f  m_sigma_tr;
    DynamicSpectrum31f  m_channel_pdf;
    DynamicSpectrum31f  m_zr;                   // depth of the real source
    DynamicSpectrum31f  m_zv;                   // height of the virtual source
    DynamicSpectrum31f  m_real_probability;     // of sampling the real source's term
    DynamicSpectrum31f  m_rcp_integral;         // 1 / the integral of both terms over the plane
    SeparableBSSRDF::InputValues m_base_values;
};

//
// Base of the classical diffusion dipoles over a homogeneous semi-infinite medium.
// Its coefficients are derived from the diffuse surface reflectance and the mean free
// path, unless both "sigma_a" and "sigma_s" are bound, which gives them directly.
//
// Radii are sampled per channel from a dipole profile of the model's own two sources:
// the sum of the terms z (1 + sigma_tr d) exp(-sigma_tr d) / d^3 of the real and the
// virtual source, z being the source's distance from the surface and d = sqrt(z^2 +
// r^2), each of which integrates to 2 pi exp(-sigma_tr z) over the plane. That is the
// standard dipole's profile itself, and close to the others': the density falls off
// as 1 / r^3 near the point as the profiles do, where an exponential in r would spend
// most samples far out.
//

class DipoleBSSRDF
  : public SeparableBSSRDFModel<DipoleBSSRDFInputValues>
{
  public:
    void release() override;

    const char* get_model() const override;

    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    float sample_profile(
        const void*                 data,
        const std::size_t           channel,
        const float                 u) const override;

    float evaluate_profile_pdf(
        const void*                 data,
        const float                 r) const override;

  protected:
    // True when both coefficient inputs are bound; set at each frame begin.
    bool m_has_sigma_sources;

    DipoleBSSRDF(const char* name, const ParamArray& params, const char* model);

  private:
    const char* const m_model;
};

//
// The shared derivation of a dipole model's inputs at a point. Model::alpha_from_rho(rho,
// eta) gives the albedo of a clamped reflectance, and Model::source_depths(values,
// channel, z_real, z_virtual) the distances of the model's two sources from the surface,
// from which radii are sampled.
//

template <typename Model>
class DipoleBSSRDFModel
  : public DipoleBSSRDF
{
  public:
    void prepare_inputs(
        foundation::Arena&          arena,
        const ShadingPoint&         shading_point,
        void*                       data) const override;

  protected:
    DipoleBSSRDFModel(const char* name, const ParamArray& params, const char* model)
      : DipoleBSSRDF(name, params, model)
    {
    }
};

// Shows the inputs of every dipole model.
class DipoleBSSRDFFactory
  : public IBSSRDFFactory
{
  public:
    foundation::DictionaryArray get_input_metadata() const override;
};


//
// DipoleBSSRDFModel class implementation.
//

template <typename Model>
void DipoleBSSRDFModel<Model>::prepare_inputs(
    foundation::Arena&          arena,
    const ShadingPoint&         shading_point,
    void*                       data) const
{
    DipoleBSSRDFInputValues& values = *static_cast<DipoleBSSRDFInputValues*>(data);
    const std::size_t n = DynamicSpectrum31f::size();

    values.m_alpha_prime.set(0.0f);
    values.m_sigma_tr.set(0.0f);
    values.m_channel_pdf.set(0.0f);
    values.m_zr.set(0.0f);
    values.m_zv.set(0.0f);
    values.m_real_probability.set(0.0f);
    values.m_rcp_integral.set(0.0f);
    values.m_base_values.m_channel_cdf.set(0.0f);
    values.m_base_values.m_weight = values.m_weight;
    values.m_base_values.m_entry.m_fresnel_weight = values.m_fresnel_weight;
    values.m_base_values.m_entry.m_eta = compute_eta(shading_point, values.m_ior);
    values.m_base_values.m_max_radius = 0.0f;

    if (!m_has_sigma_sources)
    {
        values.m_reflectance *= values.m_reflectance_multiplier;
        values.m_mfp *= values.m_mfp_multiplier;

        for (std::size_t i = 0; i < n; ++i)
        {
            const float rho = std::min(std::max(values.m_reflectance[i], 0.001f), 0.999f);
            const float mfp = std::max(values.m_mfp[i], 1.0e-6f);
            values.m_reflectance[i] = rho;
            values.m_mfp[i] = mfp;

            const float alpha = Model::alpha_from_rho(rho, values.m_base_values.m_entry.m_eta);
            values.m_sigma_s[i] = alpha / mfp;
            values.m_sigma_a[i] = 1.0f / mfp - values.m_sigma_s[i];
        }
    }

    effective_extinction_coefficient(values.m_sigma_a, values.m_sigma_s, values.m_g, values.m_sigma_tr);

    float min_sigma_tr = values.m_sigma_tr[0];
    for (std::size_t i = 0; i < n; ++i)
    {
        const float sigma_s_prime = (1.0f - values.m_g) * values.m_sigma_s[i];
        values.m_alpha_prime[i] = sigma_s_prime / (values.m_sigma_a[i] + sigma_s_prime);
        min_sigma_tr = std::min(min_sigma_tr, values.m_sigma_tr[i]);
    }

    for (std::size_t i = 0; i < n; ++i)
    {
        Model::source_depths(values, i, values.m_zr[i], values.m_zv[i]);

        const float sigma_tr = values.m_sigma_tr[i];
        const float real = std::exp(-sigma_tr * values.m_zr[i]);
        const float virt = std::exp(-sigma_tr * values.m_zv[i]);
        values.m_real_probability[i] = real / (real + virt);
        values.m_rcp_integral[i] = 1.0f / (6.2831855f * (real + virt));
    }

    // Without scattering there is no channel to sample: the BSSRDF contributes nothing.
    if (!build_cdf_and_pdf(values.m_alpha_prime, values.m_base_values.m_channel_cdf, values.m_channel_pdf))
        values.m_base_values.m_weight = 0.0f;

    values.m_base_values.m_max_radius = dipole_max_radius(min_sigma_tr);
}

}   // namespace renderer
