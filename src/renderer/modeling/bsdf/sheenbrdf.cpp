/*
 * Evaluates and samples a cloth sheen lobe whose value comes from one shared function, set_value,
 * so sampling and evaluation agree for the same pair of directions. The density is one constant,
 * repeated in sample, evaluate and evaluate_pdf, and the three must change together. Input values
 * arrive as an untyped block that sample and evaluate cast to SheenBRDFInputValues. The factory at
 * the end creates the wrapped class rather than the bare implementation.
 */
#include "renderer/modeling/bsdf/sheenbrdf.h"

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

#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    //
    // Sheen BRDF: the glossy rim of cloth, growing with the fifth power of one minus the
    // cosine between the incoming direction and the half vector, so that it shows at
    // grazing angles only. Sampled uniformly over the hemisphere. Its albedo stays far
    // below the reflectance times the multiplier.
    //

    const char* Model = "sheen_brdf";

    class SheenBRDFImpl
      : public BSDF
    {
      public:
        SheenBRDFImpl(const char* name, const ParamArray& params)
          : BSDF(name, Reflective, ScatteringMode::Glossy, params)
        {
            // The declarations follow the field order of SheenBRDFInputValues, since the block
            // filled from these inputs is later cast to that struct. Reordering one without the
            // other would make sample and evaluate read the wrong values.
            get_inputs().declare("reflectance", InputFormatReflectance);
            get_inputs().declare("reflectance_multiplier", InputFormatScalar, "1.0");
            offer_uniform_inputs();
        }

        void release() override
        {
            // The object must have been allocated with new, as the factory's create does, and must
            // not be used after this call.
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        std::size_t compute_input_data_size() const override
        {
            return sizeof(SheenBRDFInputValues);
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // Returns before anything is written, so the sample keeps the mode and value it came
            // in with.
            if ((modes & ScatteringMode::Glossy) == 0)
                return;

            sample.m_mode = ScatteringMode::Glossy;
            // Uniform sampling spreads the probability over the 2 pi steradians of the hemisphere,
            // which gives about 0.159 everywhere.
            sample.m_probability = RcpTwoPi<float>();
            sample.m_min_roughness = 1.0f;

            sampling_context.split_in_place(2, 1);
            const Vector2f s = sampling_context.next2<float, 2>();

            // The hemisphere sample is expressed relative to the shading basis, so it is turned
            // into the space of the outgoing direction before the two are added in set_value.
            const Vector3f incoming = sample.m_shading_basis.transform_to_parent(sample_hemisphere_uniform(s));
            sample.set_incoming(incoming);

            // The value written is the bare BRDF: neither cosine_mult nor adjoint is read in this
            // class, and no cosine is multiplied in.
            set_value(
                *static_cast<const SheenBRDFInputValues*>(data),
                sample.m_outgoing.get_value(),
                incoming,
                sample.m_value);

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
            // A zero density tells the caller that this lobe took no part; value is left as it
            // was.
            if ((modes & ScatteringMode::Glossy) == 0)
                return 0.0f;

            set_value(*static_cast<const SheenBRDFInputValues*>(data), outgoing, incoming, value);

            return RcpTwoPi<float>();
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
            // Has to return what evaluate returns for the same modes, as both describe the density
            // used by sample.
            return (modes & ScatteringMode::Glossy) != 0 ? RcpTwoPi<float>() : 0.0f;
        }

      private:
        // Glossy = beauty = reflectance x multiplier x (1 - incoming . h)^5.
        static void set_value(
            const SheenBRDFInputValues& values,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            DirectShadingComponents&    value)
        {
            // For unit vectors, incoming . normalize(outgoing + incoming) is half the
            // length of the sum: no normalisation, and no NaN when the two are opposite.
            const float x = saturate(1.0f - 0.5f * norm(outgoing + incoming));

            // With the directions 120 degrees apart the sum has length 1, so x is 0.5 and the
            // factor is 0.5^5, about 0.031. When they coincide the length is 2 and the factor is
            // 0; when they are nearly opposite it approaches 1. The saturate above absorbs a
            // length that rounding pushes slightly past 2.
            value.m_glossy = values.m_reflectance;
            value.m_glossy *= values.m_reflectance_multiplier * pow_int<5>(x);
            // Copied last, so that the beauty component includes the multiplier and the fifth
            // power.
            value.m_beauty = value.m_glossy;
        }
    };

    typedef BSDFWrapper<SheenBRDFImpl, true> SheenBRDF;
}

void SheenBRDFFactory::release()
{
    delete this;
}

const char* SheenBRDFFactory::get_model() const
{
    return Model;
}

Dictionary SheenBRDFFactory::get_model_metadata() const
{
    return make_model_metadata(Model, "Sheen BRDF");
}

DictionaryArray SheenBRDFFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    // The input name has to match the one declared in the constructor of SheenBRDFImpl.
    add_reflectance_input_metadata(metadata, "reflectance", "Reflectance", "0.5");

    return metadata;
}

auto_release_ptr<BSDF> SheenBRDFFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<BSDF>(new SheenBRDF(name, params));
}

}   // namespace renderer
