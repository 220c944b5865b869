#pragma once

#include "renderer/modeling/input/source.h"
#include "renderer/utility/dynamicspectrum.h"

#include <cstddef>
#include <cstdint>

namespace foundation { template <typename T, std::size_t N> class Color; }

namespace renderer
{

//
// The uniform source of an input whose value is a literal number: the number as a
// scalar, in every colour channel and in every stored spectrum component; with alpha,
// an alpha of 1. The input binder creates one per numeric input value.
//

class ScalarSource
  : public Source
{
  public:
    explicit ScalarSource(const float scalar);

    // Of the bit pattern of the number: 0 and -0 differ.
    std::uint64_t compute_signature() const override;

    Hints get_hints() const override;

    void evaluate_uniform(
        float&                              scalar) const override;

    void evaluate_uniform(
        foundation::Color<float, 3>&        linear_rgb) const override;

    void evaluate_uniform(
        DynamicSpectrum31f&                 spectrum) const override;

    void evaluate_uniform(
        foundation::Color<float, 1>&        alpha) const override;

    void evaluate_uniform(
        foundation::Color<float, 3>&        linear_rgb,
        foundation::Color<float, 1>&        alpha) const override;

    void evaluate_uniform(
        DynamicSpectrum31f&                 spectrum,
        foundation::Color<float, 1>&        alpha) const override;

  private:
    const float m_scalar;
};

}   // namespace renderer
