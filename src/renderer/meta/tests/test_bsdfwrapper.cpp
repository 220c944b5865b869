/*
 * Checks what BSDFWrapper adds around the model it is instantiated on, by wrapping stub models
 * whose outputs are constants. Calls made through the stub's interface reach the wrapper first,
 * which may reject the pair of directions, forward the call to the stub, and multiply the returned
 * value by a cosine factor. The tests then compare the result with the constants and read the
 * flags that the stub recorded. The incoming direction that the stub samples is static state
 * shared by the tests, so it has to be set before a call to sample() that depends on it.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/textforms.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_BSDF_BSDFWrapper)
{
    // Scatters the value 2 with density 3 in every pair, and samples a fixed incoming
    // direction; records whether the wrapper called it.
    class FixedBSDFImpl
      : public BSDF
    {
      public:
        // Static because create() passes only the type to the constructor and returns a ready
        // wrapper. The value survives from one row and one test to the next.
        static Vector3f s_sampled_incoming;
        // Mutable since the overridden methods are const. Nothing sets it back to false, so a test
        // that expects no call needs a fresh instance.
        mutable bool m_called = false;
        // The flag as the model last received it, which may differ from the one the test passed to
        // the wrapper. Only sample() and evaluate() update it; evaluate_pdf() has no such
        // argument.
        mutable bool m_cosine_mult_seen = false;

        FixedBSDFImpl(const Type type)
          : BSDF("fixed", type, ScatteringMode::Glossy, ParamArray())
        {
        }

        void release() override { delete this; }
        const char* get_model() const override { return "fixed_bsdf"; }

        void sample(
            SamplingContext&, const void*, const bool, const bool cosine_mult, const int, BSDFSample& sample) const override
        {
            m_called = true;
            m_cosine_mult_seen = cosine_mult;
            sample.m_mode = ScatteringMode::Glossy;
            // Differs from the value 2, so that a factor applied to the density or a swap of the
            // two shows, and from 0, the density of a rejected pair.
            sample.m_probability = 3.0f;
            sample.m_incoming = Dual<Vector3f>(s_sampled_incoming);
            sample.m_value.set(2.0f);
        }

        float evaluate(
            const void*, const bool, const bool cosine_mult, const Vector3f&, const Basis3f&,
            const Vector3f&, const Vector3f&, const int, DirectShadingComponents& value) const override
        {
            m_called = true;
            m_cosine_mult_seen = cosine_mult;
            // The cosine factor is deliberately not applied here, even when asked for: whatever
            // scaling a test sees on this stub's value comes from the wrapper.
            value.set(2.0f);
            return 3.0f;
        }

        float evaluate_pdf(
            const void*, const bool, const Vector3f&, const Basis3f&,
            const Vector3f&, const Vector3f&, const int) const override
        {
            m_called = true;
            return 3.0f;
        }
    };

    Vector3f FixedBSDFImpl::s_sampled_incoming(0.0f, 1.0f, 0.0f);

    template <bool Cull>
    auto_release_ptr<FixedBSDFImpl> create(const BSDF::Type type)
    {
        // The wrapper derives from the stub, so it can be held through the stub's type: virtual
        // calls still enter the wrapper, while the recording flags stay readable.
        return auto_release_ptr<FixedBSDFImpl>(new BSDFWrapper<FixedBSDFImpl, Cull>(type));
    }

    const Vector3f Up(0.0f, 1.0f, 0.0f);
    const Basis3f UpBasis(Up);
    const Vector3f Above = normalize(Vector3f(0.3f, 0.8f, 0.1f));
    // The mirror image of Above in the plane y = 0: the cosines with Up are about -0.93 and 0.93.
    const Vector3f Below = normalize(Vector3f(0.3f, -0.8f, 0.1f));
    // Its y is exactly 0, and so is its cosine with Up. It tests the boundary, which neither a
    // reflective nor a transmissive model rejects.
    const Vector3f Tangent = normalize(Vector3f(0.3f, 0.0f, -0.4f));

    // The deciding direction is the incoming one, or the outgoing one when adjoint. For example, a
    // reflective model given outgoing Above and incoming Below is rejected when not adjoint, as
    // -0.93 is negative, but kept when adjoint, as 0.93 is not.
    TEST_CASE(Evaluate_CullsByTheDecidingDirectionAndTheType)
    {
        struct Row { BSDF::Type m_type; bool m_adjoint; Vector3f m_outgoing; Vector3f m_incoming; bool m_culled; };
        const Row rows[] =
        {
            // Reflective: rejected when the deciding direction is below.
            { BSDF::Reflective, false, Above, Below, true },
            { BSDF::Reflective, false, Below, Above, false },
            { BSDF::Reflective, true, Below, Above, true },
            { BSDF::Reflective, true, Above, Below, false },
            { BSDF::Reflective, false, Above, Tangent, false },
            // Transmissive: rejected when it is above.
            { BSDF::Transmissive, false, Above, Above, true },
            { BSDF::Transmissive, false, Above, Below, false },
            { BSDF::Transmissive, true, Above, Below, true },
            { BSDF::Transmissive, true, Tangent, Above, false },
            // Both: treated as transmissive.
            { BSDF::Type(BSDF::Reflective | BSDF::Transmissive), false, Above, Above, true }
        };

        for (const Row& row : rows)
        {
            // A new instance for each row, because m_called would otherwise stay true from an
            // earlier row that was not culled.
            const auto_release_ptr<FixedBSDFImpl> bsdf = create<true>(row.m_type);

            DirectShadingComponents value;
            // A marker that neither the stub nor a cleared value would give: finding 7 afterwards
            // shows that a rejected evaluation leaves the value untouched, so a caller has to look
            // at the returned density before using it.
            value.set(7.0f);
            const float pdf = bsdf->evaluate(nullptr, row.m_adjoint, false, Up, UpBasis, row.m_outgoing, row.m_incoming, 15, value);
            // The density alone has to follow the same rule as evaluate(), or the two would
            // disagree on which pairs are possible.
            const float pdf_only = bsdf->evaluate_pdf(nullptr, row.m_adjoint, Up, UpBasis, row.m_outgoing, row.m_incoming, 15);

            EXPECT_EQ(row.m_culled ? 0.0f : 3.0f, pdf);
            EXPECT_EQ(row.m_culled ? 0.0f : 3.0f, pdf_only);
            EXPECT_EQ(row.m_culled ? 7.0f : 2.0f, value.m_glossy[0]);
            // Read after both calls, so for a culled row it shows that neither of them reached the
            // model.
            EXPECT_EQ(!row.m_culled, bsdf->m_called);
        }
    }

    TEST_CASE(Evaluate_WithoutCulling_CallsTheModelForEveryPair)
    {
        const auto_release_ptr<FixedBSDFImpl> bsdf = create<false>(BSDF::Reflective);

        DirectShadingComponents value;
        // This pair and the adjoint one below are both rejected for a reflective model when
        // culling is on, so a density of 3 can only mean that culling is off.
        EXPECT_EQ(3.0f, bsdf->evaluate(nullptr, false, false, Up, UpBasis, Above, Below, 15, value));
        EXPECT_EQ(3.0f, bsdf->evaluate_pdf(nullptr, true, Up, UpBasis, Below, Above, 15));
    }

    // With o and i the directions, ns the shading normal and ng the geometric one, the factor is
    // |i.ns|, or |o.ns| |i.ng| / |o.ng| when adjoint. Here the first two rows give about 0.854 and
    // 0.666 * 0.768 / 0.793 = 0.646, so values of about 1.707 and 1.291.
    TEST_CASE(CosineFactor_IsTheIncomingCosineOrItsAdjointForm)
    {
        const Vector3f ng = Up;
        // Tilted away from ng, since with equal normals the adjoint form reduces to |i.ng| and a
        // mix-up of the two normals would go unnoticed.
        const Vector3f ns = normalize(Vector3f(0.2f, 1.0f, 0.0f));
        const Basis3f tilted(ns);

        const Vector3f outgoing = normalize(Vector3f(-0.5f, 0.7f, 0.2f));
        const Vector3f incoming = normalize(Vector3f(0.4f, 0.6f, -0.3f));

        struct Row { bool m_adjoint; Vector3f m_ng; Basis3f m_basis; Vector3f m_outgoing; float m_factor; };
        const Row rows[] =
        {
            { false, ng, tilted, outgoing, std::abs(dot(incoming, ns)) },
            { true, ng, tilted, outgoing, std::abs(dot(outgoing, ns)) * std::abs(dot(incoming, ng)) / std::abs(dot(outgoing, ng)) },
            // Outgoing along both normals: the incoming cosine with the geometric normal.
            { true, ng, UpBasis, Up, std::abs(dot(incoming, ng)) },
            // Outgoing in the geometric tangent plane: nothing is carried.
            { true, ng, tilted, Vector3f(1.0f, 0.0f, 0.0f), 0.0f }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<FixedBSDFImpl> bsdf = create<false>(BSDF::Reflective);

            DirectShadingComponents value;
            bsdf->evaluate(nullptr, row.m_adjoint, true, row.m_ng, row.m_basis, row.m_outgoing, incoming, 15, value);
            // The test asks for the cosine but the model is told not to apply it: the wrapper does
            // the multiplication itself, and a model that did it as well would count the factor
            // twice.
            EXPECT_FALSE(bsdf->m_cosine_mult_seen);
            EXPECT_FEQ(2.0f * row.m_factor, value.m_beauty[0]);
            EXPECT_FEQ(2.0f * row.m_factor, value.m_emission[2]);

            // The same direction as the one given to evaluate(), so that both paths must produce
            // the same factor.
            FixedBSDFImpl::s_sampled_incoming = incoming;
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            BSDFSample sample(nullptr, row.m_ng, row.m_basis, Dual<Vector3f>(row.m_outgoing));
            bsdf->sample(sampling_context, nullptr, row.m_adjoint, true, 15, sample);
            EXPECT_FALSE(bsdf->m_cosine_mult_seen);
            EXPECT_FEQ(2.0f * row.m_factor, sample.m_value.m_diffuse[1]);
            // The factor goes into the value only; the density stays as the model gave it.
            EXPECT_EQ(3.0f, sample.m_probability);
        }
    }

    // Declares that its values have only a diffuse part, while it writes 2 in every part,
    // so that which parts the cosine factor scales shows. As such models do, it takes the
    // factor into its value itself.
    class DiffuseOnlyFixedBSDFImpl
      : public FixedBSDFImpl
    {
      public:
        // With this constant the wrapper forwards cosine_mult unchanged instead of scaling the
        // value itself, which the test below checks through m_cosine_mult_seen.
        static constexpr bool DiffuseValueOnly = true;

        using FixedBSDFImpl::FixedBSDFImpl;

        void sample(
            SamplingContext& sampling_context, const void* data, const bool adjoint, const bool cosine_mult,
            const int modes, BSDFSample& sample) const override
        {
            FixedBSDFImpl::sample(sampling_context, data, adjoint, cosine_mult, modes, sample);
            // Has to come after the base call, which writes both the incoming direction that the
            // factor depends on and the value to be scaled.
            scale_diffuse_value(sampled_cosine_factor(adjoint, cosine_mult, sample), sample.m_value);
        }

        float evaluate(
            const void* data, const bool adjoint, const bool cosine_mult, const Vector3f& geometric_normal,
            const Basis3f& shading_basis, const Vector3f& outgoing, const Vector3f& incoming, const int modes,
            DirectShadingComponents& value) const override
        {
            const float pdf =
                FixedBSDFImpl::evaluate(
                    data, adjoint, cosine_mult, geometric_normal, shading_basis, outgoing, incoming, modes, value);
            // Without cosine_mult the factor is 1, so that the value keeps the 2 set by the base
            // class.
            scale_diffuse_value(
                cosine_mult ? compute_bsdf_cosine_factor(adjoint, geometric_normal, shading_basis, outgoing, incoming) : 1.0f,
                value);
            return pdf;
        }
    };

    // Skipping the parts that a diffuse-only model leaves at zero is valid for a finite factor, as
    // zero stays zero. Zero times infinity is NaN, however, so with such a factor all the parts
    // have to be multiplied to match a plain scaling of the whole value.
    TEST_CASE(CosineFactor_OfADiffuseOnlyModel_ScalesTheBeautyAndTheDiffusePartUnlessItIsNotFinite)
    {
        const auto_release_ptr<FixedBSDFImpl> bsdf(
            new BSDFWrapper<DiffuseOnlyFixedBSDFImpl, false>(BSDF::Reflective));

        // Adjoint with an outgoing direction this close to the geometric tangent plane,
        // the factor overflows.
        const Vector3f ng(1.0f, 0.0f, 0.0f);
        // The cosine with ng is 1e-40, below the smallest normal float of about 1.2e-38. The
        // adjoint factor is then 1 * 0.349 / 1e-40, about 3.5e39, above the largest float of about
        // 3.4e38. The row needs denormals to be kept: a cosine flushed to 0 would not overflow.
        const Vector3f grazing(1.0e-40f, 1.0f, 0.0f);
        const float Inf = std::numeric_limits<float>::infinity();

        // m_scaled is expected in the beauty and the diffuse part, m_other in the glossy, volume
        // and emission parts. The first row gives 2 * 0.93 = 1.86 against an untouched 2.
        struct Row { bool m_adjoint; Vector3f m_outgoing; float m_scaled; float m_other; };
        const Row rows[] =
        {
            { false, Above, 2.0f * Above.y, 2.0f },
            { true,  grazing, Inf, Inf }
        };

        for (const Row& row : rows)
        {
            DirectShadingComponents value;
            bsdf->evaluate(nullptr, row.m_adjoint, true, ng, UpBasis, row.m_outgoing, Above, 15, value);
            EXPECT_TRUE(bsdf->m_cosine_mult_seen);

            FixedBSDFImpl::s_sampled_incoming = Above;
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            BSDFSample sample(nullptr, ng, UpBasis, Dual<Vector3f>(row.m_outgoing));
            bsdf->sample(sampling_context, nullptr, row.m_adjoint, true, 15, sample);
            EXPECT_TRUE(bsdf->m_cosine_mult_seen);

            const auto agrees = [](const float expected, const float received)
            {
                // Infinities are compared exactly, because the difference of two equal infinities
                // is NaN and a tolerance test cannot work on it.
                return std::isinf(expected) ? expected == received : feq(expected, received);
            };

            for (const DirectShadingComponents* v : { &value, &sample.m_value })
            {
                EXPECT_TRUE(agrees(row.m_scaled, v->m_beauty[0]));
                EXPECT_TRUE(agrees(row.m_scaled, v->m_diffuse[2]));
                EXPECT_TRUE(agrees(row.m_other, v->m_glossy[0]));
                EXPECT_TRUE(agrees(row.m_other, v->m_volume[1]));
                EXPECT_TRUE(agrees(row.m_other, v->m_emission[2]));
            }
        }
    }

    // The value of a diffuse-only model formed in one pass has the bits of the value
    // formed first and scaled afterwards, for every kind of factor, in both modes.
    TEST_CASE(SetDiffuseValue_GivesTheBitsOfTheValueScaledAfterwards)
    {
        // The largest finite factor, 3.0e38, does not overflow here: the scaled base stays below
        // 0.5. Infinity and NaN cover the case where the parts that are not diffuse change too.
        const float factors[] =
        {
            0.37f, 1.0f, 0.0f, 3.0e38f,
            std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN()
        };

        const auto same_bits = [](const float a, const float b)
        {
            // Any NaN matches any other, whatever its bits. Elsewhere memcmp is stricter than ==,
            // as it tells 0 from -0.
            return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
        };

        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // The mode is global and determines size(), so it is set before any spectrum is built,
            // and the previous one is put back at the end of the pass for the tests that follow.
            const DynamicSpectrumMode::Mode previous = DynamicSpectrum31f::set_mode(mode);

            DynamicSpectrum31f base;
            // A different number in each band, so that a band skipped or taken from another one
            // shows.
            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                base[i] = 0.1f + 0.07f * static_cast<float>(i);
            const float scale = 0.7f * RcpPi<float>();

            for (const float factor : factors)
            {
                DirectShadingComponents one_pass;
                set_diffuse_value(base, scale, factor, one_pass);

                DirectShadingComponents scaled_afterwards;
                scaled_afterwards.m_diffuse = base;
                // The order of the products matters to the bits: (base * scale) * factor can round
                // differently from base * (scale * factor), so the one-pass form has to multiply
                // in this order.
                scaled_afterwards.m_diffuse *= scale;
                scaled_afterwards.m_beauty = scaled_afterwards.m_diffuse;
                // Scales the whole set of parts, including those not assigned above, which gives
                // the reference for them under an infinite or NaN factor.
                scaled_afterwards *= factor;

                for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                {
                    EXPECT_TRUE(same_bits(scaled_afterwards.m_beauty[i], one_pass.m_beauty[i]));
                    EXPECT_TRUE(same_bits(scaled_afterwards.m_diffuse[i], one_pass.m_diffuse[i]));
                    EXPECT_TRUE(same_bits(scaled_afterwards.m_glossy[i], one_pass.m_glossy[i]));
                    EXPECT_TRUE(same_bits(scaled_afterwards.m_volume[i], one_pass.m_volume[i]));
                    EXPECT_TRUE(same_bits(scaled_afterwards.m_emission[i], one_pass.m_emission[i]));
                }
                // False for infinity and also for NaN, whose comparisons are false. For the finite
                // factors, the element just after the active bands has to remain 0.
                if (factor <= std::numeric_limits<float>::max())
                    EXPECT_EQ(0.0f, one_pass.m_beauty[DynamicSpectrum31f::size()]);
            }

            DynamicSpectrum31f::set_mode(previous);
        }
    }

    TEST_CASE(CosineMultFalse_LeavesTheModelValue)
    {
        const auto_release_ptr<FixedBSDFImpl> bsdf = create<true>(BSDF::Reflective);

        DirectShadingComponents value;
        // Both directions are above, so culling does not interfere. Had the factor been applied,
        // the value would be about 1.86 instead of 2.
        bsdf->evaluate(nullptr, true, false, Up, UpBasis, Above, Above, 15, value);
        EXPECT_EQ(2.0f, value.m_beauty[0]);

        FixedBSDFImpl::s_sampled_incoming = Above;
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        BSDFSample sample(nullptr, Up, UpBasis, Dual<Vector3f>(Above));
        bsdf->sample(sampling_context, nullptr, false, false, 15, sample);

        EXPECT_EQ(ScatteringMode::Glossy, sample.m_mode);
        EXPECT_EQ(2.0f, sample.m_value.m_volume[0]);
    }

    // When not adjoint, the deciding direction is the one the model samples, so the wrapper can
    // reject only after calling it. When adjoint, the outgoing direction is known beforehand and
    // the model need not be called.
    TEST_CASE(Sample_CullsAsEvaluateDoes)
    {
        struct Row { BSDF::Type m_type; bool m_adjoint; Vector3f m_outgoing; Vector3f m_incoming; bool m_culled; };
        const Row rows[] =
        {
            { BSDF::Reflective, false, Above, Below, true },
            { BSDF::Reflective, false, Below, Above, false },
            { BSDF::Reflective, true, Below, Above, true },
            { BSDF::Reflective, true, Above, Below, false },
            { BSDF::Transmissive, false, Above, Below, false },
            { BSDF::Transmissive, false, Below, Above, true },
            { BSDF::Transmissive, true, Above, Below, true },
            { BSDF::Reflective, false, Above, Tangent, false }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<FixedBSDFImpl> bsdf = create<true>(row.m_type);

            // Makes sample() and evaluate() see the same pair, so that one culling flag holds for
            // both.
            FixedBSDFImpl::s_sampled_incoming = row.m_incoming;
            Xoroshiro128plus rng;
            SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
            BSDFSample sample(nullptr, Up, UpBasis, Dual<Vector3f>(row.m_outgoing));
            bsdf->sample(sampling_context, nullptr, row.m_adjoint, true, 15, sample);

            DirectShadingComponents value;
            const float pdf = bsdf->evaluate(nullptr, row.m_adjoint, true, Up, UpBasis, row.m_outgoing, row.m_incoming, 15, value);

            // In the rejected rows that are not adjoint the model has already written Glossy, so
            // None shows that the wrapper overwrote the mode.
            EXPECT_EQ(row.m_culled ? ScatteringMode::None : ScatteringMode::Glossy, sample.m_mode);
            EXPECT_EQ(row.m_culled ? 0.0f : 3.0f, pdf);
        }

        // Culled when adjoint before the model is asked for anything.
        const auto_release_ptr<FixedBSDFImpl> bsdf = create<true>(BSDF::Reflective);
        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        BSDFSample sample(nullptr, Up, UpBasis, Dual<Vector3f>(Below));
        bsdf->sample(sampling_context, nullptr, true, true, 15, sample);
        EXPECT_FALSE(bsdf->m_called);
    }

    // The stub overrides none of these operations, so the answers are the defaults it inherits.
    TEST_CASE(BaseOperations_GiveAVacuumWithoutAbsorption)
    {
        const auto_release_ptr<FixedBSDFImpl> bsdf = create<true>(BSDF::Reflective);

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        EXPECT_EQ(1.0f, bsdf->sample_ior(sampling_context, nullptr));

        // Starts at 0 so that the ones found afterwards must have been written by the call. A
        // result of 1 over a distance of 10 is a multiplier that removes nothing.
        DynamicSpectrum31f absorption(0.0f);
        bsdf->compute_absorption(nullptr, 10.0f, absorption);
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            EXPECT_EQ(1.0f, absorption[i]);

        // By default the data block holds the declared inputs and nothing more.
        EXPECT_EQ(bsdf->get_inputs().compute_data_size(), bsdf->compute_input_data_size());
    }
}
