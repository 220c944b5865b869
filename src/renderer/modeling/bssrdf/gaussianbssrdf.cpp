#include "renderer/modeling/bssrdf/gaussianbssrdf.h"

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bssrdf/bssrdfinputmetadata.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"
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
    // Gaussian BSSRDF: per channel the normalised two-dimensional Gaussian of standard
    // deviation 1.75 mfp, a / pi exp(-a r^2) with a = 1 / (2 variance), scaled by the
    // reflectance and truncated where it falls to 1/1000 of its peak; the sampling
    // density is renormalised over that disk (the factor 1.001001). The weight scales
    // the reflectance here and the value once more in the separable evaluation.
    //

    const char* Model = "gaussian_bssrdf";

    // The radius at which the Gaussian falls to 1/1000 of its peak, in standard deviations.
    const float RMaxFactor = 3.7169256f;

    class GaussianBSSRDF
      : public SeparableBSSRDFModel<GaussianBSSRDFInputValues>
    {
      public:
        GaussianBSSRDF(const char* name, const ParamArray& params)
          : SeparableBSSRDFModel(name, params)
        {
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
            GaussianBSSRDFInputValues* values = static_cast<GaussianBSSRDFInputValues*>(data);
            const std::size_t n = DynamicSpectrum31f::size();

            values->m_rcp_two_variance.set(0.0f);
            values->m_channel_pdf.set(0.0f);
            values->m_base_values.m_channel_cdf.set(0.0f);
            values->m_base_values.m_weight = values->m_weight;
            values->m_base_values.m_entry.m_fresnel_weight = values->m_fresnel_weight;
            values->m_base_values.m_entry.m_eta = compute_eta(shading_point, values->m_ior);

            values->m_reflectance *= values->m_reflectance_multiplier * values->m_weight;
            values->m_mfp *= values->m_mfp_multiplier;

            for (std::size_t i = 0; i < n; ++i)
            {
                values->m_reflectance[i] = std::min(std::max(values->m_reflectance[i], 0.001f), 0.999f);
                values->m_mfp[i] = std::max(values->m_mfp[i], 1.0e-6f);
            }

            build_cdf_and_pdf(values->m_reflectance, values->m_base_values.m_channel_cdf, values->m_channel_pdf);

            float max_sd = 0.0f;
            for (std::size_t i = 0; i < n; ++i)
            {
                const float sd = values->m_mfp[i] * 7.0f * 0.25f;
                values->m_rcp_two_variance[i] = 1.0f / (2.0f * sd * sd);
                max_sd = std::max(max_sd, sd);
            }

            values->m_base_values.m_max_radius = max_sd * RMaxFactor;
        }

        float sample_profile(
            const void*             data,
            const std::size_t       channel,
            const float             u) const override
        {
            const GaussianBSSRDFInputValues* values = static_cast<const GaussianBSSRDFInputValues*>(data);
            const float a = values->m_rcp_two_variance[channel];
            const float rmax2 = values->m_base_values.m_max_radius * values->m_base_values.m_max_radius;
            return std::sqrt(-std::log(1.0f - (1.0f - std::exp(-a * rmax2)) * u) / a);
        }

        float evaluate_profile_pdf(
            const void*             data,
            const float             r) const override
        {
            const GaussianBSSRDFInputValues* values = static_cast<const GaussianBSSRDFInputValues*>(data);

            if (r > values->m_base_values.m_max_radius)
                return 0.0f;

            // a / pi, the density that sample_profile draws from: it integrates to 1
            // over the plane, and a larger constant would make a white furnace gain energy.
            float pdf = 0.0f;
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                const float a = values->m_rcp_two_variance[i];
                pdf += values->m_channel_pdf[i] * a * RcpPi<float>() * std::exp(-a * r * r);
            }

            return pdf * 1.001001f;
        }

        void evaluate_profile(
            const void*             data,
            const ShadingPoint&     outgoing_point,
            const Vector3f&         outgoing_dir,
            const ShadingPoint&     incoming_point,
            const Vector3f&         incoming_dir,
            DynamicSpectrum31f&     value) const override
        {
            const GaussianBSSRDFInputValues* values = static_cast<const GaussianBSSRDFInputValues*>(data);

            const float r2 =
                static_cast<float>(square_norm(outgoing_point.get_point() - incoming_point.get_point()));

            // The profile is normalised (a / pi) so that it integrates to the reflectance
            // over the plane and a white furnace conserves energy.
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                const float a = values->m_rcp_two_variance[i];
                value[i] = a * RcpPi<float>() * std::exp(-a * r2) * values->m_reflectance[i];
            }
        }
    };
}

void GaussianBSSRDFFactory::release()
{
    delete this;
}

const char* GaussianBSSRDFFactory::get_model() const
{
    return Model;
}

Dictionary GaussianBSSRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Gaussian BSSRDF");
}

DictionaryArray GaussianBSSRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;
    add_bssrdf_input_metadata(metadata, "Reflectance");
    return metadata;
}

auto_release_ptr<BSSRDF> GaussianBSSRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSSRDF>(new GaussianBSSRDF(name, params));
}

}   // namespace renderer
