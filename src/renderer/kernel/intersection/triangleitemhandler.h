#pragma once

#include "renderer/kernel/intersection/triangletree.h"

#include "foundation/math/aabb.h"
#include "foundation/math/intersection/aabbtriangle.h"
#include "foundation/math/slabclipping.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <vector>

namespace renderer
{

//
// How the spatial-split partitioner sees the collected triangles of a triangle tree:
// static ones exactly, from their vertices, moving ones through the box that the
// collection computed for them. It references the collection's arrays, which must
// outlive it and stay unchanged; its operations are read-only.
//

class TriangleItemHandler
{
  public:
    TriangleItemHandler(
        const std::vector<TriangleVertexInfo>&      vertex_infos,
        const std::vector<foundation::Vector3f>&    vertices,
        const std::vector<foundation::AABB3d>&      bboxes)
      : m_vertex_infos(vertex_infos)
      , m_vertices(vertices)
      , m_bboxes(bboxes)
    {
    }

    double get_bbox_grow_eps() const
    {
        return 2.0e-9;
    }

    // The box of the part of the item within slab_min <= x[d] <= slab_max; the invalid
    // box when none.
    foundation::AABB3d clip(
        const std::size_t           item,
        const std::size_t           d,
        const double                slab_min,
        const double                slab_max) const
    {
        if (m_vertex_infos[item].m_motion_segment_count > 0)
            return foundation::clip_aabb_to_slab(m_bboxes[item], d, slab_min, slab_max);

        const std::size_t v = m_vertex_infos[item].m_vertex_index;
        return foundation::clip_triangle_to_slab(
            foundation::Vector3d(m_vertices[v]),
            foundation::Vector3d(m_vertices[v + 1]),
            foundation::Vector3d(m_vertices[v + 2]),
            d, slab_min, slab_max);
    }

    // Whether the item and the box share a point.
    bool intersect(const std::size_t item, const foundation::AABB3d& bbox) const
    {
        if (m_vertex_infos[item].m_motion_segment_count > 0)
            return foundation::AABB3d::overlap(bbox, m_bboxes[item]);

        const std::size_t v = m_vertex_infos[item].m_vertex_index;
        return foundation::intersect(
            bbox,
            foundation::Vector3d(m_vertices[v]),
            foundation::Vector3d(m_vertices[v + 1]),
            foundation::Vector3d(m_vertices[v + 2]));
    }

  private:
    const std::vector<TriangleVertexInfo>&      m_vertex_infos;
    const std::vector<foundation::Vector3f>&    m_vertices;
    const std::vector<foundation::AABB3d>&      m_bboxes;
};

}   // namespace renderer
