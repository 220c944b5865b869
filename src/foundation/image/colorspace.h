#pragma once

#include "foundation/image/color.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/fastmath.h"
#include "foundation/math/spline.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <memory>

namespace foundation
{

//
// Colour spaces, reference spectra and the conversions between linear RGB
// (sRGB / ITU-R BT.709 primaries, D65 white), CIE XYZ and 31-band spectra.
//

enum ColorSpace
{
    ColorSpaceLinearRGB,
    ColorSpaceSRGB,
    ColorSpaceHSV,
    ColorSpaceHLS,
    ColorSpaceCIEXYZ,
    ColorSpaceCIExyY,
    ColorSpaceSpectral
};

// "linear_rgb", "srgb", "hsv", "hls", "ciexyz", "ciexyy", "spectral"; empty otherwise.
const char* color_space_name(const ColorSpace color_space);


//
// Reference spectra at 400, 410, ..., 700 nm, constant-initialized so that other
// load-time code can read them. Colour matching function sets are x, y, z (or r, g, b).
//

extern const RegularSpectrum31f DaylightS0;
extern const RegularSpectrum31f DaylightS1;
extern const RegularSpectrum31f DaylightS2;
extern const RegularSpectrum31f IlluminantCIED65;
extern const RegularSpectrum31f IlluminantCIEA;
extern const RegularSpectrum31f XYZCMFCIE19312Deg[3];
extern const RegularSpectrum31f XYZCMFCIE1931JuddVos2Deg[3];
extern const RegularSpectrum31f XYZCMFCIE196410Deg[3];

extern const float RGBToSpectrumWhiteReflectanceTab[31];
extern const float RGBToSpectrumCyanReflectanceTab[31];
extern const float RGBToSpectrumMagentaReflectanceTab[31];
extern const float RGBToSpectrumYellowReflectanceTab[31];
extern const float RGBToSpectrumRedReflectanceTab[31];
extern const float RGBToSpectrumGreenReflectanceTab[31];
extern const float RGBToSpectrumBlueReflectanceTab[31];
extern const float RGBToSpectrumWhiteIlluminanceTab[31];
extern const float RGBToSpectrumCyanIlluminanceTab[31];
extern const float RGBToSpectrumMagentaIlluminanceTab[31];
extern const float RGBToSpectrumYellowIlluminanceTab[31];
extern const float RGBToSpectrumRedIlluminanceTab[31];
extern const float RGBToSpectrumGreenIlluminanceTab[31];
extern const float RGBToSpectrumBlueIlluminanceTab[31];

// Basis spectra of Smits' RGB-to-spectrum conversion.
extern const RegularSpectrum31f RGBToSpectrumWhiteReflectance;
extern const RegularSpectrum31f RGBToSpectrumCyanReflectance;
extern const RegularSpectrum31f RGBToSpectrumMagentaReflectance;
extern const RegularSpectrum31f RGBToSpectrumYellowReflectance;
extern const RegularSpectrum31f RGBToSpectrumRedReflectance;
extern const RegularSpectrum31f RGBToSpectrumGreenReflectance;
extern const RegularSpectrum31f RGBToSpectrumBlueReflectance;
extern const RegularSpectrum31f RGBToSpectrumWhiteIlluminance;
extern const RegularSpectrum31f RGBToSpectrumCyanIlluminance;
extern const RegularSpectrum31f RGBToSpectrumMagentaIlluminance;
extern const RegularSpectrum31f RGBToSpectrumYellowIlluminance;
extern const RegularSpectrum31f RGBToSpectrumRedIlluminance;
extern const RegularSpectrum31f RGBToSpectrumGreenIlluminance;
extern const RegularSpectrum31f RGBToSpectrumBlueIlluminance;


//
// Per-band weights of X, Y and Z for one illuminant and one set of colour matching
// functions, normalized so that a perfect white reflector has Y = 1. Four floats
// wide with a zero 32nd entry, so that sums run four-wide without a remainder.
//

class LightingConditions
{
  public:
    alignas(16) Color4f m_cmf[32];      // x, y, z, 0

