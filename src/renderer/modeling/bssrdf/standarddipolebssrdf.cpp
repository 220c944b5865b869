/*
 * Supplies the standard dipole's share of a diffusion BSSRDF: the inversion from reflectance to
 * reduced albedo, the depths of the two sources, and the radial profile summed over them. The
 * depths and the profile are both derived from the absorption, scattering, g and eta of the input
 * block, so a change to one formula has to be made in the other. The factory hands out instances
 * under the model name that they share.
 */
#include "renderer/modeling/bssrdf/standarddipolebssrdf.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bssrdf/dipolebssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Standard dipole: a real point source one reduced mean free path below the entry
    // point and a virtual one mirrored above the extrapolated boundary (Jensen et al.,
    // "A Practical Model for Subsurface Light Transport", 2001).
    //

    const char* Model = "standard_dipole_bssrdf";

    // Passing the class itself as template argument lets the base reach the static functions below
    // without virtual calls.
    class StandardDipoleBSSRDF
      : public DipoleBSSRDFModel<StandardDipoleBSSRDF>
    {
      public:
        StandardDipoleBSSRDF(const char* name, const ParamArray& params)
          : DipoleBSSRDFModel(name, params, Model)
        {
        }

        static float alpha_from_rho(const float rho, const float eta)
        {
            // The result is a midpoint strictly inside (0, 1): rho = 1 gives 1 - 2^-21, so 1 -
            // alpha', a divisor in reduced_extinction_coefficient, stays above zero.
            return compute_alpha_prime(ComputeRdStandardDipole(eta), rho);
        }

        static void source_depths(
            const DipoleBSSRDFInputValues&  values,
            const std::size_t               i,
            float&                          z_real,
            float&                          z_virtual)
        {
            // One reduced mean free path below, and 4/3 A of them above the surface.
            const float fdr = fresnel_internal_diffuse_reflectance(values.m_base_values.m_entry.m_eta);
            const float a = (1.0f + fdr) / (1.0f - fdr);
            z_real = 1.0f / (values.m_sigma_a[i] + (1.0f - values.m_g) * values.m_sigma_s[i]);
            // The extrapolated boundary lies 2/3 A mean free paths above the surface, and
            // mirroring doubles that. At eta = 1, A is about 1.003, so z_real = 0.5 gives a
            // z_virtual of about 1.17.
            z_virtual = (1.0f + (4.0f / 3.0f) * a) * z_real;
        }

        void evaluate_profile(
            const void*             data,
            const ShadingPoint&     outgoing_point,
            const Vector3f&         outgoing_dir,
            const ShadingPoint&     incoming_point,
            const Vector3f&         incoming_dir,
            DynamicSpectrum31f&     value) const override
        {
            const DipoleBSSRDFInputValues* values = static_cast<const DipoleBSSRDFInputValues*>(data);

            // The points enter only through their straight-line distance, not the path along the
            // surface.
            const float square_radius =
                static_cast<float>(square_norm(outgoing_point.get_point() - incoming_point.get_point()));

            // Eta is shared by the channels, so the factor is computed once; it must match
            // source_depths.
            const float fdr = fresnel_internal_diffuse_reflectance(values->m_base_values.m_entry.m_eta);
            const float a = (1.0f + fdr) / (1.0f - fdr);
            const float zv_factor = 1.0f + (4.0f / 3.0f) * a;

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                const float sigma_a = values->m_sigma_a[i];
                const float sigma_s = values->m_sigma_s[i];
                const float sigma_tr = values->m_sigma_tr[i];
                const float sigma_t_prime = sigma_a + (1.0f - values->m_g) * sigma_s;

                const float zr = 1.0f / sigma_t_prime;
                const float zv = zv_factor * zr;
                // Positive source depths keep both distances above zero, so the cubes below remain
                // valid divisors when the two points coincide.
                const float dr = std::sqrt(zr * zr + square_radius);
                const float dv = std::sqrt(zv * zv + square_radius);

                const float real = zr * (1.0f + sigma_tr * dr) * std::exp(-sigma_tr * dr) / (dr * dr * dr);
                const float virt = zv * (1.0f + sigma_tr * dv) * std::exp(-sigma_tr * dv) / (dv * dv * dv);

                // The terms add because zv is held as a positive height rather than a negative
                // depth.
                value[i] = values->m_alpha_prime[i] * 0.07957747f * (real + virt);
            }
        }
    };
}

void StandardDipoleBSSRDFFactory::release()
{
    // Requires a factory created with new; nothing may touch it afterwards.
    delete this;
}

const char* StandardDipoleBSSRDFFactory::get_model() const
{
    return Model;
}

Dictionary StandardDipoleBSSRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Standard Dipole BSSRDF");
}

auto_release_ptr<BSSRDF> StandardDipoleBSSRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSSRDF>(new StandardDipoleBSSRDF(name, params));
}

}   // namespace renderer
