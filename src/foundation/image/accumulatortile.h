#pragma once

#include "foundation/image/tile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation
{

//
// A float tile into which samples are accumulated: channel 0 of every pixel counts
// the samples, channels 1 to n sum their values. Samples outside the crop window
// (inclusive, in the tile's pixel coordinates) are ignored.
//

class AccumulatorTile
  : public Tile
{
  public:
    // The crop window is the whole tile; the pixels are left uninitialized.
    AccumulatorTile(
        const std::size_t   width,
        const std::size_t   height,
        const std::size_t   channel_count);

    AccumulatorTile(
        const std::size_t   width,
        const std::size_t   height,
        const std::size_t   channel_count,
        const AABB2u&       crop_window);

    void clear();

    void add(const Vector2u& pi, const float* values);

    // Each channel is added atomically; the pixel as a whole is not.
    void atomic_add(const Vector2u& pi, const float* values);

  private:
    AABB2u m_crop_window;

    bool is_inside(const Vector2u& pi) const
    {
        return
            pi[0] >= m_crop_window.min[0] && pi[0] <= m_crop_window.max[0] &&
            pi[1] >= m_crop_window.min[1] && pi[1] <= m_crop_window.max[1];
    }
};

}   // namespace foundation