    LightingConditions() = default;

    LightingConditions(
        const RegularSpectrum31f&   illuminant,
        const RegularSpectrum31f    cmf[3]);
};

Color3f spectrum_to_ciexyz(
    const LightingConditions&       lighting_conditions,
    const RegularSpectrum31f&       spectrum);

// The same from the storage of a padded spectrum: 31 bands at a 16-byte aligned
// address and one more readable float, which is not summed.
Color3f spectrum_to_ciexyz(
    const LightingConditions&       lighting_conditions,
    const float                     bands[]);

// Under D65 and the CIE 1931 2-degree observer, rebuilt at every call.
void spectrum_to_ciexyz_standard(const float spectrum[], float ciexyz[3]);


//
// Linear RGB to spectrum (Smits' method) over seven basis spectra.
//

namespace impl
{
    template <typename T, typename Spectrum>
    void linear_rgb_to_spectrum(
        const Color<T, 3>&  linear_rgb,
        const Spectrum&     white,
        const Spectrum&     cyan,
        const Spectrum&     magenta,
        const Spectrum&     yellow,
        const Spectrum&     red,
        const Spectrum&     green,
        const Spectrum&     blue,
        Spectrum&           spectrum)
    {
        const T r = linear_rgb.r;
        const T g = linear_rgb.g;
        const T b = linear_rgb.b;

        // Weights of the smallest component's white and of two further basis spectra.
        T w, k1, k2;
        const Spectrum* s1;
        const Spectrum* s2;

        if (r <= g && r <= b)
        {
            w = r;
            s1 = &cyan;
            if (g <= b) { k1 = g - r; k2 = b - g; s2 = &blue; }
            else        { k1 = b - r; k2 = g - b; s2 = &green; }
        }
        else if (g <= r && g <= b)
        {
            w = g;
            s1 = &magenta;
            if (r <= b) { k1 = r - g; k2 = b - r; s2 = &blue; }
            else        { k1 = b - g; k2 = r - b; s2 = &red; }
        }
        else
        {
            w = b;
            s1 = &yellow;
            if (r <= g) { k1 = r - b; k2 = g - r; s2 = &green; }
            else        { k1 = g - b; k2 = r - g; s2 = &red; }
        }

        for (std::size_t i = 0; i < Spectrum::Samples; ++i)
        {
            spectrum[i] = w * white[i];
            spectrum[i] += k1 * (*s1)[i] + k2 * (*s2)[i];
        }
    }
}

void linear_rgb_reflectance_to_spectrum(const Color3f& linear_rgb, RegularSpectrum31f& spectrum);
void linear_rgb_illuminance_to_spectrum(const Color3f& linear_rgb, RegularSpectrum31f& spectrum);

// CIE XYZ to linear RGB, to spectrum over the reflectance basis, negative bands clamped to 0.
void ciexyz_reflectance_to_spectrum(const Color3f& ciexyz, RegularSpectrum31f& spectrum);


//
// Fixed conversions between linear RGB, CIE XYZ, CIE xyY, HSV and HSL.
//

template <typename T>
inline Color<T, 3> linear_rgb_to_ciexyz(const Color<T, 3>& c)
{
    return Color<T, 3>(
        T(0.412453) * c.r + T(0.357580) * c.g + T(0.180423) * c.b,
        T(0.212671) * c.r + T(0.715160) * c.g + T(0.072169) * c.b,
        T(0.019334) * c.r + T(0.119193) * c.g + T(0.950227) * c.b);
}

template <typename T>
inline Color<T, 3> ciexyz_to_linear_rgb(const Color<T, 3>& c)
{
    return Color<T, 3>(
        T(3.240479) * c.r - T(1.537150) * c.g - T(0.498535) * c.b,
        T(-0.969256) * c.r + T(1.875991) * c.g + T(0.041556) * c.b,
        T(0.055648) * c.r - T(0.204043) * c.g + T(1.057311) * c.b);
}

template <typename T>
inline Color<T, 3> ciexyz_to_ciexyy(const Color<T, 3>& c)
{
    const T sum = c.r + c.g + c.b;
    return Color<T, 3>(c.r / sum, c.g / sum, c.g);
}

template <typename T>
inline Color<T, 3> ciexyy_to_ciexyz(const Color<T, 3>& c)
{
    return Color<T, 3>(c.r * c.b / c.g, c.b, (T(1.0) - c.r - c.g) * c.b / c.g);
}

namespace impl
{
    // Hue in degrees of a colour with the given largest component and spread.
    template <typename T>
    T rgb_hue(const Color<T, 3>& c, const T max, const T delta)
    {
        if (delta == T(0.0))
            return T(0.0);

        T h;
        if (max == c.r)
            h = T(60.0) * ((c.g - c.b) / delta);
        else if (max == c.g)
            h = T(60.0) * ((c.b - c.r) / delta + T(2.0));
        else h = T(60.0) * ((c.r - c.g) / delta + T(4.0));

        return h < T(0.0) ? h + T(360.0) : h;
    }

