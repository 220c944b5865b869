/*
 * Checks what a colour source yields as scalar, RGB, spectrum and alpha for colour entities given
 * in several colour spaces, in both RGB and spectral mode. A test builds an entity, constructs a
 * source from it and reads the results, often gathered into one struct, for comparison. The
 * spectrum mode is state that lasts for a scope, so a test that depends on it sets it before
 * constructing the source and keeps it until the evaluation is done. A second suite checks the
 * uniform evaluation that a source inherits when it overrides none.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/input/colorsource.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

using namespace foundation;
using namespace renderer;
using namespace renderer::source_test;

TEST_SUITE(Renderer_Modeling_Input_ColorSource)
{
    // A colour of these values and parameters, built without logging to the console.
    auto_release_ptr<ColorEntity> make_color(
        const char*                         color_space,
        const std::initializer_list<float>  values,
        const float                         multiplier = 1.0f,
        const std::initializer_list<float>  alpha = { 1.0f })
    {
        ParamArray params;
        params.insert("color_space", color_space);
        params.insert("multiplier", multiplier);
        // Colours of all spaces get this range, but only the resampling test below has
        // expectations that depend on it.
        params.insert("wavelength_range", "450 650");

        // The factory call takes counts and pointers, so the lists are copied into arrays that
        // live until it returns. An empty list becomes a count of 0, which the tests of missing
        // values and empty alpha rely on.
        const std::vector<float> v(values);
        const std::vector<float> a(alpha);

        // Declared outside the lambda and assigned by reference, so that the entity outlives the
        // logged call and can be handed to the caller.
        auto_release_ptr<ColorEntity> color;
        global_log_test::logged(
            [&]()
            {
                color = ColorEntityFactory::create(
                    "c", params, FloatArray(v.size(), v.data()), FloatArray(a.size(), a.data()));
            });
        return color;
    }

    // The results of one source in one spectrum mode. They are held by value, so they stay usable
    // after a temporary source is gone.
    struct Values
    {
        float               scalar;
        Color3f             rgb;
        DynamicSpectrum31f  spectrum;
        float               alpha;
    };

    // Reads the source through its uniform overloads. Call it in the mode the source was
    // constructed in, because the meaning of the spectrum's components depends on the mode: RGB in
    // the first three, or 31 bands.
    Values evaluate(const ColorSource& source)
    {
        Values values;
        source.evaluate_uniform(values.scalar);
        source.evaluate_uniform(values.rgb);
        // Alpha has no overload of its own here: it comes out along with the spectrum.
        Color<float, 1> alpha;
        source.evaluate_uniform(values.spectrum, alpha);
        values.alpha = alpha[0];
        return values;
    }

    // The single value 0.5 stands for all three channels. The scalar skips the sRGB curve, 0.5 * 2
    // = 1, while RGB is linearised first and multiplied after, 0.2140 * 2 = 0.428. Multiplying
    // first would give 1 for RGB too.
    TEST_CASE(Construction_GivenSRGBGreyAndMultiplier_ScalesRawScalarAndLinearisedRGB)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
        auto_release_ptr<ColorEntity> color = make_color("srgb", { 0.5f }, 2.0f);
        const Values values = evaluate(ColorSource(*color));

        EXPECT_EQ(1.0f, values.scalar);
        EXPECT_EQ(fast_srgb_to_linear_rgb(Color3f(0.5f)) * 2.0f, values.rgb);
        // A literal value, so that the test does not rest on the conversion function alone.
        EXPECT_FEQ_EPS(0.2140f * 2.0f, values.rgb[0], 1.0e-3f);
        EXPECT_EQ(values.rgb[1], values.spectrum[1]);
        // In RGB mode the component after the three channels must be 0.
        EXPECT_EQ(0.0f, values.spectrum[3]);
        EXPECT_EQ(1.0f, values.alpha);
    }

    TEST_CASE(Construction_GivenLinearRGB_KeepsValuesAndMakesNonNegativeReflectance)
    {
        // One entity serves both blocks; each block constructs its own source, under its own mode.
        auto_release_ptr<ColorEntity> color = make_color("linear_rgb", { 0.2f, 0.4f, 0.6f }, 1.0f, { 0.5f });

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            const Values values = evaluate(ColorSource(*color));
            EXPECT_EQ(Color3f(0.2f, 0.4f, 0.6f), values.rgb);
            EXPECT_EQ(0.2f, values.spectrum[0]);
            EXPECT_EQ(0.6f, values.spectrum[2]);
            EXPECT_EQ(0.5f, values.alpha);
        }

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            const Values values = evaluate(ColorSource(*color));
            EXPECT_EQ(Color3f(0.2f, 0.4f, 0.6f), values.rgb);

            // Only the 31 bands go into the conversion. The spectrum has one more component, at
            // index 31, which must be 0 and is checked apart.
            RegularSpectrum31f bands;
            for (std::size_t i = 0; i < 31; ++i)
            {
                EXPECT_FALSE(values.spectrum[i] < 0.0f);
                bands[i] = values.spectrum[i];
            }
            EXPECT_EQ(0.0f, values.spectrum[31]);

            // The reflectance spectrum looks like the colour again.
            const Color3f round_trip = ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, bands));
            // A coarse check of one colour; the next test holds a table of colours to 3.0e-3.
            EXPECT_FEQ_EPS(Color3f(0.2f, 0.4f, 0.6f), round_trip, 0.1f);
        }
    }

    // Whatever its colour space, a colour's spectrum reads back under the standard
    // lighting conditions as the linear RGB that the colour has in RGB mode, within the
    // 0.3% by which white's flat spectrum reads back off white.
    TEST_CASE(Construction_InSpectralMode_GivesASpectrumThatReadsBackAsTheColour)
    {
        struct Row
        {
            const char* m_color_space;
            float       m_values[3];
            float       m_multiplier;
        };

        // The rows cover white, greys, saturated colours with channels at 0, and values above 1
        // through the multiplier: 0.7 * 3 = 2.1 in the third row.
        const Row rows[] =
        {
            { "linear_rgb", { 1.0f, 1.0f, 1.0f },       1.0f },
            { "linear_rgb", { 0.5f, 0.2f, 0.1f },       1.0f },
            { "linear_rgb", { 0.1f, 0.7f, 0.3f },       3.0f },
            { "linear_rgb", { 0.18f, 0.18f, 0.18f },    1.0f },
            { "linear_rgb", { 1.0f, 0.0f, 0.0f },       1.0f },
            { "linear_rgb", { 0.0f, 0.2f, 0.9f },       1.0f },
            { "srgb",       { 1.0f, 1.0f, 1.0f },       1.0f },
            { "srgb",       { 0.8f, 0.3f, 0.6f },       1.0f },
            { "srgb",       { 0.5f, 0.5f, 0.5f },       2.0f },
            { "ciexyz",     { 0.9505f, 1.0f, 1.089f },  1.0f },
            { "ciexyz",     { 0.3f, 0.2f, 0.1f },       1.0f },
            { "ciexyz",     { 0.2f, 0.3f, 0.6f },       1.0f }     // red below 0, raised to 0
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<ColorEntity> color =
                make_color(row.m_color_space, { row.m_values[0], row.m_values[1], row.m_values[2] }, row.m_multiplier);

            // The RGB result is the reference. It is declared outside the block so that it
            // survives the end of RGB mode, which must be over before the spectral source is
            // built.
            Color3f expected;
            {
                const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
                expected = evaluate(ColorSource(*color)).rgb;
            }

            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            const Values values = evaluate(ColorSource(*color));
            const Color3f read_back = ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, values.spectrum.data()));

            EXPECT_FEQ_EPS(expected, read_back, 3.0e-3f);
        }
    }

    // XYZ (0, 1, 0) picks out the second column of the matrix from XYZ to linear RGB. Its red and
    // blue entries are negative and become 0, while green keeps its 1.875991.
    TEST_CASE(Construction_GivenCIEXYZWithNegativeChannels_RaisesThemToZero)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
        auto_release_ptr<ColorEntity> color = make_color("ciexyz", { 0.0f, 1.0f, 0.0f });
        const Values values = evaluate(ColorSource(*color));

        EXPECT_EQ(0.0f, values.scalar);
        EXPECT_EQ(0.0f, values.rgb[0]);
        EXPECT_FEQ(1.875991f, values.rgb[1]);
        EXPECT_EQ(0.0f, values.rgb[2]);
    }

    // A single spectral value fills all 31 bands, so the wavelength range makes no difference to
    // the result.
    TEST_CASE(Construction_GivenFlatSpectrum_YieldsItInEitherMode)
    {
        auto_release_ptr<ColorEntity> color = make_color("spectral", { 0.5f });

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            const Values values = evaluate(ColorSource(*color));
            EXPECT_EQ(0.5f, values.scalar);
            for (std::size_t i = 0; i < 31; ++i)
                EXPECT_EQ(0.5f, values.spectrum[i]);
            EXPECT_EQ(0.0f, values.spectrum[31]);
        }

        {
            // A flat reflectance under D65 is a neutral grey.
            const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            const Values values = evaluate(ColorSource(*color));
            // The tolerance allows for the conversion from bands to RGB. The spectrum must then
            // hold exactly the RGB values that came out of it.
            EXPECT_FEQ_EPS(Color3f(0.5f), values.rgb, 1.0e-2f);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(values.rgb[i], values.spectrum[i]);
        }
    }

    // Bands lie 10 nm apart from 400 nm, so index 5 is 450 nm and index 25 is 650 nm. Index 15, at
    // 550 nm, is halfway between the two values: (0.25 + 1) / 2 * 2 = 1.25.
    TEST_CASE(Construction_GivenSpectralValuesOverARange_ResamplesThem)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
        auto_release_ptr<ColorEntity> color = make_color("spectral", { 0.25f, 1.0f }, 2.0f);
        const Values values = evaluate(ColorSource(*color));

        // 450 to 650 nm: the first value before, the last after, times the multiplier.
        EXPECT_EQ(0.5f, values.scalar);
        EXPECT_EQ(0.5f, values.spectrum[0]);
        EXPECT_EQ(0.5f, values.spectrum[5]);
        EXPECT_EQ(2.0f, values.spectrum[25]);
        EXPECT_EQ(2.0f, values.spectrum[30]);
        EXPECT_FEQ(1.25f, values.spectrum[15]);
    }

    // Two values for sRGB, none for a spectrum and four for linear RGB must each give zeros, yet
    // the alpha of 0.75 is kept.
    TEST_CASE(Construction_GivenValueCountsThatDoNotFit_YieldsZerosButAlpha)
    {
        const float Infinity = std::numeric_limits<float>::infinity();

        for (const DynamicSpectrumMode::Mode spectrum_mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            const ScopedSpectrumMode mode(spectrum_mode);

            // The infinite multiplier shows that the zeros are not multiplied: 0 times infinity is
            // NaN, which would fail the comparisons with 0.
            auto_release_ptr<ColorEntity> colors[3] =
            {
                make_color("srgb", { 0.5f, 0.25f }, 1.0f, { 0.75f }),
                make_color("spectral", {}, 1.0f, { 0.75f }),
                make_color("linear_rgb", { 1.0f, 2.0f, 3.0f, 4.0f }, Infinity, { 0.75f }),
            };

            // Taken by reference, so the array goes on owning the entities.
            for (const auto_release_ptr<ColorEntity>& color : colors)
            {
                const Values values = evaluate(ColorSource(*color));
                EXPECT_EQ(0.0f, values.scalar);
                EXPECT_EQ(Color3f(0.0f), values.rgb);
                EXPECT_EQ(DynamicSpectrum31f(0.0f), values.spectrum);
                // The component one past size() must be 0 as well, like index 3 in RGB mode and
                // index 31 in spectral mode above.
                EXPECT_EQ(0.0f, values.spectrum[DynamicSpectrum31f::size()]);
                EXPECT_EQ(0.75f, values.alpha);
            }
        }
    }

    TEST_CASE(Construction_GivenEmptyAlpha_YieldsAlphaZero)
    {
        auto_release_ptr<ColorEntity> color = make_color("linear_rgb", { 1.0f }, 1.0f, {});
        // Starts at 1 so that the expected 0 can only come from the source.
        Color<float, 1> alpha(1.0f);
        ColorSource(*color).evaluate_uniform(alpha);

        EXPECT_EQ(0.0f, alpha[0]);
    }

    // The overloads that take a point must agree exactly with the uniform ones, since a colour
    // does not vary over a surface. The multiplier of 3 and alpha of 0.25 keep the results away
    // from default values.
    TEST_CASE(Evaluate_AtAnyPoint_EqualsUniformEvaluation)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
        auto_release_ptr<ColorEntity> color = make_color("linear_rgb", { 0.1f, 0.7f, 0.3f }, 3.0f, { 0.25f });
        const ColorSource source(*color);
        const Values expected = evaluate(source);
        const SourceInputs point(Vector2f(0.6f, 0.2f));

        float scalar;
        source.evaluate(unused_texture_cache(), point, scalar);
        EXPECT_EQ(expected.scalar, scalar);

        Color3f rgb;
        Color<float, 1> alpha;
        source.evaluate(unused_texture_cache(), point, rgb, alpha);
        EXPECT_EQ(expected.rgb, rgb);
        EXPECT_EQ(expected.alpha, alpha[0]);

        DynamicSpectrum31f spectrum;
        source.evaluate(unused_texture_cache(), point, spectrum);
        EXPECT_EQ(expected.spectrum, spectrum);

        // A uniform source reports a size of 1 by 1, and its signature is that of its entity.
        EXPECT_TRUE(source.is_uniform());
        EXPECT_EQ(1, source.get_hints().m_width);
        EXPECT_EQ(1, source.get_hints().m_height);
        EXPECT_EQ(color->compute_signature(), source.compute_signature());
    }
}

TEST_SUITE(Renderer_Modeling_Input_Source)
{
    // A source with the base evaluation only.
    class BaseSource
      : public Source
    {
      public:
        // The flag passed to the base says whether the source is uniform; is_uniform() returns it
        // at the end of the test.
        BaseSource()
          : Source(false)
        {
        }

        // The test below reads neither this value nor the hints.
        std::uint64_t compute_signature() const override
        {
            return 0;
        }

        Hints get_hints() const override
        {
            return Hints{ 1, 1 };
        }
    };

    TEST_CASE(BaseUniformEvaluation_YieldsZerosOfTheThreadsSize)
    {
        const BaseSource source;

        for (const DynamicSpectrumMode::Mode spectrum_mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            const ScopedSpectrumMode mode(spectrum_mode);

            DynamicSpectrum31f spectrum;
            // Fills all 32 components with a value other than 0, so that those the call writes can
            // be told from those it leaves alone.
            for (std::size_t i = 0; i < 32; ++i)
                spectrum[i] = 5.0f;
            Color<float, 1> alpha(5.0f);
            source.evaluate_uniform(spectrum, alpha);

            // Components below loop_size() are cleared; a component at or past it must keep its 5.
            // The base evaluation therefore writes no further than the current mode needs.
            for (std::size_t i = 0; i < 32; ++i)
                EXPECT_EQ(i < DynamicSpectrum31f::loop_size() ? 0.0f : 5.0f, spectrum[i]);
            EXPECT_EQ(0.0f, alpha[0]);

            Color3f rgb(5.0f);
            source.evaluate_uniform(rgb, alpha);
            EXPECT_EQ(Color3f(0.0f), rgb);

            float scalar = 5.0f;
            source.evaluate_uniform(scalar);
            EXPECT_EQ(0.0f, scalar);
        }

        // Yielding zeros from the uniform overloads does not make the source uniform.
        EXPECT_FALSE(source.is_uniform());
    }
}
