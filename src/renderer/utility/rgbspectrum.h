/*
 * Stores three components in a plain array and takes its arithmetic from SpectrumOperators, which
 * reaches them through operator[], size() and loop_size().
 */
#pragma once

#include "renderer/utility/spectrumoperators.h"

#include "foundation/utility/tostring.h"

#include <cstddef>
#include <string>

namespace renderer
{

//
// A spectrum of exactly three values: red, green and blue.
//

template <typename T>
class RGBSpectrum
  : public SpectrumOperators<RGBSpectrum<T>, T>
{
  public:
    typedef T ValueType;

    static std::size_t size()       { return 3; }
    // Equal to size() because the array has no padding, so the arithmetic loops stay inside the
    // three values.
    static std::size_t loop_size()  { return 3; }

    // With a built-in T, a plain declaration leaves the values indeterminate, while RGBSpectrum()
    // gives zeros.
    RGBSpectrum() = default;

    explicit RGBSpectrum(const T value)
      : m_values{ value, value, value }
    {
    }

    RGBSpectrum(const T r, const T g, const T b)
      : m_values{ r, g, b }
    {
    }

    T& operator[](const std::size_t i)              { return m_values[i]; }
    const T& operator[](const std::size_t i) const  { return m_values[i]; }

  private:
    T m_values[3];
};

typedef RGBSpectrum<float> RGBSpectrumf;

}   // namespace renderer

namespace foundation {
namespace impl {

template <typename T>
struct ToString<renderer::RGBSpectrum<T>, false>
{
    static std::string to_string(const renderer::RGBSpectrum<T>& s)
    {
        // The three values are contiguous, so the address of the first serves as an array.
        return foundation::to_string(&s[0], 3);
    }
};

}   // namespace impl
}   // namespace foundation
