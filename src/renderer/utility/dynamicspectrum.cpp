/*
 * Defines the calling thread's spectrum mode and the conversions into a dynamic spectrum from
 * linear RGB and from fixed spectral bands. Each conversion branches on that mode, writes the
 * active components and then a zero just past them.
 */
#include "renderer/utility/dynamicspectrum.h"

#include "renderer/modeling/color/colorspace.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"

using namespace foundation;

namespace renderer
{

// The two initial values belong together: 3 is the size that set_mode() stores for RGB.
__thread DynamicSpectrumMode::Mode DynamicSpectrumMode::s_mode = DynamicSpectrumMode::RGB;
__thread std::size_t DynamicSpectrumMode::s_size = 3;

template <typename T, std::size_t N>
DynamicSpectrum<T, N>::DynamicSpectrum(const Color<T, 3>& linear_rgb)
{
    if (s_mode == RGB)
    {
        m_samples[0] = linear_rgb.r;
        m_samples[1] = linear_rgb.g;
        m_samples[2] = linear_rgb.b;
        m_samples[3] = T(0.0);
        return;
    }

    RegularSpectrum<T, N> spectrum;
    linear_rgb_to_spectrum(linear_rgb, spectrum);
    clamp_low_in_place(spectrum, T(0.0));

    for (std::size_t i = 0; i < N; ++i)
        m_samples[i] = spectrum[i];
    // With N = 31 this is index 31, the last component of the eighth and last group of four.
    m_samples[N] = T(0.0);
}

template <typename T, std::size_t N>
void DynamicSpectrum<T, N>::set(
    const RegularSpectrum<T, N>&    spectrum,
    const LightingConditions&       lighting_conditions,
    const Intent                    intent)
{
    if (s_mode == Spectral)
    {
        for (std::size_t i = 0; i < N; ++i)
            m_samples[i] = spectrum[i];
        m_samples[N] = T(0.0);
        return;
    }

    const Color<T, 3> linear_rgb =
        ciexyz_to_linear_rgb(spectrum_to_ciexyz(lighting_conditions, spectrum));

    // A spectrum outside the RGB gamut gives negative channels: (-0.1, 0.8, 0.3) is stored as (0,
    // 0.8, 0.3).
    for (std::size_t i = 0; i < 3; ++i)
        m_samples[i] = linear_rgb[i] < T(0.0) ? T(0.0) : linear_rgb[i];
    m_samples[3] = T(0.0);
}

template class DynamicSpectrum<float, 31>;

}   // namespace renderer
