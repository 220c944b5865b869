#include "renderer/modeling/bsdf/plasticbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputhelpers.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace foundation { class Arena; }

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Plastic BRDF: a dielectric coating over a diffuse base. The coating reflects a
    // rough GGX lobe with the dielectric Fresnel reflectance at the microfacet normal;
    // the base is seen through the coating's mean surface, attenuated by its Fresnel
    // transmittance in and out, and brightened by the light the coating reflects back
    // down ("internal_scattering"), summed as a geometric series over the internal
    // diffuse reflectance of the coating. Taking the transmittances at the mean
    // surface, not at the half vector, keeps a white plastic from reflecting more
    // than it receives (at grazing angles the half vector would let the base keep
    // what the coating already reflected).
    //
    // The lobe is chosen at random, with a probability from the Fresnel term of the
    // outgoing direction only, so that evaluate's density is that of sample; a sample
    // reports the value and density of both lobes at its direction, as evaluate does.
    // The coating reflects only what arrives on its front side: an outgoing direction
    // below the shading surface sees the base alone. Roughness 0 still is a GGX lobe
    // (alpha MinMicrofacetAlpha, smooth): the model never samples a specular direction.
    //

    const char* Model = "plastic_brdf";

    // The dielectric Fresnel reflectance, 0 from behind the interface.
    float fresnel(const float eta, const float cos_i)
    {
        return cos_i < 0.0f ? 0.0f : fresnel_reflectance_dielectric(eta, std::min(cos_i, 1.0f));
    }

    class PlasticBRDFImpl
      : public BSDF
    {
      public:
        PlasticBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Diffuse | ScatteringMode::Glossy | ScatteringMode::Specular, params)
        {
            get_inputs().declare("diffuse_reflectance", InputFormatReflectance);
            get_inputs().declare("diffuse_reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("specular_reflectance", InputFormatReflectance);
            get_inputs().declare("specular_reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("roughness", InputFormatScalar, "0.15");
            get_inputs().declare("ior", InputFormatScalar, "1.5");
            get_inputs().declare("internal_scattering", InputFormatScalar, "1.0");
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(PlasticBRDFInputValues);
        }

        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            PlasticBRDFInputValues& values = *static_cast<PlasticBRDFInputValues*>(data);

            values.m_specular_reflectance *= values.m_specular_reflectance_multiplier;
            values.m_diffuse_reflectance *= values.m_diffuse_reflectance_multiplier;

            // Inputs outside these ranges would give NaN or negative values.
            values.m_roughness =
                std::max(clamp_input(values.m_roughness, 0.0f, 1.0f), shading_point.get_ray().m_min_roughness);
            values.m_internal_scattering = clamp_input(values.m_internal_scattering, 0.0f, 1.0f);
            values.m_eta = compute_relative_ior(get_outside_ior(shading_point), values.m_ior);

            values.m_specular_weight = std::max(max_value(values.m_specular_reflectance), 0.0f);
            values.m_diffuse_weight = std::max(max_value(values.m_diffuse_reflectance), 0.0f);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            const PlasticBRDFInputValues& values = *static_cast<const PlasticBRDFInputValues*>(data);
            const Basis3f& basis = sample.m_shading_basis;
            const Vector3f& outgoing = sample.m_outgoing.get_value();

            const Vector3f wo = basis.transform_to_local(outgoing);
            const Lobes lobes = select_lobes(values, wo, modes);
            if (!lobes.m_glossy && !lobes.m_diffuse)
                return;

            sampling_context.split_in_place(3, 1);
            const Vector3f s = sampling_context.next2<float, 3>();

            const bool glossy = lobes.m_glossy && (!lobes.m_diffuse || s[2] < lobes.m_specular_probability);
            Vector3f wi;

            if (glossy)
            {
                const Vector3f m = GGXMDF::sample(wo, Vector2f(s[0], s[1]), get_alpha(values));
                wi = 2.0f * dot(wo, m) * m - wo;

                // One Newton step of the renormalisation.
                wi *= (3.0f - square_norm(wi)) * 0.5f;

                if (wi.y <= 0.0f)
                    return;
            }
            else wi = sample_hemisphere_cosine(Vector2f(s[0], s[1]));

            const Vector3f incoming = basis.transform_to_parent(wi);
            const float probability = compute(values, basis, outgoing, incoming, modes, &sample.m_value);

            if (!(probability > 1.0e-6f))
            {
                sample.m_value.set(0.0f);
                return;
            }

            sample.m_mode = glossy ? ScatteringMode::Glossy : ScatteringMode::Diffuse;
            sample.m_probability = probability;
            sample.set_incoming(incoming);
            sample.m_min_roughness = values.m_roughness;
            sample.m_smooth = glossy && is_smooth_lobe(get_alpha(values), get_alpha(values));

            if (!glossy)
                sample.m_aov_components.m_albedo = values.m_diffuse_reflectance;

            sample.compute_reflected_differentials();
        }

        float evaluate(
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents&    value) const override
        {
            return
                compute(
                    *static_cast<const PlasticBRDFInputValues*>(data),
                    shading_basis,
                    outgoing,
                    incoming,
                    modes,
                    &value);
        }

        float evaluate_pdf(
            const void*                 data,
            const bool                  adjoint,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes) const override
        {
            return
                compute(
                    *static_cast<const PlasticBRDFInputValues*>(data),
                    shading_basis,
                    outgoing,
                    incoming,
                    modes,
                    nullptr);
        }

      private:
        // The lobes that may scatter for an outgoing direction, the Fresnel reflectance
        // of the mean surface for it, and the probability of choosing the glossy lobe.
        struct Lobes
        {
            bool    m_glossy;
            bool    m_diffuse;
            float   m_fresnel;
            float   m_specular_probability;
        };

        static float get_alpha(const PlasticBRDFInputValues& values)
        {
            return std::max(values.m_roughness * values.m_roughness, MinMicrofacetAlpha);
        }

        // The share of the coating for a Fresnel value f, against the base it hides.
        static float specular_probability(const PlasticBRDFInputValues& values, const float f)
        {
            const float specular = values.m_specular_weight * f;
            const float total = values.m_diffuse_weight * (1.0f - f) + specular;
            return total == 0.0f ? 1.0f : specular / total;
        }

        // The lobe probability takes the Fresnel term of the outgoing direction: a term
        // at the sampled microfacet normal or at the half vector would make the lobe
        // choice depend on the direction it chooses, and the mixture no density.
        static Lobes select_lobes(const PlasticBRDFInputValues& values, const Vector3f& wo, const int modes)
        {
            Lobes lobes;
            lobes.m_glossy = (modes & ScatteringMode::Glossy) != 0 && wo.y > 0.0f;
            lobes.m_diffuse = (modes & ScatteringMode::Diffuse) != 0;
            lobes.m_fresnel = fresnel(values.m_eta, wo.y);
            lobes.m_specular_probability =
                !lobes.m_glossy ? 0.0f :
                !lobes.m_diffuse ? 1.0f :
                specular_probability(values, lobes.m_fresnel);
            return lobes;
        }

        // The density of the pair, each lobe's weighted by the probability of choosing
        // it, and the value of both lobes when asked for.
        static float compute(
            const PlasticBRDFInputValues& values,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents*    value)
        {
            const Vector3f wo = shading_basis.transform_to_local(outgoing);
            const Vector3f wi = shading_basis.transform_to_local(incoming);

            const Lobes lobes = select_lobes(values, wo, modes);
            if (!lobes.m_glossy && !lobes.m_diffuse)
                return 0.0f;

            float pdf = 0.0f;
            Vector3f h = wo + wi;

            // The coating reflects only between directions above it, as sample draws
            // them: the lobe stays reciprocal, and has no density where nothing is drawn.
            if (lobes.m_glossy && wi.y > 0.0f && microfacet_helper_impl::safe_normalize(h))
            {
                const float alpha = get_alpha(values);
                const float cos_oh = dot(wo, h);

                if (cos_oh != 0.0f)
                    pdf += lobes.m_specular_probability * GGXMDF::pdf(wo, h, alpha) / std::abs(4.0f * cos_oh);

                if (value != nullptr)
                {
                    const float denominator = std::abs(4.0f * wo.y * wi.y);
                    value->m_glossy = values.m_specular_reflectance;
                    value->m_glossy *=
                        denominator == 0.0f ? 0.0f :
                        fresnel(values.m_eta, cos_oh) * GGXMDF::D(h, alpha) * GGXMDF::G(wi, wo, h, alpha) / denominator;
                }
            }

            if (lobes.m_diffuse)
            {
                pdf += (1.0f - lobes.m_specular_probability) * std::abs(wi.y) * RcpPi<float>();

                if (value != nullptr)
                    set_diffuse_value(values, lobes.m_fresnel, fresnel(values.m_eta, wi.y), value->m_diffuse);
            }

            if (value != nullptr)
            {
                value->m_beauty = value->m_diffuse;
                value->m_beauty += value->m_glossy;
            }

            return pdf;
        }

        // rho (1 - fo)(1 - fi) eta^2 / pi / (1 - ((1 - s) + s rho) fdr(1 / eta)). The
        // reflectance is saturated in the series' ratio, which would pass 1 above it.
        static void set_diffuse_value(
            const PlasticBRDFInputValues& values,
            const float                 fo,
            const float                 fi,
            DynamicSpectrum31f&         value)
        {
            const float eta = values.m_eta;
            const float s = values.m_internal_scattering;
            const float k = (1.0f - fo) * (1.0f - fi) * eta * eta * RcpPi<float>();
            const float fdr = fresnel_internal_diffuse_reflectance(1.0f / eta);

            value = values.m_diffuse_reflectance;

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                value[i] *= k / (1.0f - ((1.0f - s) + s * saturate(value[i])) * fdr);
        }
    };

    typedef BSDFWrapper<PlasticBRDFImpl, true> PlasticBRDF;
}

void PlasticBRDFFactory::release()
{
    delete this;
}

const char* PlasticBRDFFactory::get_model() const
{
    return Model;
}

Dictionary PlasticBRDFFactory::get_model_metadata() const
{
    return make_model_metadata(Model, "Plastic BRDF");
}

DictionaryArray PlasticBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_reflectance_input_metadata(metadata, "diffuse_reflectance", "Diffuse Reflectance", "0.5");
    add_reflectance_input_metadata(metadata, "specular_reflectance", "Specular Reflectance", "1.0");
    metadata.push_back(
        make_bounded_input_metadata(
            "roughness", "Roughness", "colormap", "optional", "0.15", "0.0", "hard", "1.0", "hard")
            .insert("entity_types", colors_and_textures()));
    metadata.push_back(
        make_numeric_input_metadata(
            "ior", "Index of Refraction", "required", "1.5", "1.0", "hard", "2.5", "hard"));
    metadata.push_back(
        make_numeric_input_metadata(
            "internal_scattering", "Internal Scattering", "optional", "1.0", "0.0", "hard", "1.0", "hard"));

    return metadata;
}

auto_release_ptr<BSDF> PlasticBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new PlasticBRDF(name, params));
}

}   // namespace renderer
