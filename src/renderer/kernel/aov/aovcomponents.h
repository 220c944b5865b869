#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"

namespace renderer
{

//
// The values of one sample that only AOVs need: the albedo that albedo AOVs record,
// and the NPR shading (linear RGB) and contour (linear RGBA) colours. Lighting engines
// and surface shaders fill it, AOV accumulators read it. A plain value; all zero
// when constructed.
//

class AOVComponents
{
  public:
    DynamicSpectrum31f      m_albedo;
    foundation::Color3f     m_npr_shading;
    foundation::Color4f     m_npr_contour;

    AOVComponents()
      : m_albedo(0.0f)
      , m_npr_shading(0.0f)
      , m_npr_contour(0.0f)
    {
    }
};

}   // namespace renderer
