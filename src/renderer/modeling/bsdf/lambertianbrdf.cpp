/*
 * Implements a constant-reflectance diffuse lobe, its factory and a pair of ready-made white
 * inputs. One cosine over pi density runs through the lobe: sample() draws a direction with it,
 * while evaluate() and evaluate_pdf() work it out again for a given direction, so the three
 * formulas must change together. sample() and evaluate() both write their value through
 * set_value(), from an input block cast to LambertianBRDFInputValues. The factory hands out the
 * wrapped form of the class and describes the same two inputs that the constructor declares.
 */
#include "renderer/modeling/bsdf/lambertianbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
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
    // Lambertian BRDF: the same reflectance over the whole upper hemisphere, sampled
    // by a cosine-weighted distribution, which makes the sampled value times the
    // cosine over the probability equal to the reflectance. Scatters at most the
    // reflectance times the multiplier; energy conserving for values up to 1.
    //

    const char* Model = "lambertian_brdf";

    // The Oren-Nayar BRDF and the diffuse BTDF repeat this frame around their own value
    // and side tests; it stays written out here, forced inline and in its own order of
    // steps, as the hot path's most common lobe.
    class LambertianBRDFImpl
      : public BSDF
    {
      public:
        static constexpr bool DiffuseValueOnly = true;

        LambertianBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Diffuse, params)
        {
            // The order of these declarations is the member order of LambertianBRDFInputValues,
            // spectrum first and scalar second. sample() and evaluate() cast the raw input block
            // to that struct, so a new or moved input needs the same change there.
            get_inputs().declare("reflectance", InputFormatReflectance);
            get_inputs().declare("reflectance_multiplier", InputFormatScalar, "1.0");
            offer_uniform_inputs();
        }

        void release() override
        {
            // The object must come from new, as it does in create(), and must not be touched after
            // this call.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            // The size of the whole struct, any padding included, since the block is read through
            // a pointer to that struct.
            return sizeof(LambertianBRDFInputValues);
        }

        // Both early returns leave the mode, the probability and the value of the sample as the
        // caller set them. The second one comes after the incoming direction has been replaced, so
        // that direction means nothing unless the mode was set too.
        __attribute__((always_inline)) void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            if ((modes & ScatteringMode::Diffuse) == 0)
                return;

            // Two dimensions for one sample, reserved before next2() draws them.
            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();

            // The local frame has y along the shading normal, so wi.y is the cosine of the
            // incoming direction and no dot product is needed below.
            const Vector3f wi = sample_hemisphere_cosine(s);
            sample.set_incoming(sample.m_shading_basis.transform_to_parent(wi));

            // The cosine-weighted density: wi.y of 1 gives 0.318 and wi.y of 0.5 gives 0.159.
            const float probability = wi.y * RcpPi<float>();
            // Written as a negated test so that a probability that is not a number is turned away
            // as well. The threshold drops cosines up to about 3.1e-6, whose tiny probability
            // would otherwise become a divisor.
            if (!(probability > 1.0e-6f))
                return;

            sample.m_mode = ScatteringMode::Diffuse;
            sample.m_probability = probability;

            const LambertianBRDFInputValues* values = static_cast<const LambertianBRDFInputValues*>(data);
            // The cosine factor is taken from the sample itself, which holds the new incoming
            // direction by now.
            set_value(*values, sampled_cosine_factor(adjoint, cosine_mult, sample), sample.m_value);

            // The albedo is the reflectance times the multiplier, without the 1/pi of the value: a
            // reflectance of 0.5 with a multiplier of 1 gives an albedo of 0.5 but a value of
            // 0.159 before the cosine factor.
            shading_components_impl::multiply_into(
                values->m_reflectance, values->m_reflectance_multiplier, sample.m_aov_components.m_albedo);

            sample.m_min_roughness = 1.0f;
            sample.compute_reflected_differentials();
        }

        // Fills the value and returns the density of the same direction. When the diffuse mode is
        // not asked for, it returns 0 and leaves the value untouched.
        __attribute__((always_inline)) float evaluate(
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

            // The absolute value gives a direction below the shading plane the density of its
            // mirror image above it; no side test is made here.
            const float pdf = std::abs(dot(incoming, shading_basis.get_normal())) * RcpPi<float>();
            // The value is written even when the density is 0. The factor is then 1, so the cosine
            // factor is not computed for a direction lying in the shading plane.
            set_value(
                *static_cast<const LambertianBRDFInputValues*>(data),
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

            // Must stay equal to what evaluate() returns and to the probability sample() stores,
            // where wi.y stands for this dot product.
            return std::abs(dot(incoming, shading_basis.get_normal())) * RcpPi<float>();
        }

      private:
        // Diffuse = beauty = reflectance x multiplier / pi, times the factor.
        __attribute__((always_inline)) static void set_value(
            const LambertianBRDFInputValues&    values,
            const float                         factor,
            DirectShadingComponents&            value)
        {
            // Folding 1/pi into the scalar multiplier leaves the reflectance spectrum as it is. A
            // reflectance of 0.8 with a multiplier of 0.5 gives 0.127 before the factor.
            set_diffuse_value(values.m_reflectance, values.m_reflectance_multiplier * RcpPi<float>(), factor, value);
        }
    };

    typedef BSDFWrapper<LambertianBRDFImpl, true> LambertianBRDF;
}

WhiteLambertianBRDFInputValues::WhiteLambertianBRDFInputValues()
{
    // The mode is also the array index, the same one get() uses to pick the entry for the calling
    // thread.
    for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
    {
        // The mode has to be switched before set(1.0f), which fills the spectrum for the mode in
        // force. It is put back at the end of each pass, so the constructing thread leaves in the
        // mode it came with.
        const DynamicSpectrumMode::Mode previous = DynamicSpectrum31f::set_mode(mode);
        m_values[mode].m_reflectance.set(1.0f);
        m_values[mode].m_reflectance_multiplier = 1.0f;
        DynamicSpectrum31f::set_mode(previous);
    }
}

void LambertianBRDFFactory::release()
{
    delete this;
}

const char* LambertianBRDFFactory::get_model() const
{
    return Model;
}

Dictionary LambertianBRDFFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Lambertian BRDF");
}

// The names must match those declared in the LambertianBRDFImpl constructor. The multiplier has
// its default of 1.0 in both places, while the 0.5 of the required reflectance appears only here.
DictionaryArray LambertianBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "reflectance")
            .insert("label", "Reflectance")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary()
                    .insert("color", "Colors")
                    .insert("texture_instance", "Texture Instances"))
            .insert("use", "required")
            .insert("default", "0.5"));

    metadata.push_back(
        Dictionary()
            .insert("name", "reflectance_multiplier")
            .insert("label", "Reflectance Multiplier")
            .insert("type", "colormap")
            .insert("entity_types",
                Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("use", "optional")
            .insert("default", "1.0"));

    return metadata;
}

auto_release_ptr<BSDF> LambertianBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    // Ownership passes to the caller through the returned pointer.
    return auto_release_ptr<BSDF>(new LambertianBRDF(name, params));
}

}   // namespace renderer
