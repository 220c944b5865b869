#pragma once

#include "foundation/math/vector.h"

namespace renderer
{

//
// The pixel being rendered, in integer frame-image coordinates, and the position of
// the current sample in normalised device coordinates. A plain value handed down to
// sample renderers, shaders and AOV accumulators.
//

class PixelContext
{
  public:
    PixelContext(
        const foundation::Vector2i& pixel_coords,
        const foundation::Vector2d& sample_position)
      : m_pixel_coords(pixel_coords)
      , m_sample_position(sample_position)
    {
    }

    const foundation::Vector2i& get_pixel_coords() const
    {
        return m_pixel_coords;
    }

    const foundation::Vector2d& get_sample_position() const
    {
        return m_sample_position;
    }

  private:
    foundation::Vector2i    m_pixel_coords;
    foundation::Vector2d    m_sample_position;
};

}   // namespace renderer
