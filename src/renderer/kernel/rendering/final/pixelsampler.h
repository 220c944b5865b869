#pragma once

#include "foundation/math/vector.h"

#include <cstddef>
#include <vector>

namespace renderer
{

//
// A stratified pattern of one sample per cell of a square grid of s x s subpixels
// per pixel. The position inside a cell comes from a bit-reversal permutation over a
// period of 2^k cells, k = min(floor(log2(32 s^2)), 16): the x offset from the entry
// of the cell's row, the y offset from the entry of its column. A plain value.
//

class PixelSampler
{
  public:
    void initialize(const std::size_t subpixel_grid_size);

    // The sample of subpixel (x, y), in pixel units.
    foundation::Vector2d sample(const std::size_t x, const std::size_t y) const;

  private:
    std::size_t                 m_subpixel_grid_size;
    double                      m_rcp_subpixel_grid_size;
    double                      m_rcp_period;
    std::size_t                 m_log_period;
    std::size_t                 m_period;
    std::size_t                 m_period_mask;
    std::vector<std::size_t>    m_sigma;
};

}   // namespace renderer
