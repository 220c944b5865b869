#pragma once

#include "foundation/math/bsp/bsptree.h"
#include "foundation/math/ray.h"

#include <cstddef>

namespace foundation {
namespace bsp {

//
// Walks a BSP tree along a ray and hands the non-empty leaves it crosses to a visitor,
// near to far:
//
//   LeafVisitor    void visit(const Leaf&, const Ray&, const RayInfo&, T& distance);
//
// The visitor sets distance to the closest hit found so far; the walk ends once that
// distance lies before the end of the current segment. Holds no state between walks.
//

template <
    typename T,
    typename TreeType,
    typename LeafVisitor,
    typename RayType,
    std::size_t StackSize = MaxTreeDepth>
class Intersector
{
  public:
    using ValueType = T;
    using RayInfoType = RayInfo<T, RayType::Dimension>;

    // Trees from the builder are at most MaxTreeDepth deep, which bounds the nodes deferred.
    static_assert(StackSize >= MaxTreeDepth, "the stack must hold the nodes of the deepest walk");

    void intersect(
        const TreeType&     tree,
        const RayType&      ray,
        const RayInfoType&  ray_info,
        LeafVisitor&        visitor) const;

  private:
    struct StackEntry
    {
        std::size_t     m_node_index;
        T               m_tmax;
    };
};


//
// Intersector class implementation.
//

template <typename T, typename TreeType, typename LeafVisitor, typename RayType, std::size_t StackSize>
void Intersector<T, TreeType, LeafVisitor, RayType, StackSize>::intersect(
    const TreeType&         tree,
    const RayType&          ray,
    const RayInfoType&      ray_info,
    LeafVisitor&            visitor) const
{
    StackEntry stack[StackSize];
    std::size_t stack_size = 0;

    std::size_t node_index = 0;
    T tmin = ray.m_tmin;
    T tmax = ray.m_tmax;

    while (true)
    {
        // Down to a leaf, deferring the far children that the segment reaches.
        while (tree.m_nodes[node_index].is_interior())
        {
            const auto& node = tree.m_nodes[node_index];
            const std::size_t dim = node.get_split_dim();
            const T d = (node.get_split_abs() - ray.m_org[dim]) * ray_info.m_rcp_dir[dim];
            const std::size_t sign = ray_info.m_sgn_dir[dim];
            const std::size_t near_index = node.get_child_node_index() + (1 - sign);
            const std::size_t far_index = node.get_child_node_index() + sign;

            // A NaN distance (ray in the split plane) defers the far child and visits
            // the near one first, with a NaN segment end that stops nothing early.
            if (tmin > d)
                node_index = far_index;
            else if (!(tmax <= d))
            {
                stack[stack_size].m_node_index = far_index;
                stack[stack_size].m_tmax = tmax;
                ++stack_size;
                tmax = d;
                node_index = near_index;
            }
            else node_index = near_index;
        }

        const auto& leaf_node = tree.m_nodes[node_index];

        if (leaf_node.get_leaf_size() > 0)
        {
            T distance = ray.m_tmax;
            visitor.visit(*tree.m_leaves[leaf_node.get_leaf_index()], ray, ray_info, distance);

            if (stack_size == 0 || distance < tmax)
                return;
        }
        else if (stack_size == 0)
            return;

        --stack_size;
        node_index = stack[stack_size].m_node_index;
        tmin = tmax;
        tmax = stack[stack_size].m_tmax;
    }
}

}   // namespace bsp
}   // namespace foundation
