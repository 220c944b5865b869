#pragma once

#include "renderer/kernel/intersection/assemblytree.h"

#include "foundation/math/ray.h"

#include <cstdint>

namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingRay; }

namespace renderer
{

//
// The leaf visitors of the assembly tree. For each assembly instance of a leaf that the
// ray's type sees, they take the ray into the instanced assembly's space at the ray's
// time (a ray leaving a surface of that very instance starts from the surface's offset
// point when its object instance does not bias rays) and intersect the assembly's
// triangle tree or Embree scene, its curve tree and its procedural objects.
//
// Rays are not normalized on the way, so distances found in any space compare directly.
// Visitors live on the stack of one query and only read shared data: the items reach
// their structures through the pointers that the tree's update resolved. They count
// the traversals of triangle trees into the caller's counter.
//

// Closest hit, written into the shading point whose ray is traced.
class AssemblyLeafVisitor
{
  public:
    AssemblyLeafVisitor(
        ShadingPoint&                   shading_point,
        const AssemblyTree&             tree,
        std::uint64_t&                  triangle_tree_traversal_count,
        const ShadingPoint*             parent_shading_point);

    bool visit(
        const AssemblyTree::NodeType&   node,
        const ShadingRay&               ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance);

  private:
    ShadingPoint&                       m_shading_point;
    const AssemblyTree&                 m_tree;
    std::uint64_t&                      m_triangle_tree_traversal_count;
    const ShadingPoint*                 m_parent_shading_point;
};

// Any hit: the walk stops at the first one.
class AssemblyLeafProbeVisitor
{
  public:
    AssemblyLeafProbeVisitor(
        const AssemblyTree&             tree,
        std::uint64_t&                  triangle_tree_traversal_count,
        const ShadingPoint*             parent_shading_point);

    bool visit(
        const AssemblyTree::NodeType&   node,
        const ShadingRay&               ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance);

    bool hit() const;

  private:
    bool                                m_hit;
    const AssemblyTree&                 m_tree;
    std::uint64_t&                      m_triangle_tree_traversal_count;
    const ShadingPoint*                 m_parent_shading_point;
};


//
// AssemblyLeafProbeVisitor class implementation.
//

inline bool AssemblyLeafProbeVisitor::hit() const
{
    return m_hit;
}

}   // namespace renderer
