/*
 * Turns a reflectance and a mean free path per band into a radial scattering profile that the
 * separable BSSRDF base can sample and evaluate. prepare_inputs runs first on the block of
 * evaluated inputs and writes the band distribution, the shape factors and the largest radius into
 * that same block. sample_profile, evaluate_profile_pdf and evaluate_profile then only read the
 * block, so nothing about a point is stored in the object itself. The factory describes the model
 * and its inputs and creates the instances.
 */
#include "renderer/modeling/bssrdf/normalizeddiffusionbssrdf.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bssrdf/bssrdfinputmetadata.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/modeling/bssrdf/sss.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Normalized diffusion BSSRDF (Christensen and Burley, "Approximate Reflectance
    // Profiles for Efficient Subsurface Scattering", 2015): per channel the sum of two
    // exponentials whose integral over the plane is the reflectance, of shape d = l / s
    // with l the mean free path and s fitted to the reflectance. The weight applies
    // once, in the separable evaluation.
    //

    const char* Model = "normalized_diffusion_bssrdf";

    class NormalizedDiffusionBSSRDF
      : public SeparableBSSRDFModel<NormalizedDiffusionBSSRDFInputValues>
    {
      public:
        NormalizedDiffusionBSSRDF(const char* name, const ParamArray& params)
          : SeparableBSSRDFModel(name, params)
        {
            // The input block is later read through a cast to
            // NormalizedDiffusionBSSRDFInputValues, so the order of the declared inputs has to
            // match the leading fields of that struct.
            declare_bssrdf_inputs(get_inputs());
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        void prepare_inputs(
            Arena&                  arena,
            const ShadingPoint&     shading_point,
            void*                   data) const override
        {
            NormalizedDiffusionBSSRDFInputValues* values = static_cast<NormalizedDiffusionBSSRDFInputValues*>(data);
            const std::size_t n = DynamicSpectrum31f::size();

            values->m_channel_pdf.set(0.0f);
            values->m_scaling.set(0.0f);
            values->m_base_values.m_channel_cdf.set(0.0f);
            values->m_base_values.m_weight = values->m_weight;
            values->m_base_values.m_entry.m_fresnel_weight = values->m_fresnel_weight;
            values->m_base_values.m_entry.m_eta = compute_eta(shading_point, values->m_ior);

            // The multipliers are applied in place, so a second call on the same block would apply
            // them twice. They come before the clamp so that a scaled value is limited too: 0.8
            // times 2 gives 1.6, which becomes 0.999.
            values->m_reflectance *= values->m_reflectance_multiplier;
            values->m_mfp *= values->m_mfp_multiplier;

            for (std::size_t i = 0; i < n; ++i)
            {
                values->m_reflectance[i] = std::min(std::max(values->m_reflectance[i], 0.001f), 0.999f);
                values->m_mfp[i] = std::max(values->m_mfp[i], 1.0e-6f);
            }

            // The clamp leaves at least 0.001 in each band, so the weights have a positive sum.
            // Bands are weighted by reflectance: 0.6 against 0.2 would give 0.75 and 0.25.
            build_cdf_and_pdf(values->m_reflectance, values->m_base_values.m_channel_cdf, values->m_channel_pdf);

            float max_radius = 0.0f;
            for (std::size_t i = 0; i < n; ++i)
            {
                // The radius depends on the shape factor, so the factor is set first. The largest
                // radius over the bands is kept, since the one shared limit must also cover the
                // widest band.
                values->m_scaling[i] = normalized_diffusion_s_mfp(values->m_reflectance[i]);
                max_radius = std::max(max_radius, normalized_diffusion_max_radius(values->m_mfp[i], values->m_scaling[i]));
            }

            values->m_base_values.m_max_radius = max_radius;
        }

        float sample_profile(
            const void*             data,
            const std::size_t       channel,
            const float             u) const override
        {
            // Draws with the same mean free path and shape factor that evaluate_profile_pdf uses
            // for this band; the two have to stay in step or the density no longer describes the
            // samples.
            const NormalizedDiffusionBSSRDFInputValues* values = static_cast<const NormalizedDiffusionBSSRDFInputValues*>(data);
            return normalized_diffusion_sample(u, values->m_mfp[channel], values->m_scaling[channel], 0.0001f, 10);
        }

        float evaluate_profile_pdf(
            const void*             data,
            const float             r) const override
        {
            const NormalizedDiffusionBSSRDFInputValues* values = static_cast<const NormalizedDiffusionBSSRDFInputValues*>(data);

            if (r > values->m_base_values.m_max_radius)
                return 0.0f;

            // The radius could have come from any band, so its density is a mixture: weights of
            // 0.75 and 0.25 with densities of 0.4 and 0.8 give 0.3 + 0.2 = 0.5.
            float pdf = 0.0f;
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                pdf += values->m_channel_pdf[i] * normalized_diffusion_pdf(r, values->m_mfp[i], values->m_scaling[i]);

            return pdf;
        }

        void evaluate_profile(
            const void*             data,
            const ShadingPoint&     outgoing_point,
            const Vector3f&         outgoing_dir,
            const ShadingPoint&     incoming_point,
            const Vector3f&         incoming_dir,
            DynamicSpectrum31f&     value) const override
        {
            const NormalizedDiffusionBSSRDFInputValues* values = static_cast<const NormalizedDiffusionBSSRDFInputValues*>(data);

            // The distance is measured straight through space, not along the surface, and is
            // narrowed to float only after the subtraction, which keeps precision for close points
            // with large coordinates.
            const float r =
                static_cast<float>(norm(outgoing_point.get_point() - incoming_point.get_point()));

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                value[i] =
                    normalized_diffusion_profile(
                        r, values->m_mfp[i], values->m_scaling[i], values->m_reflectance[i]);
            }
        }
    };
}

void NormalizedDiffusionBSSRDFFactory::release()
{
    delete this;
}

const char* NormalizedDiffusionBSSRDFFactory::get_model() const
{
    return Model;
}

Dictionary NormalizedDiffusionBSSRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Normalized Diffusion BSSRDF");
}

DictionaryArray NormalizedDiffusionBSSRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_bssrdf_input_metadata(metadata, "Diffuse Surface Reflectance");
    return metadata;
}

auto_release_ptr<BSSRDF> NormalizedDiffusionBSSRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSSRDF>(new NormalizedDiffusionBSSRDF(name, params));
}

}   // namespace renderer
