#pragma once

#include "renderer/kernel/intersection/assemblytree.h"

#include "foundation/math/ray.h"
#include "foundation/math/transform.h"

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
// The reciprocals that the walk hands over are those of the scene-space ray; when they
// were not computed (a tree of one leaf has no boxes to test), a visitor computes
// those of each instance's ray where a triangle tree needs them.
//
// visit_direct() stands for the whole walk of a tree whose direct item is given (see
// AssemblyTree::get_direct_item()): it goes straight to that item's triangle tree and
// finds what the walk finds, to the bit.
//

// Closest hit, written into the shading point, which holds a copy of the traced ray.
// The walk goes over the traced ray itself: the visitor puts each instance's origin and
// direction into the point's ray and walks that instance's structures with it, its tmax
// being the closest hit so far, so the caller puts the traced ray's origin and direction
// back once the walk ends. A hit of an instance counts only when strictly nearer than
// those of the instances visited before it.
class AssemblyLeafVisitor
{
  public:
    AssemblyLeafVisitor(
        ShadingPoint&                   shading_point,
        const AssemblyTree&             tree,
        std::uint64_t&                  triangle_tree_traversal_count,
        const ShadingPoint*             parent_shading_point,
        const bool                      has_ray_info);

    bool visit(
        const AssemblyTree::NodeType&   node,
        const ShadingRay&               ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance);

    void visit_direct(const AssemblyTree::Item& item, const ShadingRay& ray);

  private:
    ShadingPoint&                       m_shading_point;
    const AssemblyTree&                 m_tree;
    std::uint64_t&                      m_triangle_tree_traversal_count;
    const ShadingPoint*                 m_parent_shading_point;
    const bool                          m_has_ray_info;

    // The item's instance and its transform at the ray's time become the hit's.
    void set_assembly_instance(const AssemblyTree::Item& item, const foundation::Transformd& transform) const;

    // The walks of an item's curves and procedural objects, with the instance's ray that
    // the point holds; out of line, as most items have neither.
    __attribute__((noinline)) void intersect_curves(const CurveTree& tree) const;
    __attribute__((noinline)) void intersect_procedural_objects(
        const AssemblyTree::Item&       item,
        const foundation::Transformd&   transform) const;
};

// Any hit: the walk stops at the first one.
class AssemblyLeafProbeVisitor
{
  public:
    AssemblyLeafProbeVisitor(
        const AssemblyTree&             tree,
        std::uint64_t&                  triangle_tree_traversal_count,
        const ShadingPoint*             parent_shading_point,
        const bool                      has_ray_info);

    bool visit(
        const AssemblyTree::NodeType&   node,
        const ShadingRay&               ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance);

    void visit_direct(const AssemblyTree::Item& item, const ShadingRay& ray);

    bool hit() const;

  private:
    bool                                m_hit;
    const AssemblyTree&                 m_tree;
    std::uint64_t&                      m_triangle_tree_traversal_count;
    const ShadingPoint*                 m_parent_shading_point;
    const bool                          m_has_ray_info;
};


//
// AssemblyLeafVisitor class implementation.
//

inline AssemblyLeafVisitor::AssemblyLeafVisitor(
    ShadingPoint&                   shading_point,
    const AssemblyTree&             tree,
    std::uint64_t&                  triangle_tree_traversal_count,
    const ShadingPoint*             parent_shading_point,
    const bool                      has_ray_info)
  : m_shading_point(shading_point)
  , m_tree(tree)
  , m_triangle_tree_traversal_count(triangle_tree_traversal_count)
  , m_parent_shading_point(parent_shading_point)
  , m_has_ray_info(has_ray_info)
{
}


//
// AssemblyLeafProbeVisitor class implementation.
//

inline AssemblyLeafProbeVisitor::AssemblyLeafProbeVisitor(
    const AssemblyTree&             tree,
    std::uint64_t&                  triangle_tree_traversal_count,
    const ShadingPoint*             parent_shading_point,
    const bool                      has_ray_info)
  : m_hit(false)
  , m_tree(tree)
  , m_triangle_tree_traversal_count(triangle_tree_traversal_count)
  , m_parent_shading_point(parent_shading_point)
  , m_has_ray_info(has_ray_info)
{
}

inline bool AssemblyLeafProbeVisitor::hit() const
{
    return m_hit;
}

}   // namespace renderer
