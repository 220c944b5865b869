#pragma once

#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"

#include <cstdint>

namespace renderer { class TextureCache; }

namespace renderer {
namespace source_test {

// Sets the calling thread's spectrum mode for the life of the object.
class ScopedSpectrumMode
{
  public:
    explicit ScopedSpectrumMode(const DynamicSpectrumMode::Mode mode)
      : m_previous_mode(DynamicSpectrum31f::set_mode(mode))
    {
    }

    ~ScopedSpectrumMode()
    {
        DynamicSpectrum31f::set_mode(m_previous_mode);
    }

  private:
    const DynamicSpectrumMode::Mode m_previous_mode;
};

// For sources that never look at the texture cache.
inline TextureCache& unused_texture_cache()
{
    static std::uint64_t storage = 0;
    return *reinterpret_cast<TextureCache*>(&storage);
}

// A source that varies over the surface: its value is the u coordinate (the v
// coordinate as alpha). Its uniform evaluation yields 99, which no consumer may use.
class VaryingSource
  : public Source
{
  public:
    VaryingSource()
      : Source(false)
    {
    }

    std::uint64_t compute_signature() const override
    {
        return 0;
    }

    Hints get_hints() const override
    {
        return Hints{ 16, 16 };
    }

    void evaluate(
        TextureCache&           texture_cache,
        const SourceInputs&     source_inputs,
        float&                  scalar) const override
    {
        scalar = source_inputs.m_u;
    }

    void evaluate(
        TextureCache&           texture_cache,
        const SourceInputs&     source_inputs,
        DynamicSpectrum31f&     spectrum) const override
    {
        spectrum.set(source_inputs.m_u);
    }

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        DynamicSpectrum31f&         spectrum,
        foundation::Color<float, 1>& alpha) const override
    {
        spectrum.set(source_inputs.m_u);
        alpha[0] = source_inputs.m_v;
    }

    void evaluate_uniform(float& scalar) const override
    {
        scalar = 99.0f;
    }

    void evaluate_uniform(DynamicSpectrum31f& spectrum) const override
    {
        spectrum.set(99.0f);
    }

    void evaluate_uniform(DynamicSpectrum31f& spectrum, foundation::Color<float, 1>& alpha) const override
    {
        spectrum.set(99.0f);
        alpha[0] = 99.0f;
    }

    using Source::evaluate;
    using Source::evaluate_uniform;
};

}   // namespace source_test
}   // namespace renderer
