#pragma once

#include "renderer/kernel/intersection/assemblytree.h"

#include "foundation/math/ray.h"
#include "foundation/utility/cache/accesscachemap.h"

namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingRay; }

namespace renderer
{

// The per-thread caches of accesses to the child structures, keyed by assembly uid.
typedef foundation::AccessCacheMap<AssemblyTree::TriangleTreeContainer, 128, 2> TriangleTreeAccessCache;
typedef foundation::AccessCacheMap<AssemblyTree::EmbreeSceneContainer, 128, 2> EmbreeSceneAccessCache;


//
// The leaf visitors of the assembly tree. For each assembly instance of a leaf that the
// ray's type sees, they take the ray into the instanced assembly's space at the ray's
// time (a ray leaving a surface of that very instance starts from the surface's offset
// point when its object instance does not bias rays) and intersect the assembly's
// triangle tree or Embree scene and its procedural objects.
//
// Rays are not normalized on the way, so distances found in any space compare directly.
// Visitors live on the stack of one query; they only read shared data, apart from the
// lazy creation of child structures through the thread's caches.
//

// Closest hit, written into the shading point whose ray is traced.
class AssemblyLeafVisitor
{
  public:
    AssemblyLeafVisitor(
        ShadingPoint&                   shading_point,
        const AssemblyTree&             tree,
        TriangleTreeAccessCache&        triangle_tree_cache,
        EmbreeSceneAccessCache&         embree_scene_cache,
        const ShadingPoint*             parent_shading_point);

    bool visit(
        const AssemblyTree::NodeType&   node,
        const ShadingRay&               ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance);

  private:
    ShadingPoint&                       m_shading_point;
    const AssemblyTree&                 m_tree;
    TriangleTreeAccessCache&            m_triangle_tree_cache;
    EmbreeSceneAccessCache&             m_embree_scene_cache;
    const ShadingPoint*                 m_parent_shading_point;
};

// Any hit: the walk stops at the first one.
class AssemblyLeafProbeVisitor
{
  public:
    AssemblyLeafProbeVisitor(
        const AssemblyTree&             tree,
        TriangleTreeAccessCache&        triangle_tree_cache,
        EmbreeSceneAccessCache&         embree_scene_cache,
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
    TriangleTreeAccessCache&            m_triangle_tree_cache;
    EmbreeSceneAccessCache&             m_embree_scene_cache;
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
