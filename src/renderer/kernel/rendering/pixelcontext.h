#pragma once

#include "foundation/math/vector.h"

namespace renderer
{

// The pixel being rendered and the position of the sample in normalised device
// coordinates. A plain value.
class PixelContext
{
  public:
    PixelContext(
        const foundation::Vector2i&     pixel_coords,
        const foundation::Vector2d&     sample_position);

    const foundation::Vector2i& get_pixel_coords() const;
    const foundation::Vector2d& get_sample_position() const;

  private:
    foundation::Vector2i    m_pixel_coords;
    foundation::Vector2d    m_sample_position;
};


//
// PixelContext class implementation.
//

inline PixelContext::PixelContext(
    const foundation::Vector2i&         pixel_coords,
    const foundation::Vector2d&         sample_position)
  : m_pixel_coords(pixel_coords)
  , m_sample_position(sample_position)
{
}

inline const foundation::Vector2i& PixelContext::get_pixel_coords() const
{
    return m_pixel_coords;
}

inline const foundation::Vector2d& PixelContext::get_sample_position() const
{
    return m_sample_position;
}

}   // namespace renderer
