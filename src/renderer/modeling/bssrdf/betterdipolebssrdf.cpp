/*
 * Computes a diffusion profile from a real source below the surface and a mirrored virtual source
 * above it, weighting fluence and flux separately. The shared dipole machinery is in
 * DipoleBSSRDFModel, which takes this class as its template argument and so can reach the static
 * functions without virtual calls. evaluate_profile and source_depths compute the source positions
 * independently, so a change to one formula must be made in both. The factory inherits its input
 * metadata from DipoleBSSRDFFactory.
 */
#include "renderer/modeling/bssrdf/betterdipolebssrdf.h"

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
    // Better dipole: the dipole with the boundary condition of d'Eon and Irving ("A
    // Quantized-Diffusion Model for Rendering Translucent Materials", 2011), whose
    // source terms mix fluence and flux through the fitted Fresnel moments.
    //

    const char* Model = "better_dipole_bssrdf";

    class BetterDipoleBSSRDF
      : public DipoleBSSRDFModel<BetterDipoleBSSRDF>
    {
      public:
        BetterDipoleBSSRDF(const char* name, const ParamArray& params)
          : DipoleBSSRDFModel(name, params, Model)
        {
        }

        // Inverts the total reflectance of this model: given the wanted reflectance rho and the
        // relative index eta, it finds the reduced albedo that produces it.
        static float alpha_from_rho(const float rho, const float eta)
        {
            return compute_alpha_prime(ComputeRdBetterDipole(eta), rho);
        }

        static void source_depths(
            const DipoleBSSRDFInputValues&  values,
            const std::size_t               i,
            float&                          z_real,
            float&                          z_virtual)
        {
            // As evaluate_profile places them.
            const float eta = values.m_base_values.m_entry.m_eta;
            // The boundary factor a grows with internal reflection and moves the virtual source
            // further from the surface.
            const float a = (1.0f + fresnel_second_moment_x3(eta)) / (1.0f - fresnel_first_moment_x2(eta));
            const float sigma_s_prime = (1.0f - values.m_g) * values.m_sigma_s[i];
            const float sigma_t_prime = values.m_sigma_a[i] + sigma_s_prime;
            const float d = (2.0f * values.m_sigma_a[i] + sigma_s_prime) / (3.0f * sigma_t_prime * sigma_t_prime);
            z_real = 1.0f / sigma_t_prime;
            // Both depths are returned as positive distances, whereas evaluate_profile uses a
            // negative zv for the virtual source.
            z_virtual = z_real + 4.0f * a * d;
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

            // The profile depends on the two points only through their distance; the directions
            // are not read.
            const float square_radius =
                static_cast<float>(square_norm(outgoing_point.get_point() - incoming_point.get_point()));

            const float eta = values->m_base_values.m_entry.m_eta;
            // The fitted moments depend on eta alone, so they and the factors made from them are
            // computed once, outside the loop over bands.
            const float two_c1 = fresnel_first_moment_x2(eta);
            const float three_c2 = fresnel_second_moment_x3(eta);
            const float cphi = 0.25f * (1.0f - two_c1);
            const float ce = 0.5f * (1.0f - three_c2);
            const float a = (1.0f + three_c2) / (1.0f - two_c1);

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                const float sigma_a = values->m_sigma_a[i];
                const float sigma_s = values->m_sigma_s[i];
                const float sigma_tr = values->m_sigma_tr[i];
                const float sigma_s_prime = (1.0f - values->m_g) * sigma_s;
                const float sigma_t_prime = sigma_a + sigma_s_prime;

                // One reduced mean free path. The reduced extinction must be above zero, or this
                // division and the next one break down.
                const float zr = 1.0f / sigma_t_prime;
                // With sigma_a = 0.1 and sigma_s_prime = 0.9 this gives 1.1 / 3 = 0.367, where the
                // classical 1 / (3 sigma_t_prime) would give 0.333.
                const float d = (2.0f * sigma_a + sigma_s_prime) / (3.0f * sigma_t_prime * sigma_t_prime);
                // Continuing with those numbers and a = 2, zr is 1 and zv is -1 - 8 x 0.367 =
                // -3.93, on the other side of the surface.
                const float zv = -zr - 4.0f * a * d;
                // Since zr is above zero, both distances stay above zero even when the two points
                // coincide, which keeps the divisions in term finite.
                const float dr = std::sqrt(zr * zr + square_radius);
                const float dv = std::sqrt(zv * zv + square_radius);

                // Contribution of one source: the ce part is the flux and changes sign with z, the
                // cphi part is the fluence and does not.
                const auto term = [=](const float z, const float dist)
                {
                    return
                        std::exp(-sigma_tr * dist) / dist
                            * (ce * z * (1.0f + sigma_tr * dist) / (dist * dist) + cphi / d);
                };

                const float alpha_prime = values->m_alpha_prime[i];
                // The constant is 1 / (4 pi). Because zv is negative, subtracting the second term
                // adds its flux part and removes only its fluence part.
                value[i] = alpha_prime * alpha_prime * 0.07957747f * (term(zr, dr) - term(zv, dv));
            }
        }
    };
}

void BetterDipoleBSSRDFFactory::release()
{
    delete this;
}

const char* BetterDipoleBSSRDFFactory::get_model() const
{
    return Model;
}

Dictionary BetterDipoleBSSRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Better Dipole BSSRDF");
}

auto_release_ptr<BSSRDF> BetterDipoleBSSRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSSRDF>(new BetterDipoleBSSRDF(name, params));
}

}   // namespace renderer
