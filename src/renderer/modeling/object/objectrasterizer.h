#pragma once

#include "foundation/math/vector.h"

#include <cstddef>

namespace renderer
{

//
// Receives an object as triangles, for a viewer that draws it: begin_object with the
// triangle count, one rasterize call per triangle, then end_object.
//

class ObjectRasterizer
{
  public:
    struct Triangle
    {
        foundation::Vector3d    m_v0, m_v1, m_v2;       // vertex positions
        foundation::Vector3d    m_n0, m_n1, m_n2;       // vertex normals
    };

    virtual ~ObjectRasterizer() = default;

    virtual void begin_object(const std::size_t triangle_count) = 0;

    virtual void end_object() = 0;

    virtual void rasterize(const Triangle& triangle) = 0;
};

}   // namespace renderer
