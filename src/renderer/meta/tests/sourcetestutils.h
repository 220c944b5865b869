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
    explicit ScopedSpectrumMode(const DynamicSpectrumMode::Mode mode);

    ~ScopedSpectrumMode();

  private:
    const DynamicSpectrumMode::Mode m_previous_mode;
};

// For sources that never look at the texture cache.
TextureCache& unused_texture_cache();

// A source that varies over the surface: its value is the u coordinate (the v
// coordinate as alpha). Its uniform evaluation yields 99, which no consumer may use.
class VaryingSource
  : public Source
{
  public:
    VaryingSource();

    std::uint64_t compute_signature() const override;

    Hints get_hints() const override;

    void evaluate(
        TextureCache&           texture_cache,
        const SourceInputs&     source_inputs,
        float&                  scalar) const override;

    void evaluate(
        TextureCache&           texture_cache,
        const SourceInputs&     source_inputs,
        DynamicSpectrum31f&     spectrum) const override;

    void evaluate(
        TextureCache&               texture_cache,
        const SourceInputs&         source_inputs,
        DynamicSpectrum31f&         spectrum,
        foundation::Color<float, 1>& alpha) const override;

    void evaluate_uniform(float& scalar) const override;

    void evaluate_uniform(DynamicSpectrum31f& spectrum) const override;

    void evaluate_uniform(DynamicSpectrum31f& spectrum, foundation::Color<float, 1>& alpha) const override;

    using Source::evaluate;
    using Source::evaluate_uniform;
};

}   // namespace source_test
}   // namespace renderer
