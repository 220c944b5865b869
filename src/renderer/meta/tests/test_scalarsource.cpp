/*
 * Checks that a scalar source gives one stored value to whatever output it is asked to fill:
 * float, color, alpha or spectrum. evaluate() at a point has to agree with evaluate_uniform(), and
 * the signature has to follow the value's bits. The spectrum mode in force decides how much of a
 * spectrum is written, so those cases set it before they create one.
 */
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstring>
#include <cstdint>

using namespace foundation;
using namespace renderer;
using namespace renderer::source_test;

TEST_SUITE(Renderer_Modeling_Input_ScalarSource)
{
    // Copying through memcpy is a defined way to reinterpret the bits, and it allows a particular
    // NaN pattern to be chosen.
    float float_from_bits(const std::uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    TEST_CASE(EvaluateUniform_GivenColorOutputs_FillsChannelsAndAlphaOfOne)
    {
        const ScalarSource source(0.5f);

        Color3f color(0.0f);
        source.evaluate_uniform(color);
        EXPECT_EQ(Color3f(0.5f), color);

        Color3f color_with_alpha(0.0f);
        Color<float, 1> alpha(0.0f);
        // Alpha next to a color is 1 whatever the scalar; alone, as below, alpha is the output
        // itself and gets 0.5.
        source.evaluate_uniform(color_with_alpha, alpha);
        EXPECT_EQ(Color3f(0.5f), color_with_alpha);
        EXPECT_EQ(1.0f, alpha[0]);

        Color<float, 1> alpha_alone(0.0f);
        source.evaluate_uniform(alpha_alone);
        EXPECT_EQ(0.5f, alpha_alone[0]);

        float scalar = 0.0f;
        source.evaluate_uniform(scalar);
        EXPECT_EQ(0.5f, scalar);
    }

    TEST_CASE(EvaluateUniform_GivenSpectrum_FillsTheThreadsGroupsOnly)
    {
        const ScalarSource source(2.0f);

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            DynamicSpectrum31f spectrum(0.0f);
            Color<float, 1> alpha(0.0f);
            source.evaluate_uniform(spectrum, alpha);

            // The loop runs to 32, not 31: the element that pads the last group of four is filled
            // too.
            for (std::size_t i = 0; i < 32; ++i)
                EXPECT_EQ(2.0f, spectrum[i]);
            EXPECT_EQ(1.0f, alpha[0]);
        }

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            DynamicSpectrum31f spectrum(0.0f);
            // A marker just past the first group of four, which RGB mode must leave alone.
            spectrum[4] = 7.0f;
            source.evaluate_uniform(spectrum);

            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(2.0f, spectrum[i]);
            EXPECT_EQ(7.0f, spectrum[4]);
        }
    }

    TEST_CASE(Evaluate_AtAnyPoint_ReturnsTheUniformValues)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
        const ScalarSource source(0.75f);
        const SourceInputs point(Vector2f(0.3f, 0.9f));

        float scalar = 0.0f;
        source.evaluate(unused_texture_cache(), point, scalar);
        EXPECT_EQ(0.75f, scalar);

        DynamicSpectrum31f spectrum(0.0f);
        Color<float, 1> alpha(0.0f);
        source.evaluate(unused_texture_cache(), point, spectrum, alpha);
        EXPECT_EQ(DynamicSpectrum31f(0.75f), spectrum);
        // The padding element is checked apart from the comparison of the whole spectra.
        EXPECT_EQ(0.75f, spectrum[31]);
        EXPECT_EQ(1.0f, alpha[0]);

        Color3f color(0.0f);
        source.evaluate(unused_texture_cache(), point, color, alpha);
        EXPECT_EQ(Color3f(0.75f), color);

        // alpha still holds 1 from the call above, so 0.75 shows that this overload writes it.
        source.evaluate(unused_texture_cache(), point, alpha);
        EXPECT_EQ(0.75f, alpha[0]);

        EXPECT_TRUE(source.is_uniform());
        EXPECT_EQ(1, source.get_hints().m_width);
        EXPECT_EQ(1, source.get_hints().m_height);
    }

    TEST_CASE(ComputeSignature_HashesTheBitPattern)
    {
        EXPECT_EQ(ScalarSource(0.5f).compute_signature(), ScalarSource(0.5f).compute_signature());
        EXPECT_NEQ(ScalarSource(0.5f).compute_signature(), ScalarSource(0.25f).compute_signature());
        // 0.0f and -0.0f compare equal, but their sign bits differ and so must the signatures.
        EXPECT_NEQ(ScalarSource(0.0f).compute_signature(), ScalarSource(-0.0f).compute_signature());
        // Both patterns are NaNs with different payloads. A NaN is unequal even to itself, yet the
        // same pattern has to give the same signature, as the last check requires.
        EXPECT_NEQ(
            ScalarSource(float_from_bits(0x7FFFFFFF)).compute_signature(),
            ScalarSource(float_from_bits(0x7FC00000)).compute_signature());
        EXPECT_EQ(
            ScalarSource(float_from_bits(0x7FC00000)).compute_signature(),
            ScalarSource(float_from_bits(0x7FC00000)).compute_signature());
    }
}
