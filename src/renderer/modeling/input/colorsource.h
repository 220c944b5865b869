#pragma once

#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"

#include <cstdint>

namespace renderer { class ColorEntity; }

namespace renderer
{

//
// The uniform source of a colour entity. Every conversion (resampling, CIE XYZ,
// sRGB decoding, RGB to spectrum, multiplier) happens once, at construction, in the
// constructing thread's spectrum mode; evaluation copies the results. A colour whose
// value count does not fit its colour space yields zeros. The entity must outlive
// the source.
//

class ColorSource
  : public Source
{
  public:
    explicit ColorSource(const ColorEntity& color_entity);

    std::uint64_t compute_signature() const override;

    Hints get_hints() const override;

    void evaluate_uniform(
        float&                              scalar) const override;

    void evaluate_uniform(
        foundation::Color3f&                linear_rgb) const override;

    void evaluate_uniform(
        DynamicSpectrum31f&                 spectrum) const override;

    void evaluate_uniform(
        foundation::Color<float, 1>&        alpha) const override;

    void evaluate_uniform(
        foundation::Color3f&                linear_rgb,
        foundation::Color<float, 1>&        alpha) const override;

    void evaluate_uniform(
        DynamicSpectrum31f&                 spectrum,
        foundation::Color<float, 1>&        alpha) const override;

  private:
    const ColorEntity&      m_color_entity;
    float                   m_scalar;
    foundation::Color3f     m_linear_rgb;
    DynamicSpectrum31f      m_spectrum;
    float                   m_alpha;

    // False when the value count does not fit the colour space.
    bool initialize_from_spectrum();
    bool initialize_from_color3();
};

}   // namespace renderer
