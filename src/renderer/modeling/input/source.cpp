/*
 * Supplies the fallback chain that lets a kind of source implement just the outputs it needs. A
 * call with a texture cache drops the cache and the coordinates and goes to the uniform overload
 * of the same output, and a uniform overload that is not overridden writes zeros. The calls are
 * virtual, so an override takes effect at either step.
 */
#include "renderer/modeling/input/source.h"

#include "foundation/image/color.h"

using namespace foundation;

namespace renderer
{

Source::Source(const bool uniform)
  : m_uniform(uniform)
{
}

Source::~Source()
{
}

void Source::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    float&                  scalar) const
{
    evaluate_uniform(scalar);
}

void Source::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    Color3f&                linear_rgb) const
{
    evaluate_uniform(linear_rgb);
}

void Source::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    DynamicSpectrum31f&     spectrum) const
{
    evaluate_uniform(spectrum);
}

void Source::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    Color<float, 1>&        alpha) const
{
    evaluate_uniform(alpha);
}

void Source::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    Color3f&                linear_rgb,
    Color<float, 1>&        alpha) const
{
    evaluate_uniform(linear_rgb, alpha);
}

void Source::evaluate(
    TextureCache&           texture_cache,
    const SourceInputs&     source_inputs,
    DynamicSpectrum31f&     spectrum,
    Color<float, 1>&        alpha) const
{
    evaluate_uniform(spectrum, alpha);
}

// TextureSource overrides none of the uniform overloads, so asking it for a uniform value gives 0;
// test is_uniform() before calling them directly.
void Source::evaluate_uniform(float& scalar) const
{
    scalar = 0.0f;
}

void Source::evaluate_uniform(Color3f& linear_rgb) const
{
    linear_rgb = Color3f(0.0f);
}

void Source::evaluate_uniform(DynamicSpectrum31f& spectrum) const
{
    spectrum.fill(0.0f);
}

void Source::evaluate_uniform(Color<float, 1>& alpha) const
{
    alpha[0] = 0.0f;
}

void Source::evaluate_uniform(Color3f& linear_rgb, Color<float, 1>& alpha) const
{
    // Built from the single-output overloads, so a kind overriding those gets a matching pair; one
    // whose alpha differs next to a colour, as in ScalarSource, must override the pair too.
    evaluate_uniform(linear_rgb);
    evaluate_uniform(alpha);
}

void Source::evaluate_uniform(DynamicSpectrum31f& spectrum, Color<float, 1>& alpha) const
{
    evaluate_uniform(spectrum);
    evaluate_uniform(alpha);
}

}   // namespace renderer
