/*
 * Gives tests control over the spectrum mode and a source whose value follows the surface
 * coordinates, so that a test can tell from the result which evaluation path was taken.
 */
#include "renderer/meta/tests/sourcetestutils.h"

namespace renderer {
namespace source_test {

// set_mode() returns the mode it replaces, which the destructor puts back; nested objects
// therefore unwind correctly in reverse order.
ScopedSpectrumMode::ScopedSpectrumMode(const DynamicSpectrumMode::Mode mode)
  : m_previous_mode(DynamicSpectrum31f::set_mode(mode))
{
}

ScopedSpectrumMode::~ScopedSpectrumMode()
{
    DynamicSpectrum31f::set_mode(m_previous_mode);
}

TextureCache& unused_texture_cache()
{
    static std::uint64_t storage = 0;
    return *reinterpret_cast<TextureCache*>(&storage);
}

VaryingSource::VaryingSource()
  : Source(false)
{
}

// Every instance has the same signature, so signatures cannot tell two of these sources apart.
std::uint64_t VaryingSource::compute_signature() const
{
    return 0;
}

Source::Hints VaryingSource::get_hints() const
{
    return Hints{ 16, 16 };
}

void VaryingSource::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    float&                  scalar) const
{
    scalar = source_inputs.m_u;
}

void VaryingSource::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    DynamicSpectrum31f&     spectrum) const
{
    spectrum.set(source_inputs.m_u);
}

void VaryingSource::evaluate(
    TextureCache&               texture_cache,
    const SourceInputs&         source_inputs,
    DynamicSpectrum31f&         spectrum,
    foundation::Color<float, 1>& alpha) const
{
    spectrum.set(source_inputs.m_u);
    // Alpha follows v while the color follows u, so swapped outputs show: (0.25, 0.75) gives a
    // spectrum of 0.25 and an alpha of 0.75.
    alpha[0] = source_inputs.m_v;
}

void VaryingSource::evaluate_uniform(float& scalar) const
{
    // Far outside the usual [0, 1] range of u, so a wrongly uniform evaluation stands out in a
    // result.
    scalar = 99.0f;
}

void VaryingSource::evaluate_uniform(DynamicSpectrum31f& spectrum) const
{
    spectrum.set(99.0f);
}

void VaryingSource::evaluate_uniform(DynamicSpectrum31f& spectrum, foundation::Color<float, 1>& alpha) const
{
    spectrum.set(99.0f);
    alpha[0] = 99.0f;
}

}   // namespace source_test
}   // namespace renderer
