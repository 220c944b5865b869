/*
 * Builds the band tables and moves evenly spaced spectral samples onto the bands. Resampling first
 * works out the wavelength of each sample with generate_wavelengths(), then passes both grids to
 * the foundation's spectrum_to_spectrum(). The nanometre table is the target grid; the micrometre
 * one plays no part in the resampling.
 */
#include "renderer/modeling/color/wavelengths.h"

#include "foundation/image/colorspace.h"

#include <cassert>
#include <memory>

using namespace foundation;

namespace renderer
{

namespace
{
    struct BandWavelengths
    {
        float m_values[31];
    };

    constexpr BandWavelengths make_band_wavelengths(const float scale)
    {
        BandWavelengths result{};
        for (int i = 0; i < 31; ++i)
            result.m_values[i] = static_cast<float>(400 + 10 * i) * scale;
        return result;
    }

    // Constant-initialised, so that other load-time code may read them.
    constexpr BandWavelengths BandWavelengthsNm = make_band_wavelengths(1.0f);
    constexpr BandWavelengths BandWavelengthsUm = make_band_wavelengths(0.001f);
}

const RegularSpectrum31f g_light_wavelengths_nm(BandWavelengthsNm.m_values);
const RegularSpectrum31f g_light_wavelengths_um(BandWavelengthsUm.m_values);

void generate_wavelengths(
    const float         low,
    const float         high,
    const std::size_t   count,
    float*              output)
{
    if (count == 0)
        return;

    // Handled apart because the loop below divides by count - 1.
    if (count == 1)
    {
        output[0] = (low + high) * 0.5f;
        return;
    }

    for (std::size_t i = 0; i < count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        // Weighting both ends makes the last sample exactly high, as t is 1 there. Four samples
        // from 400 to 700 fall at about 400, 500, 600 and 700.
        output[i] = t * high + (1.0f - t) * low;
    }
}

void spectral_values_to_spectrum(
    const float         low,
    const float         high,
    const std::size_t   count,
    const float*        values,
    RegularSpectrum31f& spectrum)
{
    // Builds with NDEBUG drop this test, so callers must ensure it themselves.
    assert(count >= 1);

    std::unique_ptr<float[]> wavelengths(new float[count]);
    generate_wavelengths(low, high, count, wavelengths.get());

    spectrum_to_spectrum(
        count,
        wavelengths.get(),
        values,
        31,
        &g_light_wavelengths_nm[0],
        &spectrum[0]);
}

}   // namespace renderer
