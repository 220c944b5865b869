/*
 * Turns an exponent and an index of refraction into a glossy reflection lobe that can be sampled,
 * evaluated and queried for its density. BSDF::evaluate_inputs() fills a BlinnBRDFInputValues
 * block at a shading point and prepare_inputs() completes it with the outside index; sampling and
 * evaluation then only read that block. Sampling, evaluation and the density query all take their
 * density from compute(), so they agree for a given pair of directions. BlinnBRDFFactory hands out
 * the implementation inside a BSDFWrapper.
 */
#include "renderer/modeling/bsdf/blinnbrdf.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputhelpers.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/dictionary.h"

#include <cmath>
#include <cstddef>

namespace foundation { class Arena; }

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Blinn BRDF: one glossy microfacet lobe over the Blinn distribution (a power of
    // the cosine of the microfacet normal, larger exponents being smoother) with the
    // Cook-Torrance masking term and the unpolarised dielectric Fresnel reflectance of
    // the surface's index against the medium the ray travels in. Colourless; at most
    // the Fresnel reflectance is reflected.
    //
    // Microfacet normals are drawn from the distribution itself, D(m) cos(m), and the
    // density of the reflected direction is that one's, D(m) cos(m) / (4 |wo . m|).
    // Reflections that leave below the shading surface are not sampled.
    //

    const char* Model = "blinn_brdf";

    class BlinnBRDFImpl
      : public BSDF
    {
      public:
        BlinnBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Glossy, params)
        {
            // The declaration order has to follow the leading fields of BlinnBRDFInputValues:
            // swapping these two lines would land the index of refraction in m_exponent.
            get_inputs().declare("exponent", InputFormatScalar, "0.5");
            get_inputs().declare("ior", InputFormatScalar, "1.5");
        }

        // The instance frees itself, so it has to come from new, as in BlinnBRDFFactory::create(),
        // and must not be touched afterwards.
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        // The block is larger than the two declared inputs because m_outside_ior follows them.
        // With the base class's size, prepare_inputs() would write past the allocation.
        std::size_t compute_input_data_size() const override
        {
            return sizeof(BlinnBRDFInputValues);
        }

        // The outside index depends on the shading point even when both inputs are uniform. That
        // is why the constructor does not call offer_uniform_inputs(): a block shared between
        // points could not hold this value.
        void prepare_inputs(
            Arena&                      arena,
            const ShadingPoint&         shading_point,
            void*                       data) const override
        {
            static_cast<BlinnBRDFInputValues*>(data)->m_outside_ior = get_outside_ior(shading_point);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            if ((modes & ScatteringMode::Glossy) == 0)
                return;

            sample.m_min_roughness = 1.0f;

            const BlinnBRDFInputValues& values = *static_cast<const BlinnBRDFInputValues*>(data);
            const Basis3f& basis = sample.m_shading_basis;
            const Vector3f& outgoing = sample.m_outgoing.get_value();

            // In the local frame y is the cosine to the shading normal. It is 0 for an outgoing
            // direction lying in the surface plane, and compute() divides by it.
            const Vector3f wo = basis.transform_to_local(outgoing);
            if (wo.y == 0.0f)
                return;

            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();

            const float e = get_exponent(values);
            const Vector3f m = BlinnMDF::sample(wo, s, e, e);
            // Mirrors wo about the drawn normal. For wo = (0, 1, 0) and m = (0.6, 0.8, 0) the dot
            // product is 0.8, so wi = 1.6 m - wo = (0.96, 0.28, 0), still above the surface.
            const Vector3f wi = 2.0f * dot(wo, m) * m - wo;

            // Evaluate would cull a reflection below the shading surface. One below the
            // geometric surface only is kept as drawn: moving it onto the geometric
            // horizon would heap the density there.
            if (wi.y <= 0.0f)
                return;

            const Vector3f incoming = basis.transform_to_parent(wi);
            // The density is recomputed from the two directions instead of from m, so it is the
            // one evaluate() reports for the same pair. The call also writes the glossy value
            // straight into the sample.
            const float probability = compute(values, basis, outgoing, incoming, &sample.m_value.m_glossy);

            // The negated comparison also rejects a NaN density, which a plain "less than" test
            // would let through. The glossy value may already be written by now, hence the reset;
            // m_mode is set only beyond this point, so an early return leaves it as the caller
            // passed it.
            if (!(probability > 1.0e-6f))
            {
                sample.m_value.m_glossy.set(0.0f);
                return;
            }

            sample.m_mode = ScatteringMode::Glossy;
            sample.m_probability = probability;
            sample.m_smooth = is_smooth_exponent_lobe(e, e);
            sample.set_incoming(incoming);
            sample.m_value.m_beauty = sample.m_value.m_glossy;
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
            if ((modes & ScatteringMode::Glossy) == 0)
                return 0.0f;

            const float pdf =
                compute(
                    *static_cast<const BlinnBRDFInputValues*>(data),
                    shading_basis,
                    outgoing,
                    incoming,
                    &value.m_glossy);

            // When compute() returns 0 it leaves the glossy value alone, so this copies the zero
            // the caller supplied.
            value.m_beauty = value.m_glossy;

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
            if ((modes & ScatteringMode::Glossy) == 0)
                return 0.0f;

            // A null value pointer skips the Fresnel and masking terms, which do not enter the
            // density.
            return
                compute(
                    *static_cast<const BlinnBRDFInputValues*>(data),
                    shading_basis,
                    outgoing,
                    incoming,
                    nullptr);
        }

      private:
        // A negative or NaN exponent has no distribution.
        static float get_exponent(const BlinnBRDFInputValues& values)
        {
            // sample() and compute() both read the exponent through here; clamping it in one of
            // them only would make the density disagree with the directions drawn.
            return clamp_input(values.m_exponent, 0.0f, MaxLobeExponent);
        }

        // The density of the pair, 0 when it does not scatter, and then its value in
        // every band when asked for (untouched otherwise).
        static float compute(
            const BlinnBRDFInputValues& values,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            DynamicSpectrum31f*         glossy)
        {
            const Vector3f wo = shading_basis.transform_to_local(outgoing);
            const Vector3f wi = shading_basis.transform_to_local(incoming);

            // Both cosines divide the value below. Only exact zeros are refused; signs are dropped
            // later by the absolute values.
            if (wo.y == 0.0f || wi.y == 0.0f)
                return 0.0f;

            // The microfacet normal that reflects wo into wi lies halfway between them. Opposite
            // directions sum to zero and have no such normal, so normalization fails and the pair
            // does not scatter.
            Vector3f m = wo + wi;
            if (!microfacet_helper_impl::safe_normalize(m))
                return 0.0f;

            const float cos_om = dot(wo, m);
            if (cos_om == 0.0f)
                return 0.0f;

            const float e = get_exponent(values);
            const float d = BlinnMDF::D(m, e, e);

            if (glossy != nullptr)
            {
                const float eta = compute_relative_ior(values.m_outside_ior, values.m_ior);
                const float f = fresnel_reflectance_dielectric(eta, cos_om);
                const float g = BlinnMDF::G(wi, wo, m, e, e);
                // With wo.y = 1 and wi.y = 0.28 the divisor is 1.12. The cosine of the incoming
                // direction is left out, as the wrapper applies it.
                glossy->set(f * d * g / std::abs(4.0f * wo.y * wi.y));
            }

            // The division converts a density over normals into one over reflected directions. For
            // wo = (0, 1, 0) and wi = (0.96, 0.28, 0), m = (0.6, 0.8, 0) and cos_om = 0.8, giving
            // 0.8 d / 3.2 = d / 4.
            return d * std::abs(m.y) / std::abs(4.0f * cos_om);
        }
    };

    // The factory creates this type, not the bare implementation, which ignores cosine_mult and
    // relies on the wrapper for it.
    typedef BSDFWrapper<BlinnBRDFImpl, true> BlinnBRDF;
}

void BlinnBRDFFactory::release()
{
    delete this;
}

const char* BlinnBRDFFactory::get_model() const
{
    return Model;
}

Dictionary BlinnBRDFFactory::get_model_metadata() const
{
    return make_model_metadata(Model, "Blinn BRDF");
}

DictionaryArray BlinnBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // Names and defaults repeat those declared in the BlinnBRDFImpl constructor, so a change to
    // one has to be made in both places.
    metadata.push_back(
        make_colormap_input_metadata("exponent", "Exponent", "required", "0.5", textures_only()));
    metadata.push_back(
        make_numeric_input_metadata("ior", "Index of Refraction", "required", "1.5", "1.0", "hard", "2.5", "hard"));

    return metadata;
}

auto_release_ptr<BSDF> BlinnBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new BlinnBRDF(name, params));
}

}   // namespace renderer
