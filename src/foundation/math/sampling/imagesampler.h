#pragma once

#include "foundation/image/color.h"
#include "foundation/image/icanvas.h"

#include <cstddef>

namespace foundation
{

//
// The importance of the pixels of a canvas for ImageImportanceSampler: their
// luminance, read as linear RGB.
//

class ImageSampler
{
  public:
    struct Payload {};

    explicit ImageSampler(const ICanvas& canvas)
      : m_canvas(canvas)
    {
    }

    void sample(const std::size_t x, const std::size_t y, Payload& payload, float& importance) const
    {
        Color3f color;
        m_canvas.get_pixel(x, y, color);
        importance = (color[0] * 0.212671f + color[1] * 0.715160f) + color[2] * 0.072169f;
    }

  private:
    const ICanvas& m_canvas;
};

}   // namespace foundation
