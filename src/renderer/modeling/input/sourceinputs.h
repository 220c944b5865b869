#pragma once

#include "foundation/math/vector.h"

namespace renderer
{

// The point at which a source is evaluated: its texture coordinates.
class SourceInputs
{
  public:
    float m_u;
    float m_v;

    explicit SourceInputs(const foundation::Vector2f& uv)
      : m_u(uv[0])
      , m_v(uv[1])
    {
    }
};

}   // namespace renderer
