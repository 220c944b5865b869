/*
 * Computes a rough diffuse reflection and hands it to the renderer through a wrapped BSDF that a
 * factory creates. Sampling draws a direction around the shading normal and then evaluates it;
 * evaluation takes a given pair of directions and returns the density with the value. Both go
 * through set_value(), which turns the roughness into a slope variance and picks either the
 * constant Lambertian value or the angular formula of oren_nayar(). The density is the incoming
 * cosine over pi in all three entry points, and they must stay in agreement when one is changed.
 * The class adds no state of its own: inputs arrive with each call through an untyped pointer.
 */
#include "renderer/modeling/bsdf/orennayarbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputhelpers.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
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
#include <limits>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Oren-Nayar BRDF: the reflection of a surface of V-shaped Lambertian facets whose
    // slopes have the standard deviation "roughness" (Oren and Nayar, Generalization of
    // Lambert's Reflectance Model, 1994), with the direct term's three coefficients and
    // the interreflection term. Roughness 0 is the Lambertian reflector. Sampled like
    // the Lambertian BRDF, by the cosine; the density does not depend on the roughness.
    //

    const char* Model = "orennayar_brdf";

    class OrenNayarBRDFImpl
      : public BSDF
    {
      public:
        // The value goes to the diffuse component, and beauty equals it.
        static constexpr bool DiffuseValueOnly = true;

        OrenNayarBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Diffuse, params)
        {
            // The reflectance has no default here, unlike its multiplier and the roughness.
            get_inputs().declare("reflectance", InputFormatReflectance);
            get_inputs().declare("reflectance_multiplier", InputFormatScalar, "1.0");
            get_inputs().declare("roughness", InputFormatScalar, "0.1");
            offer_uniform_inputs();
        }

        void release() override
        {
            // Requires an object made with new, as create() does; nothing may touch it afterwards.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            // The block of this size is what sample() and evaluate() cast their data pointer to,
            // so the type must be the same in all three places.
            return sizeof(OrenNayarBRDFInputValues);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // Without the diffuse bit the sample is left untouched.
            if ((modes & ScatteringMode::Diffuse) == 0)
                return;

            // The context must be split into two dimensions, for one sample, before the two
            // numbers are drawn from it.
            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();

            const Vector3f wi = sample_hemisphere_cosine(s);
            // In the local frame y is the normal, so wi.y is the cosine: 0.5 gives a density of
            // 0.159.
            const float probability = wi.y * RcpPi<float>();
            // Rejects directions almost in the tangent plane, with a cosine below about 3.1e-6,
            // before the sample is written. The negated test also rejects a NaN.
            if (!(probability > 1.0e-6f))
                return;

            const Vector3f incoming = sample.m_shading_basis.transform_to_parent(wi);
            sample.set_incoming(incoming);
            sample.m_mode = ScatteringMode::Diffuse;
            sample.m_probability = probability;

            const OrenNayarBRDFInputValues& values = *static_cast<const OrenNayarBRDFInputValues*>(data);
            // The cosine factor is computed from the whole sample, so the direction, mode and
            // probability are stored in it before this call.
            set_value(
                values,
                sample.m_shading_basis.get_normal(),
                sample.m_outgoing.get_value(),
                incoming,
                sampled_cosine_factor(adjoint, cosine_mult, sample),
                sample.m_value);

            // The albedo is the tinted reflectance alone; the roughness does not enter it.
            sample.m_aov_components.m_albedo = values.m_reflectance;
            sample.m_aov_components.m_albedo *= values.m_reflectance_multiplier;

            sample.m_min_roughness = 1.0f;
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
            if ((modes & ScatteringMode::Diffuse) == 0)
                return 0.0f;

            const Vector3f& n = shading_basis.get_normal();
            // The absolute value makes the density two-sided: cosines of 0.5 and -0.5 both give
            // 0.159. At 0 the cosine factor is skipped and taken as 1, but the value is still
            // written.
            const float pdf = std::abs(dot(incoming, n)) * RcpPi<float>();
            set_value(
                *static_cast<const OrenNayarBRDFInputValues*>(data),
                n,
                outgoing,
                incoming,
                pdf > 0.0f && cosine_mult
                    ? compute_bsdf_cosine_factor(adjoint, geometric_normal, shading_basis, outgoing, incoming)
                    : 1.0f,
                value);

            return pdf;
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
            if ((modes & ScatteringMode::Diffuse) == 0)
                return 0.0f;

            // Must equal the density evaluate() returns for the same pair.
            return std::abs(dot(incoming, shading_basis.get_normal())) * RcpPi<float>();
        }

      private:
        // Diffuse = beauty = the value of the pair, times the factor.
        static void set_value(
            const OrenNayarBRDFInputValues& values,
            const Vector3f&             n,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const float                 factor,
            DirectShadingComponents&    value)
        {
            // A NaN roughness would make every band NaN: it reads as 0, and a slope
            // deviation too large to square reads as the largest finite variance.
            const float sigma2 =
                clamp_input(values.m_roughness * values.m_roughness, 0.0f, std::numeric_limits<float>::max());

            // At zero variance the formula reduces to this: a is 1, while b and the
            // interreflection are 0. A roughness so small that its square underflows also ends
            // here.
            if (sigma2 == 0.0f)
                set_diffuse_value(values.m_reflectance, values.m_reflectance_multiplier * RcpPi<float>(), factor, value);
            else
            {
                // The cosines are capped at 1 because acos() of a value rounded past it is NaN.
                oren_nayar(
                    std::min(std::abs(dot(outgoing, n)), 1.0f),
                    std::min(std::abs(dot(incoming, n)), 1.0f),
                    sigma2,
                    values.m_reflectance,
                    values.m_reflectance_multiplier,
                    outgoing,
                    incoming,
                    n,
                    value.m_diffuse);

                // oren_nayar() fills the diffuse component without the factor, which is applied
                // here.
                scale_diffuse_value(factor, value);
            }
        }

        // The cosine of the azimuth between the two directions about n; 0 when one of
        // them is along n, where every term it weighs vanishes.
        static float compute_cos_phi(
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const Vector3f&             n)
        {
            // Removing the normal component leaves the tangent parts, so the side of the surface a
            // direction lies on does not change the azimuth.
            const Vector3f po = outgoing - dot(outgoing, n) * n;
            const Vector3f pi = incoming - dot(incoming, n) * n;
            // Multiplying the squared lengths needs a single square root and tests both for zero
            // at once.
            const float length2 = square_norm(po) * square_norm(pi);

            return length2 > 0.0f ? clamp(dot(po, pi) / std::sqrt(length2), -1.0f, 1.0f) : 0.0f;
        }

        // Cosines in [0, 1]; sigma2 is the variance of the facet slopes.
        static void oren_nayar(
            const float                 cos_on,
            const float                 cos_in,
            const float                 sigma2,
            const DynamicSpectrum31f&   reflectance,
            const float                 reflectance_multiplier,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const Vector3f&             n,
            DynamicSpectrum31f&         value)
        {
            const float theta_r = std::min(std::acos(cos_on), HalfPi<float>());
            const float theta_i = std::acos(cos_in);
            // Ordering the angles makes the result the same when the two directions are exchanged.
            const float alpha = std::max(theta_i, theta_r);
            const float beta = std::min(theta_i, theta_r);

            const float cos_phi = compute_cos_phi(outgoing, incoming, n);

            // With roughness 0.3 the variance is 0.09, so a is 0.893 and b is 0.5. An infinite
            // variance would give NaN in these ratios, hence the finite cap in set_value().
            const float a = 1.0f - 0.5f * sigma2 / (sigma2 + 0.33f);
            const float b = sigma2 / (sigma2 + 0.09f);

            const float two_beta_over_pi = 2.0f * beta * RcpPi<float>();
            // Directions on opposite azimuths lose the cubic term. With b = 0.5 and both angles at
            // 45 degrees, the cube is 0.125 and c2 falls from 0.159 to 0.131.
            const float c2 =
                cos_phi >= 0.0f
                    ? 0.45f * b * std::sin(alpha)
                    : 0.45f * b * (std::sin(alpha) - two_beta_over_pi * two_beta_over_pi * two_beta_over_pi);
            const float c3 = 0.125f * b * square(4.0f * alpha * beta * square(RcpPi<float>()));

            // The azimuth shifts weight between the two terms: c3 drops out at a cosine of 1 or
            // -1, c2 at 0. In the example above, direct is 1.052 when the azimuths coincide and
            // 0.762 when they are opposite.
            const float direct =
                a +
                cos_phi * c2 * std::tan(beta) +
                (1.0f - std::abs(cos_phi)) * c3 * std::tan(0.5f * (alpha + beta));

            // Light reflected twice is tinted twice, so the multiplier is squared here and the
            // reflectance in the loop below.
            const float interreflection =
                0.17f * RcpPi<float>() * square(reflectance_multiplier) *
                sigma2 / (sigma2 + 0.13f) * (1.0f - cos_phi * square(two_beta_over_pi));

            value = reflectance;
            value *= reflectance_multiplier * RcpPi<float>() * direct;

            // The squared reflectance differs per band, so this cannot be one scale. The floor at
            // 0 matters for rough surfaces with both directions near the horizon on opposite
            // azimuths: at variance 1, a is 0.62 while the c2 term nears -0.79.
            for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
                value[i] = std::max(value[i] + square(reflectance[i]) * interreflection, 0.0f);
        }
    };

    // create() instantiates this wrapped type, not the bare implementation.
    typedef BSDFWrapper<OrenNayarBRDFImpl, true> OrenNayarBRDF;
}

void OrenNayarBRDFFactory::release()
{
    delete this;
}

const char* OrenNayarBRDFFactory::get_model() const
{
    return Model;
}

Dictionary OrenNayarBRDFFactory::get_model_metadata() const
{
    return make_model_metadata(Model, "Oren-Nayar BRDF");
}

DictionaryArray OrenNayarBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_reflectance_input_metadata(metadata, "reflectance", "Reflectance", "0.5");
    // The default repeats the "0.1" declared in the constructor; change both together.
    metadata.push_back(
        make_colormap_input_metadata("roughness", "Roughness", "required", "0.1", textures_only()));

    return metadata;
}

auto_release_ptr<BSDF> OrenNayarBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // The returned pointer owns the object and ends its life through release().
    return auto_release_ptr<BSDF>(new OrenNayarBRDF(name, params));
}

}   // namespace renderer
