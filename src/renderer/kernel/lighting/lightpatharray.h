#pragma once

#include "foundation/utility/api/apiarray.h"

#include <cstddef>
#include <cstdint>

namespace renderer { class Entity; }

namespace renderer
{

// One recorded light path: its pixel, its sample position, and the range of its
// vertices, which run from the emitter to the camera.
class LightPath
{
  public:
    std::uint64_t   m_pixel_coords[2];
    float           m_sample_position[2];
    std::uint64_t   m_vertex_begin_index;
    std::uint64_t   m_vertex_end_index;
};

// A vertex of a recorded light path, with the radiance that arrives at it from the
// emitter side (at the first vertex, the emitted radiance).
class LightPathVertex
{
  public:
    const Entity*   m_entity;
    float           m_position[3];
    float           m_radiance[3];
};

// A value array of light paths.
class LightPathArray
  : public foundation::APIArray<LightPath>
{
  public:
    using foundation::APIArray<LightPath>::APIArray;
};

// Same fields, the floats compared by value.
bool operator==(const LightPath& lhs, const LightPath& rhs);

}   // namespace renderer
