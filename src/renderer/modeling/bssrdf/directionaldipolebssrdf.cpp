/*
 * Evaluates a dipole BSSRDF whose value depends on the direction in which light enters, and
 * provides the factory that creates it. DipoleBSSRDFModel::prepare_inputs has to run first: it
 * calls alpha_from_rho when the coefficients come from the reflectance, then source_depths, and
 * stores the results in the input block. Radii are drawn from the two depths stored there, and
 * evaluate_profile reads the same block to compute the value for a pair of points.
 */
#include "renderer/modeling/bssrdf/directionaldipolebssrdf.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bssrdf/dipolebssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Directional dipole (Frisvad, Hachisuka and Kjeldsen, "Directional Dipole Model
    // for Subsurface Scattering", 2014): the real source lies along the refracted
    // incoming direction, the virtual one is mirrored across a tangent plane tilted
    // towards the outgoing point, and the diffusion term includes the directional
    // moments. Negative values of the fit are clamped to 0.
    //

    const char* Model = "directional_dipole_bssrdf";

    // The class passes itself as the template argument, so that the base finds alpha_from_rho and
    // source_depths at compile time, without virtual calls. Both have to stay static and public
    // for that.
    class DirectionalDipoleBSSRDF
      : public DipoleBSSRDFModel<DirectionalDipoleBSSRDF>
    {
      public:
        DirectionalDipoleBSSRDF(const char* name, const ParamArray& params)
          : DipoleBSSRDFModel(name, params, Model)
        {
        }

        // A fit of the albedo to the reflectance instead of an inversion.
        static float alpha_from_rho(const float rho, const float eta)
        {
            // The exponent is negative over the clamped range of rho, 0.001 to 0.999, which keeps
            // the albedo between 0 and 1: a rho of 0.5 gives about -2.434 and an albedo of about
            // 0.912. eta plays no part.
            return 1.0f - std::exp(rho * (-5.09406f + rho * (2.61188f - 4.31805f * rho)));
        }

        static void source_depths(
            const DipoleBSSRDFInputValues&  values,
            const std::size_t               i,
            float&                          z_real,
            float&                          z_virtual)
        {
            // As evaluate_profile places them for light leaving along the normal.
            const float rcp_eta = 1.0f / values.m_base_values.m_entry.m_eta;
            const float cphi = 0.25f * (1.0f - fresnel_first_moment_x2(rcp_eta));
            const float ce = 0.5f * (1.0f - fresnel_second_moment_x3(rcp_eta));
            const float a = (1.0f - ce) / (2.0f * cphi);
            // Reads m_alpha_prime, which prepare_inputs fills for all channels before its first
            // call here. With a reflectance and a mean free path of 0.5 and g = 0, the
            // coefficients add up to 2, so that d and z_real are 1/6 and de is about 0.372.
            const float d = 1.0f / (3.0f * (values.m_sigma_a[i] + (1.0f - values.m_g) * values.m_sigma_s[i]));
            const float de = 2.131f * d / std::sqrt(values.m_alpha_prime[i]);
            z_real = 1.0f / (3.0f * (values.m_sigma_a[i] + values.m_sigma_s[i]));
            z_virtual = 2.0f * a * de;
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
            const std::size_t n = DynamicSpectrum31f::size();
            const float eta = values->m_base_values.m_entry.m_eta;

            const Vector3f xo(outgoing_point.get_point());
            const Vector3f xi(incoming_point.get_point());
            const Vector3f no(outgoing_point.get_shading_normal());
            const Vector3f ni(incoming_point.get_shading_normal());
            const Vector3f& wi = incoming_dir;

            const Vector3f x = xo - xi;
            const float r2 = square_norm(x);

            const Vector3f c = cross(ni, x);
            const float c_norm = norm(c);
            // When the points coincide or lie along ni, the cross product vanishes and c / c_norm
            // below would be NaN.
            if (c_norm == 0.0f)
            {
                value.set(0.0f);
                return;
            }

            // The part of ni perpendicular to x, normalised, so that the mirror plane contains
            // both points. On a flat surface with ni = (0, 0, 1) and x = (1, 0, 0), c is (0, 1, 0)
            // and the result is ni again.
            const Vector3f ni_star = r2 > 0.0f ? cross(x / std::sqrt(r2), c / c_norm) : ni;

            const float cos_wi = dot(wi, ni);
            // Negative on total reflection, which takes an eta above 1: eta = 1.3 and cos_wi = 0.5
            // give 1 - 1.69 * 0.75 = -0.2675. The refracted direction is then the zero vector, as
            // the square root would be NaN.
            const float k = 1.0f - eta * eta * (1.0f - cos_wi * cos_wi);
            const Vector3f wr =
                k < 0.0f
                    ? Vector3f(0.0f)
                    : (eta * cos_wi - std::sqrt(k)) * ni - eta * wi;

            const Vector3f wv = wr - (2.0f * dot(ni_star, wr)) * ni_star;

            const float rcp_eta = 1.0f / eta;
            const float cphi = 0.25f * (1.0f - fresnel_first_moment_x2(rcp_eta));
            const float ce = 0.5f * (1.0f - fresnel_second_moment_x3(rcp_eta));
            const float a = (1.0f - ce) / (2.0f * cphi);

            const float mu = dot(no, wr);
            const float mu0 = -mu;
            const float x_dot_wr = dot(x, wr);

            for (std::size_t i = 0; i < n; ++i)
            {
                const float sigma_a = values->m_sigma_a[i];
                const float sigma_s = values->m_sigma_s[i];
                const float sigma_tr = values->m_sigma_tr[i];

                const float d = 1.0f / (3.0f * (sigma_a + (1.0f - values->m_g) * sigma_s));
                const float de = 2.131f * d / std::sqrt(values->m_alpha_prime[i]);

                float dr2;
                // mu is negative when the refracted direction runs into the surface at the
                // outgoing point, as it does on a flat one. Other cases, including the zero wr of
                // total reflection, use the depth 1 / (3 (sigma_a + sigma_s)), the z_real of
                // source_depths. Either way dr2 exceeds r2, so the real source's distance does not
                // reach 0.
                if (mu >= -0.0f)
                    dr2 = r2 + 1.0f / (9.0f * (sigma_a + sigma_s) * (sigma_a + sigma_s));
                else
                {
                    const float cos_beta = -std::sqrt((r2 - x_dot_wr * x_dot_wr) / (r2 + de * de));
                    dr2 = r2 + d * mu0 * (d * mu0 - 2.0f * de * cos_beta);
                }

                const Vector3f xv = xi + (2.0f * a * de) * ni_star;
                const Vector3f y = xo - xv;
                const float dv = norm(y);

                // dist is passed separately because it is not always the length of s: the real
                // source pairs the surface offset x with the corrected distance sqrt(dr2), while
                // the virtual one uses y and its own length.
                const auto source = [=](const Vector3f& s, const Vector3f& w, const float dist)
                {
                    const float sigma_tr_d = sigma_tr * dist;
                    const float s_dot_w = dot(s, w);
                    return
                        std::exp(-sigma_tr_d) * 0.025330296f / (dist * dist * dist)
                            * (cphi * (dist * dist / d + 3.0f * (1.0f + sigma_tr_d) * s_dot_w)
                               - ce * (3.0f * d * (1.0f + sigma_tr_d) * dot(w, no)
                                       - ((1.0f + sigma_tr_d)
                                          + 3.0f * d * (3.0f * (1.0f + sigma_tr_d) + sigma_tr_d * sigma_tr_d)
                                              / (dist * dist) * s_dot_w)
                                         * dot(s, no)));
                };

                const float v = source(x, wr, std::sqrt(dr2)) - source(y, wv, dv);
                // The comparison is false for NaN too, so a channel with m_alpha_prime = 0, whose
                // de is infinite, ends at 0 instead of spreading NaN.
                value[i] = v > 0.0f ? v : 0.0f;
            }

            value *= 3.1415927f;

            if (!m_has_sigma_sources)
                value *= values->m_alpha_prime;
        }
    };
}

void DirectionalDipoleBSSRDFFactory::release()
{
    delete this;
}

const char* DirectionalDipoleBSSRDFFactory::get_model() const
{
    return Model;
}

Dictionary DirectionalDipoleBSSRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Directional Dipole BSSRDF");
}

auto_release_ptr<BSSRDF> DirectionalDipoleBSSRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The caller receives ownership; DipoleBSSRDF::release() deletes the object.
    return auto_release_ptr<BSSRDF>(new DirectionalDipoleBSSRDF(name, params));
}

}   // namespace renderer
