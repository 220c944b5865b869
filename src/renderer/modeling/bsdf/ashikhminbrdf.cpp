#include "renderer/modeling/bsdf/ashikhminbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputhelpers.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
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
    // Ashikhmin-Shirley BRDF (Ashikhmin and Shirley, An Anisotropic Phong BRDF Model,
    // 2000): an anisotropic glossy lobe over a half-vector distribution with one Phong
    // exponent along each tangent and a Schlick Fresnel term whose grazing value is
    // "fresnel_multiplier", over a diffuse lobe that keeps the energy the glossy layer
    // does not reflect. Energy conserving for reflectances up to 1 and a grazing
    // Fresnel value of at most 1.
    //
    // The lobe is chosen at random by the shares of the two reflectances; a sample
    // reports the value and density of both lobes at its direction, as evaluate does.
    // Glossy reflections that leave below the shading surface are not sampled.
    //

    const char* Model = "ashikhmin_brdf";

    class AshikhminBRDFImpl
      : public BSDF
    {
      public:
        AshikhminBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Diffuse | ScatteringMode::Glossy, params)
        {
            get_inputs().declare("diffuse_reflectance", InputFormatReflectance);
            get_inputs().declare("diffuse_reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("glossy_reflectance", InputFormatReflectance);
            get_inputs().declare("glossy_reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("fresnel_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("shininess_u", InputFormatScalar);
            get_inputs().declare("shininess_v", InputFormatScalar);
            offer_uniform_inputs();
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            const AshikhminBRDFInputValues& values = *static_cast<const AshikhminBRDFInputValues*>(data);

            RVal rval;
            if (!compute_rval(rval, values) || !apply_modes(rval, modes))
                return;

            sampling_context.split_in_place(3, 1);
            const Vector3f s = sampling_context.next2<float, 3>();

            const Basis3f& basis = sample.m_shading_basis;
            const Vector3f& outgoing = sample.m_outgoing.get_value();
            const bool diffuse = s[2] < rval.m_diffuse_probability;
            Vector3f incoming;

            if (diffuse)
                incoming = basis.transform_to_parent(sample_hemisphere_cosine(Vector2f(s[0], s[1])));
            else
            {
                const Vector3f h = basis.transform_to_parent(sample_half_vector(values, Vector2f(s[0], s[1])));
                incoming = 2.0f * dot(outgoing, h) * h - outgoing;

                // Evaluate would cull a reflection below the shading surface. One below
                // the geometric surface only is kept as drawn: moving it onto the
                // geometric horizon would heap the density there.
                if (dot(incoming, basis.get_normal()) <= 0.0f)
                    return;
            }

            const float probability = compute(values, rval, basis, outgoing, incoming, modes, &sample.m_value);

            if (!(probability > 1.0e-6f))
            {
                sample.m_value.set(0.0f);
                return;
            }

            sample.m_mode = diffuse ? ScatteringMode::Diffuse : ScatteringMode::Glossy;
            sample.m_probability = probability;
            sample.m_smooth =
                !diffuse && is_smooth_exponent_lobe(get_shininess(values.m_shininess_u), get_shininess(values.m_shininess_v));
            sample.set_incoming(incoming);
            sample.m_min_roughness = 1.0f;

            if ((modes & ScatteringMode::Diffuse) != 0 && rval.m_diffuse_probability > 0.0f)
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
            const AshikhminBRDFInputValues& values = *static_cast<const AshikhminBRDFInputValues*>(data);

            RVal rval;
            if (!compute_rval(rval, values) || !apply_modes(rval, modes))
                return 0.0f;

            return compute(values, rval, shading_basis, outgoing, incoming, modes, &value);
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
            const AshikhminBRDFInputValues& values = *static_cast<const AshikhminBRDFInputValues*>(data);

            RVal rval;
            if (!compute_rval(rval, values) || !apply_modes(rval, modes))
                return 0.0f;

            return compute(values, rval, shading_basis, outgoing, incoming, modes, nullptr);
        }

      private:
        // The working reflectances of a point and the shares of the two lobes.
        struct RVal
        {
            DynamicSpectrum31f  m_scaled_diffuse;       // 28 / (23 pi) kd (1 - rs)
            DynamicSpectrum31f  m_glossy_reflectance;   // rs
            float               m_diffuse_probability;
            float               m_glossy_probability;
        };

        // False when the model reflects nothing.
        static bool compute_rval(RVal& rval, const AshikhminBRDFInputValues& values)
        {
            rval.m_scaled_diffuse = values.m_diffuse_reflectance;
            rval.m_scaled_diffuse *= values.m_diffuse_reflectance_multiplier;
            rval.m_glossy_reflectance = values.m_glossy_reflectance;
            rval.m_glossy_reflectance *= values.m_glossy_reflectance_multiplier;

            float sum_kd = 0.0f, sum_rs = 0.0f;

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
            {
                const float kd = clamp_input(rval.m_scaled_diffuse[i], 0.0f, 1.0f);
                const float rs = clamp_input(rval.m_glossy_reflectance[i], 0.0f, 1.0f);
                rval.m_scaled_diffuse[i] = (1.0f - rs) * kd * 0.3875077f;
                rval.m_glossy_reflectance[i] = rs;
                sum_kd += kd;
                sum_rs += rs;
            }

            if (sum_kd + sum_rs == 0.0f)
                return false;

            rval.m_diffuse_probability = sum_kd / (sum_kd + sum_rs);
            rval.m_glossy_probability = 1.0f - rval.m_diffuse_probability;

            return true;
        }

        // Drops the shares of the lobes that modes excludes and renormalises the others;
        // false when none is left.
        static bool apply_modes(RVal& rval, const int modes)
        {
            if ((modes & ScatteringMode::Diffuse) == 0)
                rval.m_diffuse_probability = 0.0f;

            if ((modes & ScatteringMode::Glossy) == 0)
                rval.m_glossy_probability = 0.0f;

            const float sum = rval.m_diffuse_probability + rval.m_glossy_probability;
            if (sum == 0.0f)
                return false;

            rval.m_diffuse_probability /= sum;
            rval.m_glossy_probability /= sum;

            return true;
        }

        // Negative or NaN exponents have no distribution.
        static float get_shininess(const float shininess)
        {
            return clamp_input(shininess, 0.0f, MaxLobeExponent);
        }

        // A local half vector drawn with density sqrt((nu + 1)(nv + 1)) / (2 pi)
        // cos(theta)^(nu cos^2(phi) + nv sin^2(phi)). The azimuth follows
        // tan(phi) = sqrt((nu + 1) / (nv + 1)) tan(2 pi s0) in every quadrant.
        static Vector3f sample_half_vector(const AshikhminBRDFInputValues& values, const Vector2f& s)
        {
            const float nu = get_shininess(values.m_shininess_u);
            const float nv = get_shininess(values.m_shininess_v);

            const float angle = TwoPi<float>() * s[0];
            const float x = std::cos(angle);
            const float z = std::sqrt((nu + 1.0f) / (nv + 1.0f)) * std::sin(angle);
            const float rcp_length = 1.0f / std::sqrt(x * x + z * z);
            const float cos_phi = x * rcp_length;
            const float sin_phi = z * rcp_length;

            const float e = nu * cos_phi * cos_phi + nv * sin_phi * sin_phi;
            const float cos_theta = std::pow(1.0f - s[1], 1.0f / (e + 1.0f));
            const float sin_theta = std::sqrt(std::max(1.0f - cos_theta * cos_theta, 0.0f));

            return Vector3f(cos_phi * sin_theta, cos_theta, sin_phi * sin_theta);
        }

        // sqrt((nu + 1)(nv + 1)) / (8 pi) |h . n|^e, a quarter of the half vector's
        // density. The exponent's denominator, 1 - (h . n)^2, is taken as the sum of the
        // squared tangent components, which keeps e between nu and nv for any h.
        static float glossy_density(const AshikhminBRDFInputValues& values, const Basis3f& basis, const Vector3f& h)
        {
            const float nu = get_shininess(values.m_shininess_u);
            const float nv = get_shininess(values.m_shininess_v);
            const float k = std::sqrt((nu + 1.0f) * (nv + 1.0f)) * (1.0f / (8.0f * Pi<float>()));

            const float hn = std::abs(dot(h, basis.get_normal()));
            const float hu = dot(h, basis.get_tangent_u());
            const float hv = dot(h, basis.get_tangent_v());
            const float sin2 = hu * hu + hv * hv;

            if (sin2 == 0.0f || hn >= 1.0f)
                return k;

            return k * std::pow(hn, (nu * hu * hu + nv * hv * hv) / sin2);
        }

        // The density of the pair under the shares of rval, and its value when asked
        // for: the lobes that modes allows, written into their components and beauty.
        static float compute(
            const AshikhminBRDFInputValues& values,
            const RVal&                 rval,
            const Basis3f&              basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents*    value)
        {
            const Vector3f& n = basis.get_normal();
            const float cos_on = std::min(std::abs(dot(outgoing, n)), 1.0f);
            const float cos_in = std::min(std::abs(dot(incoming, n)), 1.0f);
            float pdf = 0.0f;

            if ((modes & ScatteringMode::Diffuse) != 0)
            {
                pdf += rval.m_diffuse_probability * cos_in * RcpPi<float>();

                if (value != nullptr)
                {
                    value->m_diffuse = rval.m_scaled_diffuse;
                    value->m_diffuse *=
                        (1.0f - pow_int<5>(1.0f - 0.5f * cos_in)) * (1.0f - pow_int<5>(1.0f - 0.5f * cos_on));
                }
            }

            Vector3f h = outgoing + incoming;

            if ((modes & ScatteringMode::Glossy) != 0 && microfacet_helper_impl::safe_normalize(h))
            {
                const float density = glossy_density(values, basis, h);
                const float cos_oh = std::min(std::abs(dot(outgoing, h)), 1.0f);

                if (cos_oh > 0.0f)
                {
                    pdf += rval.m_glossy_probability * density / cos_oh;

                    if (value != nullptr)
                        set_glossy_value(values, rval, density, cos_oh, cos_in + cos_on - cos_in * cos_on, value->m_glossy);
                }
            }

            if (value != nullptr)
            {
                value->m_beauty = value->m_diffuse;
                value->m_beauty += value->m_glossy;
            }

            return pdf;
        }

        // F density / (|o . h| (cos_in + cos_on - cos_in cos_on)), with Schlick's
        // Fresnel term F = rs (1 - w) + fresnel_multiplier w, w = (1 - |o . h|)^5.
        static void set_glossy_value(
            const AshikhminBRDFInputValues& values,
            const RVal&                 rval,
            const float                 density,
            const float                 cos_oh,
            const float                 cos_sum,
            DynamicSpectrum31f&         value)
        {
            if (cos_sum == 0.0f)
                return;

            const float w = pow_int<5>(1.0f - cos_oh);
            const float fresnel_grazing = values.m_fresnel_multiplier * w;
            const float k = density / (cos_oh * cos_sum);

            value = rval.m_glossy_reflectance;

            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                value[i] = (value[i] * (1.0f - w) + fresnel_grazing) * k;
        }
    };

    typedef BSDFWrapper<AshikhminBRDFImpl, true> AshikhminBRDF;
}

void AshikhminBRDFFactory::release()
{
    delete this;
}

const char* AshikhminBRDFFactory::get_model() const
{
    return Model;
}

Dictionary AshikhminBRDFFactory::get_model_metadata() const
{
    return make_model_metadata(Model, "Ashikhmin-Shirley BRDF");
}

DictionaryArray AshikhminBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_reflectance_input_metadata(metadata, "diffuse_reflectance", "Diffuse Reflectance", "0.5");
    add_reflectance_input_metadata(metadata, "glossy_reflectance", "Glossy Reflectance", "0.5");
    metadata.push_back(
        make_colormap_input_metadata("fresnel_multiplier", "Fresnel Multiplier", "optional", "1.0", textures_only()));
    metadata.push_back(
        make_colormap_input_metadata("shininess_u", "Shininess U", "required", "100.0", textures_only()));
    metadata.push_back(
        make_colormap_input_metadata("shininess_v", "Shininess V", "required", "100.0", textures_only()));

    return metadata;
}

auto_release_ptr<BSDF> AshikhminBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new AshikhminBRDF(name, params));
}

}   // namespace renderer
