#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include <cstddef>
#include <cstdint>

namespace foundation { template <typename T, std::size_t N> class Color; }
namespace renderer { class SourceInputs; }
namespace renderer { class TextureCache; }

namespace renderer
{

//
// The value behind a bound input: the same everywhere (a uniform source) or looked up
// at the texture coordinates of each evaluation point. Sources are immutable once
// built: any number of rendering threads evaluate one source at once, each with its
// own texture cache, which uniform sources never touch. Spectra are filled in the
// calling thread's spectrum mode.
//
// Unless a kind overrides them, evaluate forwards to evaluate_uniform of the same
// output, and evaluate_uniform yields zeros.
//

class Source
{
  public:
    // The resolution at which a consumer that tabulates the source samples it.
    struct Hints
    {
        std::size_t m_width;
        std::size_t m_height;
    };

    explicit Source(const bool uniform);
    virtual ~Source();

    bool is_uniform() const;

    // Changes whenever the value the source yields changes.
    virtual std::uint64_t compute_signature() const = 0;

    virtual Hints get_hints() const = 0;

    virtual void evaluate(
        TextureCache&                       texture_cache,
        const SourceInputs&                 source_inputs,
        float&                              scalar) const;

    virtual void evaluate(
        TextureCache&                       texture_cache,
        const SourceInputs&                 source_inputs,
        foundation::Color<float, 3>&        linear_rgb) const;

    virtual void evaluate(
        TextureCache&                       texture_cache,
        const SourceInputs&                 source_inputs,
        DynamicSpectrum31f&                 spectrum) const;

    virtual void evaluate(
        TextureCache&                       texture_cache,
        const SourceInputs&                 source_inputs,
        foundation::Color<float, 1>&        alpha) const;

    virtual void evaluate(
        TextureCache&                       texture_cache,
        const SourceInputs&                 source_inputs,
        foundation::Color<float, 3>&        linear_rgb,
        foundation::Color<float, 1>&        alpha) const;

    virtual void evaluate(
        TextureCache&                       texture_cache,
        const SourceInputs&                 source_inputs,
        DynamicSpectrum31f&                 spectrum,
        foundation::Color<float, 1>&        alpha) const;

    virtual void evaluate_uniform(
        float&                              scalar) const;

    virtual void evaluate_uniform(
        foundation::Color<float, 3>&        linear_rgb) const;

    virtual void evaluate_uniform(
        DynamicSpectrum31f&                 spectrum) const;

    virtual void evaluate_uniform(
        foundation::Color<float, 1>&        alpha) const;

    virtual void evaluate_uniform(
        foundation::Color<float, 3>&        linear_rgb,
        foundation::Color<float, 1>&        alpha) const;

    virtual void evaluate_uniform(
        DynamicSpectrum31f&                 spectrum,
        foundation::Color<float, 1>&        alpha) const;

  protected:
    const bool m_uniform;
};


//
// Source class implementation.
//

inline bool Source::is_uniform() const
{
    return m_uniform;
}

}   // namespace renderer
