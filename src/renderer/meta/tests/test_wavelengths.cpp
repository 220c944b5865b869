/*
 * Pins down the 31 spectral bands, 400 to 700 nm in steps of 10 nm, that spectra are sampled on.
 * The tests build on one another: first the band tables, then the generator of evenly spaced
 * wavelengths, then the resampling of arbitrary values onto the bands, and last a full conversion
 * of a spectrum to CIE XYZ. Exact comparison is used where the result must be a stored or copied
 * value, a tolerance where rounding enters.
 */
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/color/wavelengths.h"

#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/utility/test.h"

#include <cstddef>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Color_Wavelengths)
{
    TEST_CASE(BandWavelengths_AreTenNanometresApartInBothUnits)
    {
        for (std::size_t i = 0; i < 31; ++i)
        {
            EXPECT_EQ(400.0f + 10.0f * i, g_light_wavelengths_nm[i]);
            // The micrometre table has to be this very float product, because the comparison is
            // exact.
            EXPECT_EQ(g_light_wavelengths_nm[i] * 0.001f, g_light_wavelengths_um[i]);
        }

        // 700 times 0.001f, not the float nearest to 0.7.
        EXPECT_EQ(0.70000005f, g_light_wavelengths_um[30]);
        // One entry follows the 31 bands, and it must be zero.
        EXPECT_EQ(0.0f, g_light_wavelengths_nm[31]);
    }

    TEST_CASE(GenerateWavelengths_SpacesEvenlyFromLowToHigh)
    {
        float three[3];
        generate_wavelengths(400.0f, 700.0f, 3, three);
        EXPECT_EQ(400.0f, three[0]);
        EXPECT_EQ(550.0f, three[1]);
        EXPECT_EQ(700.0f, three[2]);

        // A single wavelength lands in the middle, (400 + 700) / 2 = 550, since there is no
        // spacing to divide the range by.
        float one = 0.0f;
        generate_wavelengths(400.0f, 700.0f, 1, &one);
        EXPECT_EQ(550.0f, one);

        // With a count of 0 nothing may be written, so the marker value has to survive.
        float untouched = -1.0f;
        generate_wavelengths(400.0f, 700.0f, 0, &untouched);
        EXPECT_EQ(-1.0f, untouched);
    }

    TEST_CASE(SpectralValuesToSpectrum_ResamplesOntoTheBands)
    {
        RegularSpectrum31f s;

        const float one_value = 0.25f;
        spectral_values_to_spectrum(380.0f, 780.0f, 1, &one_value, s);
        for (std::size_t i = 0; i < 31; ++i)
            EXPECT_EQ(0.25f, s[i]);

        // Two values: a straight line, exact at the ends.
        const float two_values[2] = { 1.0f, 4.0f };
        spectral_values_to_spectrum(400.0f, 700.0f, 2, two_values, s);
        EXPECT_EQ(1.0f, s[0]);
        EXPECT_EQ(4.0f, s[30]);
        // The rise of 3 over 30 steps is 0.1 per band.
        for (std::size_t i = 0; i < 31; ++i)
            EXPECT_FEQ_EPS(1.0f + 0.1f * i, s[i], 1.0e-5f);

        // Outside the range the end values hold.
        const float narrow[3] = { 2.0f, 5.0f, 3.0f };
        spectral_values_to_spectrum(500.0f, 600.0f, 3, narrow, s);
        // Band i lies at 400 + 10 * i nm, so 500, 550 and 600 nm are bands 10, 15 and 20.
        for (std::size_t i = 0; i <= 10; ++i)
            EXPECT_EQ(2.0f, s[i]);
        EXPECT_EQ(5.0f, s[15]);
        for (std::size_t i = 20; i < 31; ++i)
            EXPECT_EQ(3.0f, s[i]);

        float bands[31];
        // The inputs sit on the bands themselves and jump about (0, 1, 4, 2, 2, 4, 1, then again),
        // so smoothing or a shift by one band would show.
        for (std::size_t i = 0; i < 31; ++i)
            bands[i] = static_cast<float>(i * i % 7);
        spectral_values_to_spectrum(400.0f, 700.0f, 31, bands, s);
        for (std::size_t i = 0; i < 31; ++i)
            EXPECT_EQ(bands[i], s[i]);

        // Values beyond the bands only shape the spline: 300, 550 and 800 nm.
        const float wide[3] = { 10.0f, 0.0f, 10.0f };
        spectral_values_to_spectrum(300.0f, 800.0f, 3, wide, s);
        EXPECT_EQ(0.0f, s[15]);
        // The reference value comes first in these macros: s[0], at 400 nm, must lie strictly
        // between 0 and 10.
        EXPECT_GT(0.0f, s[0]);
        EXPECT_LT(10.0f, s[0]);
        // The inputs mirror each other around 550 nm, and both end bands are 150 nm away from it.
        EXPECT_FEQ(s[0], s[30]);
    }

    TEST_CASE(StdLightingConditions_IntegrateTheIlluminantToUnitLuminance)
    {
        // A perfect white reflector under D65.
        const Color3f xyz = spectrum_to_ciexyz(g_std_lighting_conditions, RegularSpectrum31f(1.0f));

        // Y is normalised to 1; X and Z are then those of the D65 white point.
        EXPECT_FEQ_EPS(1.0f, xyz[1], 1.0e-5f);
        EXPECT_FEQ_EPS(0.9505f, xyz[0], 2.0e-3f);
        EXPECT_FEQ_EPS(1.089f, xyz[2], 5.0e-3f);
    }
}
