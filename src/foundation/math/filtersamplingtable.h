#pragma once

#include "foundation/math/cdf.h"
#include "foundation/math/filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foundation
{

//
// Importance sampling of a one-dimensional pixel filter: maps a uniform number
// in [0, 1) to an offset from the pixel centre in [-radius, radius] distributed
// like the filter's weight.
//
// Entries 0 to 510 are the inverse cumulative distribution of the filter's upper
// half taken at i / 511; entry 511 is the radius.
//

class FilterSamplingTable
{
  public:
    // Tabulate the cumulative distribution of any filter with get_radius() and
    // evaluate(); at least one of the 511 tabulated weights must be positive.
    template <typename Filter>
    explicit FilterSamplingTable(const Filter& filter);

    // Closed forms of the box and triangle filters.
    explicit FilterSamplingTable(const BoxFilter1<float>& filter);
    explicit FilterSamplingTable(const TriangleFilter1<float>& filter);

    // Offset for s in [0, 1): s in [0.5, 1) covers [0, radius) outward from the
    // centre, s in [0, 0.5) covers (-radius, 0] likewise.
    float sample(const float s) const;

  private:
    static constexpr std::size_t Size = 512;

    float m_table[Size];
};


//
// Implementation.
//

template <typename Filter>
FilterSamplingTable::FilterSamplingTable(const Filter& filter)
{
    const std::size_t N = Size - 1;
    const float radius = filter.get_radius();

    CDF<float, float> cdf;
    cdf.reserve(N);

    for (std::size_t i = 0; i < N; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(N);
        const float x = (1.0f - t) * 0.0f + t * radius;
        cdf.insert(x, filter.evaluate(x));
    }

    cdf.prepare();

    for (std::size_t j = 0; j < N; ++j)
    {
        const float u = static_cast<float>(j) / static_cast<float>(N);
        m_table[j] = cdf.sample(u).first;
    }

    m_table[N] = radius;
}

inline float FilterSamplingTable::sample(const float s) const
{
    // Branch-free: the half that s falls in is as unpredictable as s itself.
    const std::uint32_t lower_half = s < 0.5f ? 1 : 0;
    const float d = s - 0.5f * static_cast<float>(1 - lower_half);
    const float t = std::max((d + d) * static_cast<float>(Size - 1), 0.0f);

    // A draw of 1 interpolates up to the radius instead of reading past the table.
    const std::size_t i = std::min(static_cast<std::size_t>(t), Size - 2);
    const float f = t - static_cast<float>(i);

    const float v = f * m_table[i + 1] + (1.0f - f) * m_table[i];

    // Negate for the lower half.
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof(float));
    bits ^= lower_half << 31;

    float result;
    std::memcpy(&result, &bits, sizeof(float));
    return result;
}

}   // namespace foundation
