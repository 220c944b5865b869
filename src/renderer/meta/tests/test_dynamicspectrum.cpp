/*
 * Checks the arithmetic, copying, filling and conversions of a spectrum that holds 3 or 31 active
 * components depending on the current mode. Storage is handled in groups of four floats, so 3
 * components occupy 4 slots and 31 occupy 32, the last slot being padding. Much of the code
 * verifies that this padding stays zero and that slots past the active groups are left alone. The
 * mode is shared state outside the spectrum objects, so each case selects it through a scoped
 * object before it creates a spectrum.
 */
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"

#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_DynamicSpectrum31f)
{
    // Runs a case in one spectrum mode and restores the thread's mode afterwards.
    template <DynamicSpectrum31f::Mode CaseMode>
    struct ModeFixture
    {
        // Kept as an integer and cast back to the enumeration on restore.
        const std::int32_t m_previous_mode;

        ModeFixture()
          : m_previous_mode(DynamicSpectrum31f::s_mode)
        {
            // Mode and size are separate variables and must change together: spectral mode with a
            // size of 3 would make the loops below skip 28 components.
            DynamicSpectrum31f::s_mode = CaseMode;
            DynamicSpectrum31f::s_size = CaseMode == DynamicSpectrum31f::RGB ? 3 : 31;
        }

        ~ModeFixture()
        {
            DynamicSpectrum31f::s_mode = static_cast<DynamicSpectrum31f::Mode>(m_previous_mode);
            // Derives the size from the saved mode, which takes RGB to be the enumerator of value
            // 0.
            DynamicSpectrum31f::s_size = m_previous_mode != 0 ? 31 : 3;
        }
    };

    typedef ModeFixture<DynamicSpectrum31f::RGB> RGBFixture;
    typedef ModeFixture<DynamicSpectrum31f::Spectral> SpectralFixture;

    TEST_CASE_F(Lerp_Spectral, SpectralFixture)
    {
        // Unrelated values for each component, so that a result computed from the wrong slot, or
        // from swapped operands, does not match.
        static const float AValues[31] =
        {
            44.36867f, 40.342136f, 33.453224f, 8.310747f, 6.944054f, 5.648988f, 43.84606f, 6.400748f,
            0.3386778f, 0.07153361f, 2.1286316f, 34.54517f, 21.524343f, 3.9138079f, 21.17648f, 22.233534f,
            30.68473f, 48.32411f, 45.378525f, 22.525126f, 24.827997f, 38.09714f, 30.714907f, 10.851256f,
            12.181778f, 15.759277f, 19.93677f, 39.442444f, 11.624301f, 32.29757f, 18.188015f
        };

        static const float BValues[31] =
        {
            7.1637115f, 4.92346f, 45.253204f, 24.579657f, 10.815334f, 29.01751f, 1.4203235f, 46.630684f,
            11.445024f, 42.460434f, 9.919851f, 48.03346f, 33.34671f, 15.659125f, 29.359241f, 20.324198f,
            10.044933f, 38.52675f, 41.047768f, 30.588934f, 30.00577f, 0.61513305f, 37.019558f, 34.947662f,
            5.0752125f, 31.41748f, 34.710114f, 18.66481f, 45.643818f, 14.4759445f, 40.1987f
        };

        static const float TValues[31] =
        {
            0.048860945f, 0.9669037f, 0.1684644f, 0.5724717f, 0.9479865f, 0.40979227f, 0.25485f, 0.73977333f,
            0.74653053f, 0.19354582f, 0.10629561f, 0.5103611f, 0.8517526f, 0.13732281f, 0.49609858f, 0.5214582f,
            0.68597597f, 0.5667401f, 0.41890997f, 0.7643453f, 0.094487116f, 0.9501901f, 0.491818f, 0.5943939f,
            0.606335f, 0.3105391f, 0.74664056f, 0.98488456f, 0.55827624f, 0.05046513f, 0.95425963f
        };

        DynamicSpectrum31f a, b, t;
        // Fills the 31 active components. The padding slot is not set here and is not compared
        // below.
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
        {
            a[i] = AValues[i];
            b[i] = BValues[i];
            t[i] = TValues[i];
        }

        const DynamicSpectrum31f result = lerp(a, b, t);

        // The reference is the scalar formula, in which t weighs b. For component 0, 0.0489 *
        // 7.1637 + 0.9511 * 44.3687 gives about 42.55.
        for (std::size_t i = 0; i < DynamicSpectrum31f::s_size; ++i)
            EXPECT_FEQ(t[i] * b[i] + (1.0f - t[i]) * a[i], result[i]);
    }

    TEST_CASE_F(MinValue_RGB, RGBFixture)
    {
        for (std::size_t i = 0; i < 3; ++i)
        {
            // Leaves 0 in the padding slot, index 3. A minimum taken over the whole group of four
            // would return that 0 instead of 1.
            DynamicSpectrum31f s(2.0f);
            s[i] = 1.0f;

            EXPECT_EQ(1.0f, min_value(s));
        }
    }

    TEST_CASE_F(MinValue_Spectral, SpectralFixture)
    {
        // 31 is seven groups of four plus three, so indices 28 to 30 exercise the last, partly
        // filled group.
        for (std::size_t i = 0; i < 31; ++i)
        {
            DynamicSpectrum31f s(2.0f);
            s[i] = 1.0f;

            EXPECT_EQ(1.0f, min_value(s));
        }
    }

    TEST_CASE_F(MaxValue_RGB, RGBFixture)
    {
        // Moves the single peak through the three channels; a search that skips one of them
        // returns 1 in that round.
        for (std::size_t i = 0; i < 3; ++i)
        {
            DynamicSpectrum31f s(1.0f);
            s[i] = 2.0f;

            EXPECT_EQ(2.0f, max_value(s));
        }
    }

    TEST_CASE_F(MaxValue_Spectral, SpectralFixture)
    {
        // Does the same over the 31 bands, including the three that share a group with the
        // padding.
        for (std::size_t i = 0; i < 31; ++i)
        {
            DynamicSpectrum31f s(1.0f);
            s[i] = 2.0f;

            EXPECT_EQ(2.0f, max_value(s));
        }
    }

    TEST_CASE_F(Sqrt_Spectral, SpectralFixture)
    {
        static const float Values[31] =
        {
            33.779457f, 34.60171f, 10.859893f, 10.1564865f, 2.1235259f, 17.375961f, 6.2387342f, 22.077745f,
            22.277977f, 36.91201f, 7.2133904f, 10.678355f, 14.935931f, 39.204895f, 14.162106f, 4.522434f,
            30.064877f, 32.40171f, 15.908671f, 0.97510207f, 8.334614f, 41.011696f, 7.06685f, 27.816473f,
            12.975465f, 39.83399f, 5.990743f, 20.176508f, 0.6194323f, 8.978847f, 25.147081f
        };

        DynamicSpectrum31f s;
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            s[i] = Values[i];

        const DynamicSpectrum31f result = sqrt(s);

        // Compared with a tolerance, so the vector version may differ from std::sqrt in the last
        // bits. Component 0 is about 5.812.
        for (std::size_t i = 0; i < DynamicSpectrum31f::s_size; ++i)
            EXPECT_FEQ(std::sqrt(Values[i]), result[i]);
    }
}

