/*
 * Builds a table of bit-reversed indices in initialize(), which has to run first, and turns its
 * entries into sample offsets in sample(), which changes no state.
 */
#include "renderer/kernel/rendering/final/pixelsampler.h"

#include "foundation/math/scalar.h"

#include <algorithm>
#include <cassert>

namespace renderer
{

namespace
{
    // i with its bit_count low bits in reverse order.
    std::size_t reverse_low_bits(const std::size_t i, const std::size_t bit_count)
    {
        std::size_t result = 0;

        for (std::size_t b = 0; b < bit_count; ++b)
            result |= ((i >> b) & 1) << (bit_count - 1 - b);

        return result;
    }
}

void PixelSampler::initialize(const std::size_t subpixel_grid_size)
{
    assert(subpixel_grid_size > 0);

    m_subpixel_grid_size = subpixel_grid_size;
    m_rcp_subpixel_grid_size = 1.0 / subpixel_grid_size;
    m_log_period = std::min<std::size_t>(foundation::log2_int<std::size_t>(32 * subpixel_grid_size * subpixel_grid_size), 16);
    // For a grid size of 3, 32 * 9 = 288 gives floor(log2) = 8 and a period of 256. A power of two
    // lets sample() wrap with a mask.
    m_period = std::size_t(1) << m_log_period;
    m_period_mask = m_period - 1;
    m_rcp_period = 1.0 / m_period;

    m_sigma.resize(m_period);

    for (std::size_t i = 0; i < m_period; ++i)
        m_sigma[i] = reverse_low_bits(i, m_log_period);
}

foundation::Vector2d PixelSampler::sample(const std::size_t x, const std::size_t y) const
{
    if (m_subpixel_grid_size == 1)
        return foundation::Vector2d(x + 0.5, y + 0.5);

    // For a grid size of 2 the period is 128: cell (1, 0) gets the values 0 and 64 and lands at
    // (0.5, 0.25).
    const std::size_t sx = m_sigma[y & m_period_mask];
    const std::size_t sy = m_sigma[x & m_period_mask];

    return
        foundation::Vector2d(
            (x + sx * m_rcp_period) * m_rcp_subpixel_grid_size,
            (y + sy * m_rcp_period) * m_rcp_subpixel_grid_size);
}

}   // namespace renderer