    // Linear RGB of chroma c, hue h in degrees and offset m.
    template <typename T>
    Color<T, 3> hue_chroma_to_rgb(const T h, const T c, const T m)
    {
        const T hp = h / T(60.0);
        const T x = c * (T(1.0) - std::abs(std::fmod(hp, T(2.0)) - T(1.0)));

        Color<T, 3> rgb;
        switch (static_cast<int>(hp) % 6)
        {
          case 0: rgb = Color<T, 3>(c, x, 0); break;
          case 1: rgb = Color<T, 3>(x, c, 0); break;
          case 2: rgb = Color<T, 3>(0, c, x); break;
          case 3: rgb = Color<T, 3>(0, x, c); break;
          case 4: rgb = Color<T, 3>(x, 0, c); break;
          default: rgb = Color<T, 3>(c, 0, x); break;
        }

        return Color<T, 3>(rgb.r + m, rgb.g + m, rgb.b + m);
    }
}

// Hue in degrees [0, 360), saturation and value in [0, 1].
template <typename T>
inline Color<T, 3> hsv_to_linear_rgb(const Color<T, 3>& hsv)
{
    const T c = hsv[2] * hsv[1];
    return impl::hue_chroma_to_rgb(hsv[0], c, hsv[2] - c);
}

template <typename T>
inline Color<T, 3> linear_rgb_to_hsv(const Color<T, 3>& rgb)
{
    const T max = max_value(rgb);
    const T delta = max - min_value(rgb);
    return Color<T, 3>(
        impl::rgb_hue(rgb, max, delta),
        max == T(0.0) ? T(0.0) : delta / max,
        max);
}

// Hue in degrees [0, 360), saturation and lightness in [0, 1].
template <typename T>
inline Color<T, 3> hsl_to_linear_rgb(const Color<T, 3>& hsl)
{
    const T c = (T(1.0) - std::abs(T(2.0) * hsl[2] - T(1.0))) * hsl[1];
    return impl::hue_chroma_to_rgb(hsl[0], c, hsl[2] - c * T(0.5));
}

template <typename T>
inline Color<T, 3> linear_rgb_to_hsl(const Color<T, 3>& rgb)
{
    const T max = max_value(rgb);
    const T min = min_value(rgb);
    const T delta = max - min;
    const T l = (max + min) * T(0.5);
    return Color<T, 3>(
        impl::rgb_hue(rgb, max, delta),
        delta == T(0.0) ? T(0.0) : delta / (T(1.0) - std::abs(T(2.0) * l - T(1.0))),
        l);
}


//
// Exact sRGB transfer functions (IEC 61966-2-1).
//

template <typename T>
inline T linear_rgb_to_srgb(const T c)
{
    return c <= T(0.0031308)
        ? c * T(12.92)
        : T(1.055) * std::pow(c, T(1.0 / 2.4)) - T(0.055);
}

template <typename T>
inline T srgb_to_linear_rgb(const T c)
{
    return c <= T(0.04045)
        ? c / T(12.92)
        : std::pow((c + T(0.055)) / T(1.055), T(2.4));
}

template <typename T>
inline Color<T, 3> linear_rgb_to_srgb(const Color<T, 3>& c)
{
    return Color<T, 3>(linear_rgb_to_srgb(c.r), linear_rgb_to_srgb(c.g), linear_rgb_to_srgb(c.b));
}

template <typename T>
inline Color<T, 3> srgb_to_linear_rgb(const Color<T, 3>& c)
{
    return Color<T, 3>(srgb_to_linear_rgb(c.r), srgb_to_linear_rgb(c.g), srgb_to_linear_rgb(c.b));
}


//
// Fast sRGB transfer functions, through the fast power function; within about 2.3e-4
// (decoding) and 8e-5 (encoding) of the exact ones over [0, 1].
//

inline Color3f fast_srgb_to_linear_rgb(const Color3f& c)
{
    Color3f result;
    for (std::size_t i = 0; i < 3; ++i)
    {
        const float v = c[i];
        result[i] = v <= 0.04045f
            ? v * 0.07739938f
            : fast_pow((v + 0.055f) * 0.94786733f, 2.4f);
    }
    return result;
}

// The three components go through one four-wide power.
inline Color3f fast_linear_rgb_to_srgb(const Color3f& c)
{
    const __m128 v = _mm_set_ps(1.0f, c.b, c.g, c.r);
    const __m128 p = fast_pow(v, _mm_set1_ps(0.41666666f));
    const __m128 encoded = _mm_sub_ps(_mm_mul_ps(p, _mm_set1_ps(1.055f)), _mm_set1_ps(0.055f));

    float e[4];
    _mm_storeu_ps(e, encoded);

    Color3f result;
    for (std::size_t i = 0; i < 3; ++i)
        result[i] = c[i] <= 0.0031308f ? c[i] * 12.92f : e[i];
    return result;
}

//
// Resampling of a spectrum tabulated at ascending wavelengths onto other wavelengths,
// by cubic Hermite interpolation with the mean of the neighbouring slopes as tangents
// (one-sided slopes at the ends). Outside the input range the end values hold.
// working_storage, when given, holds at least input_count values.
//

template <typename T>
void spectrum_to_spectrum(
    const std::size_t   input_count,
    const T             input_wavelength[],
    const T             input_spectrum[],
    const std::size_t   output_count,
    const T             output_wavelength[],
    T                   output_spectrum[],
    T*                  working_storage = nullptr)
{
    std::unique_ptr<T[]> own_storage;
    T* tangents = working_storage;
    if (tangents == nullptr)
    {
        own_storage.reset(new T[input_count]);
        tangents = own_storage.get();
    }

    const std::size_t n = input_count;
    const T* w = input_wavelength;
    const T* v = input_spectrum;

    if (n < 2)
        tangents[0] = T(0.0);
    else
    {
        tangents[0] = (v[1] - v[0]) / (w[1] - w[0]);

        for (std::size_t i = 1; i < n - 1; ++i)
            tangents[i] = ((v[i + 1] - v[i]) / (w[i + 1] - w[i]) + (v[i] - v[i - 1]) / (w[i] - w[i - 1])) * T(0.5);

        tangents[n - 1] = (v[n - 1] - v[n - 2]) / (w[n - 1] - w[n - 2]);
    }

    cubic_hermite_spline(n, w, v, tangents, output_count, output_wavelength, output_spectrum);
}

}   // namespace foundation