TEST_SUITE(Renderer_Utility_DynamicSpectrumModes)
{
    using source_test::ScopedSpectrumMode;

    TEST_CASE(SetMode_SetsSizeAndReturnsPreviousMode)
    {
        // Fixes the starting mode, without which the first value returned by set_mode() would
        // depend on what ran before.
        const ScopedSpectrumMode outer(DynamicSpectrumMode::RGB);

        EXPECT_EQ(DynamicSpectrumMode::RGB, DynamicSpectrum31f::set_mode(DynamicSpectrumMode::Spectral));
        EXPECT_EQ(31, DynamicSpectrum31f::size());
        // The loop size is the size rounded up to a multiple of four: 31 gives 32 and 3 gives 4.
        EXPECT_EQ(32, DynamicSpectrum31f::loop_size());
        EXPECT_EQ(DynamicSpectrumMode::Spectral, DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB));
        EXPECT_EQ(3, DynamicSpectrum31f::size());
        EXPECT_EQ(4, DynamicSpectrum31f::loop_size());
        // 32 floats of 4 bytes. Storage has the same size in both modes; the mode changes just how
        // much of it is used.
        EXPECT_EQ(128, sizeof(DynamicSpectrum31f));
    }

    TEST_CASE(Arithmetic_InRGBMode_KeepsPaddingZeroAndLeavesLaterStorageAlone)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);

        DynamicSpectrum31f a(2.0f);
        // Index 4 is the first slot after the RGB group, so this 7 is a marker that the operations
        // below must not touch.
        a[4] = 7.0f;
        const DynamicSpectrum31f b(0.5f);

        EXPECT_EQ(0.0f, a[3]);

        // Each component goes 2 + 0.5 = 2.5, then 1.25, then 2.5 again, then 1.25. These values
        // are exact in binary, which permits exact comparison.
        a += b;
        a *= b;
        // Both operands have 0 as padding, and 0 / 0 is NaN: division has to treat that slot
        // specially for a[3] to remain 0.
        a = a / b;
        a /= 2.0f;

        // Equality must not look past the active group, since index 4 holds the marker in a and is
        // not given that value on the other side.
        EXPECT_EQ(DynamicSpectrum31f(1.25f), a);
        EXPECT_EQ(0.0f, a[3]);
        EXPECT_EQ(7.0f, a[4]);
        EXPECT_EQ("1.25 1.25 1.25", to_string(a));
    }

    // a *= b * s takes the product b * s first, component by component: the values
    // are chosen so that (a * b) * s underflows to zero where a * (b * s) does not.
    TEST_CASE(MultiplyByProduct_ScalesByTheProductFirstAndKeepsPaddingZero)
    {
        const DynamicSpectrumMode::Mode modes[] = { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral };

        for (const DynamicSpectrumMode::Mode m : modes)
        {
            const ScopedSpectrumMode mode(m);
            const std::size_t n = DynamicSpectrum31f::size();

            DynamicSpectrum31f a, b;
            for (std::size_t i = 0; i < n; ++i)
            {
                // At index 0, a * b would be 1e-60, far below the smallest float, and become 0,
                // while b * s is 1 and the result 1e-30. At index 1, b * s is -3e30 and the result
                // about -6.
                a[i] = 1.0e-30f * static_cast<float>(i + 1);
                b[i] = i % 2 == 0 ? 1.0e-30f : -3.0f;
            }

            multiply_by_product(a, b, 1.0e30f);

            for (std::size_t i = 0; i < n; ++i)
            {
                const float first = 1.0e-30f * static_cast<float>(i + 1);
                // The parentheses reproduce the order of the tested function; exact equality
                // depends on it.
                const float expected = first * ((i % 2 == 0 ? 1.0e-30f : -3.0f) * 1.0e30f);
                EXPECT_EQ(expected, a[i]);
                EXPECT_NEQ(0.0f, a[i]);
            }
            // Index n is the padding slot, 3 or 31, which the loop that fills a and b does not
            // write.
            EXPECT_EQ(0.0f, a[n]);
        }
    }

    // Which components set() and fill() write: the value up to a count, then zero
    // padding for set(), and nothing past the group that holds the active ones.
    TEST_CASE(SetAndFill_WriteTheGroupsOfTheActiveComponentsOnly)
    {
        struct Row
        {
            DynamicSpectrumMode::Mode   m_mode;
            bool                        m_fill;
            // Slots below this index must hold the value.
            std::size_t                 m_value_count;
            // Slots from the value count up to this index must hold 0; those beyond it must keep
            // their earlier content.
            std::size_t                 m_written_count;
        };

        const Row rows[] =
        {
            { DynamicSpectrumMode::RGB,      false,  3,  4 },
            { DynamicSpectrumMode::RGB,      true,   4,  4 },
            { DynamicSpectrumMode::Spectral, false, 31, 32 },
            { DynamicSpectrumMode::Spectral, true,  32, 32 }
        };

        for (const Row& row : rows)
        {
            const ScopedSpectrumMode mode(row.m_mode);

            DynamicSpectrum31f s;
            // Marks the whole storage with -1, which tells an untouched slot from one set to zero.
            for (std::size_t i = 0; i < DynamicSpectrum31f::StoredSamples; ++i)
                s[i] = -1.0f;

            if (row.m_fill)
                s.fill(0.75f);
            else s.set(0.75f);

            for (std::size_t i = 0; i < DynamicSpectrum31f::StoredSamples; ++i)
            {
                // For set() in RGB mode, slots 0 to 2 are 0.75, slot 3 is 0 and the others stay at
                // -1. For fill(), slot 3 is 0.75 as well.
                const float expected =
                    i < row.m_value_count ? 0.75f :
                    i < row.m_written_count ? 0.0f : -1.0f;
                EXPECT_EQ(expected, s[i]);
            }
        }
    }

    // A copy, made or assigned, carries the groups of four that hold the active
    // components; an assigned one leaves the storage past them as it was.
    TEST_CASE(Copy_CarriesTheGroupsOfTheActiveComponents)
    {
        struct Row
        {
            DynamicSpectrumMode::Mode   m_mode;
            bool                        m_assign;
            // Number of slots a copy must carry, padding included: 4 or 32.
            std::size_t                 m_copied_count;
        };

        const Row rows[] =
        {
            { DynamicSpectrumMode::RGB,      false,  4 },
            { DynamicSpectrumMode::RGB,      true,   4 },
            { DynamicSpectrumMode::Spectral, false, 32 },
            { DynamicSpectrumMode::Spectral, true,  32 }
        };

        for (const Row& row : rows)
        {
            const ScopedSpectrumMode mode(row.m_mode);

            DynamicSpectrum31f source;
            DynamicSpectrum31f target;
            for (std::size_t i = 0; i < DynamicSpectrum31f::StoredSamples; ++i)
            {
                // Distinct positive values, so a slot copied from the wrong place, or not copied,
                // is noticed.
                source[i] = static_cast<float>(i + 1);
                target[i] = -1.0f;
            }

            // The other branch runs the copy constructor in place, over the storage of the target,
            // instead of the assignment operator.
            if (row.m_assign)
                target = source;
            else new (&target) DynamicSpectrum31f(source);

            // After construction, the slots past the copied groups have no defined content, so
            // they are compared for assignment alone.
            const std::size_t checked = row.m_assign ? DynamicSpectrum31f::StoredSamples : row.m_copied_count;
            for (std::size_t i = 0; i < checked; ++i)
                EXPECT_EQ(i < row.m_copied_count ? source[i] : -1.0f, target[i]);
        }
    }

    TEST_CASE(IsZero_SeesEveryActiveComponentAndNoNaN)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        DynamicSpectrum31f s(0.0f);
        EXPECT_TRUE(is_zero(s));

        // Index 30 is the last active component. NaN is neither below nor above 0, so a test made
        // of those two comparisons would take it for zero.
        s[30] = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE(is_zero(s));

        // Negative zero equals zero as a float although its bits differ, which rules out a test on
        // the bits.
        s[30] = -0.0f;
        EXPECT_TRUE(is_zero(s));
    }

    TEST_CASE(SetFromSpectrum_CopiesBandsOrConvertsToClampedLinearRGB)
    {
        RegularSpectrum31f spectrum;
        for (std::size_t i = 0; i < 31; ++i)
            spectrum[i] = i < 10 ? 1.0f : 0.0f;

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            DynamicSpectrum31f s;
            // In spectral mode the bands are taken over unchanged, hence the exact comparison, and
            // the slot after them is zeroed.
            s.set(spectrum, g_std_lighting_conditions, DynamicSpectrum31f::Illuminance);
            for (std::size_t i = 0; i < 31; ++i)
                EXPECT_EQ(spectrum[i], s[i]);
            EXPECT_EQ(0.0f, s[31]);
        }

        {
            // A violet spectrum: its linear RGB has negative channels, raised to 0.
            const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            // Computes the reference with the library's own conversion steps, so that the
            // unclamped channels can be compared exactly.
            const Color3f rgb = ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, spectrum));
            DynamicSpectrum31f s;
            s.set(spectrum, g_std_lighting_conditions, DynamicSpectrum31f::Reflectance);
            // Checks the premise of the case: at least one channel is negative and blue is
            // positive. Without a negative channel the clamping would go untested.
            EXPECT_LT(0.0f, min_value(rgb));
            EXPECT_GT(0.0f, rgb[2]);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_EQ(rgb[i] < 0.0f ? 0.0f : rgb[i], s[i]);
            EXPECT_EQ(0.0f, s[3]);
        }
    }

    TEST_CASE(ConstructionFromLinearRGB_CopiesOrMakesNonNegativeReflectance)
    {
        const Color3f rgb(0.9f, 0.05f, 0.1f);

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::RGB);
            // In RGB mode the three channels are stored as given, followed by zero padding.
            const DynamicSpectrum31f s(rgb);
            EXPECT_EQ(0.9f, s[0]);
            EXPECT_EQ(0.05f, s[1]);
            EXPECT_EQ(0.1f, s[2]);
            EXPECT_EQ(0.0f, s[3]);
        }

        {
            const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
            // In spectral mode the color is turned into 31 bands. Exact values are not checked,
            // just properties a reflectance of this color must have.
            const DynamicSpectrum31f s(rgb);
            for (std::size_t i = 0; i < 31; ++i)
                EXPECT_FALSE(s[i] < 0.0f);
            EXPECT_EQ(0.0f, s[31]);
            // The color is mostly red, so the last band, at the long wavelengths, must reflect
            // more than the first.
            EXPECT_LT(s[30], s[0]);
        }
    }
}
