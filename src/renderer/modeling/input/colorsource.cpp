#include "renderer/modeling/input/colorsource.h"

#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/color/wavelengths.h"

#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/utility/api/apiarray.h"

using namespace foundation;

namespace renderer
{

namespace
{
    Color3f ciexyz_to_clamped_linear_rgb(const Color3f& ciexyz)
    {
        return clamp_low(ciexyz_to_linear_rgb(ciexyz), 0.0f);
    }
}

ColorSource::ColorSource(const ColorEntity& color_entity)
  : Source(true)
  , m_color_entity(color_entity)
{
    const bool valid =
        color_entity.get_color_space() == ColorSpaceSpectral
            ? initialize_from_spectrum()
            : initialize_from_color3();

    if (valid)
    {
        const float multiplier = color_entity.get_multiplier();
        m_scalar *= multiplier;
        m_linear_rgb *= multiplier;
        m_spectrum *= multiplier;
    }
    else
    {
        // Zeros, whatever the multiplier.
        m_scalar = 0.0f;
        m_linear_rgb = Color3f(0.0f);
        m_spectrum.fill(0.0f);
    }

    const FloatArray& alpha = color_entity.get_alpha();
    m_alpha = alpha.empty() ? 0.0f : alpha[0];
}

bool ColorSource::initialize_from_spectrum()
{
    const FloatArray& values = m_color_entity.get_values();
    if (values.empty())
        return false;

    m_scalar = values[0];

    const Vector2f& range = m_color_entity.get_wavelength_range();
    RegularSpectrum31f spectrum;
    spectral_values_to_spectrum(range[0], range[1], values.size(), &values[0], spectrum);

    m_linear_rgb = ciexyz_to_clamped_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, spectrum));
    m_spectrum.set(spectrum, g_std_lighting_conditions, DynamicSpectrum31f::Reflectance);

    return true;
}

bool ColorSource::initialize_from_color3()
{
    const FloatArray& values = m_color_entity.get_values();

    Color3f color;
    if (values.size() == 1)
        color = Color3f(values[0]);
    else if (values.size() == 3)
        color = Color3f(values[0], values[1], values[2]);
    else return false;

    // The scalar is the first value as given, before any colour conversion.
    m_scalar = values[0];

    switch (m_color_entity.get_color_space())
    {
      case ColorSpaceSRGB:
        m_linear_rgb = fast_srgb_to_linear_rgb(color);
        break;

      case ColorSpaceCIEXYZ:
        m_linear_rgb = ciexyz_to_clamped_linear_rgb(color);
        break;

      default:
        m_linear_rgb = color;
        break;
    }

    m_spectrum = DynamicSpectrum31f(m_linear_rgb);

    return true;
}

std::uint64_t ColorSource::compute_signature() const
{
    return m_color_entity.compute_signature();
}

Source::Hints ColorSource::get_hints() const
{
    return Hints{ 1, 1 };
}

void ColorSource::evaluate_uniform(float& scalar) const
{
    scalar = m_scalar;
}

void ColorSource::evaluate_uniform(Color3f& linear_rgb) const
{
    linear_rgb = m_linear_rgb;
}

void ColorSource::evaluate_uniform(DynamicSpectrum31f& spectrum) const
{
    spectrum = m_spectrum;
}

void ColorSource::evaluate_uniform(Color<float, 1>& alpha) const
{
    alpha[0] = m_alpha;
}

void ColorSource::evaluate_uniform(Color3f& linear_rgb, Color<float, 1>& alpha) const
{
    linear_rgb = m_linear_rgb;
    alpha[0] = m_alpha;
}

void ColorSource::evaluate_uniform(DynamicSpectrum31f& spectrum, Color<float, 1>& alpha) const
{
    spectrum = m_spectrum;
    alpha[0] = m_alpha;
}

}   // namespace renderer
