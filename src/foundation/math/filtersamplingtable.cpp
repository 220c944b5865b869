/*
 * Fills the table from closed-form inverses of the box and triangle distributions, without the
 * generic constructor's numeric CDF; sample() then interpolates between neighbouring entries.
 */
#include "foundation/math/filtersamplingtable.h"

#include <algorithm>

namespace foundation
{

FilterSamplingTable::FilterSamplingTable(const BoxFilter1<float>& filter)
{
    const std::size_t N = Size - 1;
    const float radius = filter.get_radius();

    for (std::size_t i = 0; i < N; ++i)
    {
        const float s = (static_cast<float>(i) / static_cast<float>(N)) * 0.5f + 0.5f;
        // Equals (2s - 1) * radius, so s = 0.75 gives half the radius.
        m_table[i] = s * radius - (1.0f - s) * radius;
    }

    // The loop stops before this entry, which sample() reads as the end of its last interval.
    m_table[N] = radius;
}

FilterSamplingTable::FilterSamplingTable(const TriangleFilter1<float>& filter)
{
    const std::size_t N = Size - 1;
    const float radius = filter.get_radius();

    for (std::size_t i = 0; i < N; ++i)
    {
        // Inverse of the triangle's cumulative distribution over [0, radius).
        const float s = (static_cast<float>(i) / static_cast<float>(N)) * 0.5f + 0.5f;
        const float b = (s - 0.5f) * 2.0f;
        // For b = 0.75 this is 1 - sqrt(0.25), half the radius.
        m_table[i] = std::min(std::max(1.0f - std::sqrt(1.0f - b), 0.0f), 1.0f) * radius;
    }

    m_table[N] = radius;
}

}   // namespace foundation
