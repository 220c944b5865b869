/*
 * Times colour conversions: linear RGB to sRGB in an exact and a fast form, a spectrum to CIE XYZ,
 * and linear RGB to a spectrum. Each fixture prepares its input in the constructor and keeps the
 * output as a member, so a benchmark body holds only the conversion and the storing of its result.
 */
#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>

using namespace foundation;

BENCHMARK_SUITE(Foundation_Image_ColorSpace)
{
    // Shared by the exact and the fast conversion, so both are timed on the same colour.
    struct LinearRGBTosRGBFixture
    {
        Color3f     m_input;
        Color3f     m_output;

        LinearRGBTosRGBFixture()
          : m_input(0.5f, 0.7f, 0.2f)
        {
        }
    };

    struct SpectrumToCIEXYZFixture
    {
        // Set up once from the illuminant and the colour matching functions, so that this work
        // stays out of the measured time.
        LightingConditions  m_lighting_conditions;
        RegularSpectrum31f  m_input;
        Color3f             m_output;

        SpectrumToCIEXYZFixture()
          : m_lighting_conditions(IlluminantCIED65, XYZCMFCIE19312Deg)
        {
            // The fixed seed gives the same spectrum in every run, which keeps timings comparable.
            SimdMersenneTwister rng(5489);

            // 2^-32 is the single-precision number nearest to 1 / (2^32 - 1).
            for (std::size_t i = 0; i < RegularSpectrum31f::Samples; ++i)
                m_input[i] = static_cast<float>(rng.rand_uint32()) * (1.0f / 4294967296.0f);
        }
    };

    struct LinearRGBToSpectrumFixture
    {
        Color3f             m_input;
        RegularSpectrum31f  m_output;

        LinearRGBToSpectrumFixture()
          : m_input(0.5f, 0.7f, 0.2f)
        {
        }
    };

    BENCHMARK_CASE_F(LinearRGBTosRGBConversion, LinearRGBTosRGBFixture)
    {
        m_output = linear_rgb_to_srgb(m_input);
    }

    BENCHMARK_CASE_F(FastLinearRGBTosRGBConversion, LinearRGBTosRGBFixture)
    {
        m_output = fast_linear_rgb_to_srgb(m_input);
    }

    BENCHMARK_CASE_F(SpectrumToCIEXYZ, SpectrumToCIEXYZFixture)
    {
        m_output = spectrum_to_ciexyz(m_lighting_conditions, m_input);
    }

    BENCHMARK_CASE_F(LinearRGBIlluminanceToSpectrum, LinearRGBToSpectrumFixture)
    {
        impl::linear_rgb_to_spectrum(
            m_input,
            RGBToSpectrumWhiteReflectance,
            RGBToSpectrumCyanReflectance,
            RGBToSpectrumMagentaReflectance,
            RGBToSpectrumYellowReflectance,
            RGBToSpectrumRedReflectance,
            RGBToSpectrumGreenReflectance,
            RGBToSpectrumBlueReflectance,
            m_output);

        // Part of the measured work: a negative sample becomes 0, and the others stay as they are.
        clamp_low_in_place(m_output, 0.0f);
    }
}
