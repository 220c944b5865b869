/*
 * Provides trees, structural checks, leaf visitors and random scenes for testing bounding volume
 * hierarchies. The checks walk the node array of a built tree and reach the items through the item
 * ordering. The visitors are handed leaves during a traversal and keep the closest hit, which can
 * be compared with the brute-force functions that test each item in turn. Items are either plain
 * boxes or the triangles of a TriangleSoup, which TriangleItemHandler also presents to a
 * partitioner. Visitors and handler hold references, so the trees, boxes, orderings and soups must
 * outlive them.
 */
#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/bvh/bvh_tree.h"
#include "foundation/math/intersection/aabbtriangle.h"
#include "foundation/math/intersection/rayaabb.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/ray.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/slabclipping.h"
#include "foundation/math/vector.h"
#include "foundation/utility/alignedallocator.h"
#include "foundation/utility/alignedvector.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace foundation {
namespace bvh_test {

// Adds nothing to bvh::Tree but the choice of an AlignedVector as node storage.
template <typename AABB>
class TestTree
  : public bvh::Tree<AlignedVector<bvh::Node<AABB>>>
{
};

using TestTree2d = TestTree<AABB2d>;
using TestTree3f = TestTree<AABB3f>;
using TestTree3d = TestTree<AABB3d>;

// A tree whose node array leaves the nodes of resize() unwritten.
template <typename AABB>
class UnwrittenTestTree
  : public bvh::Tree<std::vector<bvh::Node<AABB>, UnwrittenAlignedAllocator<bvh::Node<AABB>>>>
{
};

// Depth of the deepest leaf, the root at depth 0.
template <typename Tree>
std::size_t max_leaf_depth(const Tree& tree, const std::size_t node_index = 0, const std::size_t depth = 0)
{
    // The tree must hold at least one node, since the root is read without a check. A tree that is
    // a single leaf gives 0, and a root with two leaves gives 1.
    const auto& node = tree.m_nodes[node_index];
    if (node.is_leaf())
        return depth;

    // Siblings are adjacent, so one index is enough to find both children.
    const std::size_t child = node.get_child_node_index();
    return std::max(
        max_leaf_depth(tree, child, depth + 1),
        max_leaf_depth(tree, child + 1, depth + 1));
}

// How many times each item is referenced by the leaves, through the item ordering.
template <typename Tree>
std::vector<std::size_t> reference_counts(
    const Tree&                         tree,
    const std::vector<std::size_t>&     ordering,
    const std::size_t                   item_count)
{
    // A count of 0 means a lost item and 1 a single reference; spatial splits can give more, as
    // they may put an item in several leaves.
    std::vector<std::size_t> counts(item_count, 0);

    // Scans the node array rather than following child links, so a leaf that no parent points to
    // is counted as well.
    for (const auto& node : tree.m_nodes)
    {
        if (node.is_leaf())
        {
            // A leaf of item index 4 and item count 2 covers ordering[4] and ordering[5]. The
            // entries of the ordering must be below item_count, as they index counts directly.
            for (std::size_t i = 0; i < node.get_item_count(); ++i)
                ++counts[ordering[node.get_item_index() + i]];
        }
    }

    return counts;
}

// Whether every interior node has its children after it, and their boxes are exactly the
// unions of the boxes of the items below them; bbox receives the node's box.
template <typename Tree, typename ItemAABBVector>
bool child_bboxes_are_item_unions(
    const Tree&                         tree,
    const std::vector<std::size_t>&     ordering,
    const ItemAABBVector&               item_bboxes,
    const std::size_t                   node_index,
    typename Tree::AABBType&            bbox)
{
    using AABBType = typename Tree::AABBType;
    const auto& node = tree.m_nodes[node_index];

    // The invalid box is the neutral start for insert(), and it is what an empty leaf hands back.
    bbox = AABBType::invalid();

    if (node.is_leaf())
    {
        // Item boxes are converted to the tree's box type before the union, so the exact
        // comparison further up is made in the tree's own precision.
        for (std::size_t i = 0; i < node.get_item_count(); ++i)
            bbox.insert(AABBType(item_bboxes[ordering[node.get_item_index() + i]]));
        return true;
    }

    // Checked before descending: since child indices must grow at each level, the recursion ends
    // even on a malformed tree. With 8 nodes, a child index of 7 is refused because its sibling
    // would be node 8.
    const std::size_t child = node.get_child_node_index();
    if (child <= node_index || child + 1 >= tree.m_nodes.size())
        return false;

    AABBType left_bbox, right_bbox;
    if (!child_bboxes_are_item_unions(tree, ordering, item_bboxes, child, left_bbox) ||
        !child_bboxes_are_item_unions(tree, ordering, item_bboxes, child + 1, right_bbox))
        return false;

    bbox = left_bbox;
    bbox.insert(right_bbox);

    // A node stores the boxes of its children, not its own, so the comparison happens in the
    // parent. The root's box is compared with nothing here and is only handed to the caller
    // through bbox. There is no tolerance: a box tighter than the union, such as a clipped one,
    // fails too.
    return node.get_left_bbox() == left_bbox && node.get_right_bbox() == right_bbox;
}

// Records the node indices of the leaves visited, in order; reports the given distance,
// and returns false at the leaf of index stop_at.
template <typename Tree>
struct RecordingVisitor
{
    using NodeType = typename Tree::NodeType;
    using ValueType = typename NodeType::ValueType;

    const Tree&                 m_tree;
    // The default, all bits set, matches no node index, so the traversal is never stopped by this
    // visitor.
    std::size_t                 m_stop_at;
    ValueType                   m_distance;
    std::vector<std::size_t>    m_visited;

    explicit RecordingVisitor(
        const Tree&             tree,
        const std::size_t       stop_at = ~std::size_t(0),
        const ValueType         distance = std::numeric_limits<ValueType>::max())
      : m_tree(tree)
      , m_stop_at(stop_at)
      , m_distance(distance)
    {
    }

    template <typename RayType, typename RayInfoType>
    bool visit(const NodeType& node, const RayType&, const RayInfoType&, ValueType& distance)
    {
        // The index comes from the node's address, so the node must be the element of m_nodes
        // itself and not a copy.
        const std::size_t index = static_cast<std::size_t>(&node - m_tree.m_nodes.data());
        m_visited.push_back(index);
        distance = m_distance;
        // The index is recorded before this test, so the leaf that stops the traversal is the last
        // entry of m_visited.
        return index != m_stop_at;
    }
};

// Closest hit over items that are boxes, or the first one found when probing.
template <typename Tree, typename ItemAABBVector>
struct ClosestBoxVisitor
{
    using NodeType = typename Tree::NodeType;
    using ValueType = typename NodeType::ValueType;
    static constexpr std::size_t N = NodeType::Dimension;

    const ItemAABBVector&               m_bboxes;
    const std::vector<std::size_t>&     m_ordering;
    const bool                          m_probe;
    ValueType                           m_distance;
    // All bits set means no hit yet; visit() relies on this to know whether m_distance can bound
    // the ray.
    std::size_t                         m_item;
    // Counts each leaf handed to visit(), including those where nothing is hit.
    std::size_t                         m_visited_leaf_count;

    ClosestBoxVisitor(
        const ItemAABBVector&           bboxes,
        const std::vector<std::size_t>& ordering,
        const bool                      probe = false)
      : m_bboxes(bboxes)
      , m_ordering(ordering)
      , m_probe(probe)
      , m_distance(std::numeric_limits<ValueType>::max())
      , m_item(~std::size_t(0))
      , m_visited_leaf_count(0)
    {
    }

    bool visit(
        const NodeType&                 node,
        const Ray<ValueType, N>&        ray,
        const RayInfo<ValueType, N>&    ray_info,
        ValueType&                      distance)
    {
        ++m_visited_leaf_count;

        // Works on a copy because the ray is const. A hit from an earlier leaf shortens the copy,
        // so that a farther box in this leaf cannot replace it.
        Ray<ValueType, N> clipped_ray(ray);
        if (m_item != ~std::size_t(0))
            clipped_ray.m_tmax = m_distance;

        for (std::size_t i = 0; i < node.get_item_count(); ++i)
        {
            const std::size_t item = m_ordering[node.get_item_index() + i];
            ValueType t;
            if (intersect(clipped_ray, ray_info, AABB<ValueType, N>(m_bboxes[item]), t))
            {
                // Shortening the ray after each hit leaves the closest one at the end. With m_tmax
                // at 100 and boxes entered at 7, 4 and 9, m_tmax goes to 7, then 4, and the third
                // box is out of reach.
                m_distance = clipped_ray.m_tmax = t;
                m_item = item;
                // Ends the traversal at once, without writing distance; the hit is read from
                // m_distance and m_item.
                if (m_probe)
                    return false;
            }
        }

        // Reports the closest hit so far, or the ray's own m_tmax when there is none.
        distance = clipped_ray.m_tmax;
        return true;
    }
};

// The closest box hit by brute force: its entry distance, or the largest value on a miss.
template <typename T, std::size_t N, typename ItemAABBVector>
T closest_box_hit(const Ray<T, N>& ray, const ItemAABBVector& bboxes)
{
    // Computed once, as the loop changes only m_tmax and never the origin or direction.
    const RayInfo<T, N> ray_info(ray);
    Ray<T, N> clipped_ray(ray);
    // A miss returns this value whatever the ray's m_tmax, which matches the initial m_distance of
    // ClosestBoxVisitor.
    T closest = std::numeric_limits<T>::max();

    for (const auto& bbox : bboxes)
    {
        T t;
        if (intersect(clipped_ray, ray_info, AABB<T, N>(bbox), t))
            closest = clipped_ray.m_tmax = t;
    }

    return closest;
}

// Triangles, three vertices each, and their boxes.
struct TriangleSoup
{
    // Holds three entries for each entry of m_bboxes; add() keeps the two in step.
    std::vector<Vector3d>   m_vertices;
    std::vector<AABB3d>     m_bboxes;

    void add(const Vector3d& v0, const Vector3d& v1, const Vector3d& v2)
    {
        m_vertices.push_back(v0);
        m_vertices.push_back(v1);
        m_vertices.push_back(v2);

        AABB3d bbox = AABB3d::invalid();
        bbox.insert(v0);
        bbox.insert(v1);
        bbox.insert(v2);
        m_bboxes.push_back(bbox);
    }

    const Vector3d& vertex(const std::size_t item, const std::size_t i) const
    {
        // Vertex 1 of item 2 is at 3 * 2 + 1 = 7.
        return m_vertices[3 * item + i];
    }

    // Small triangles scattered in the unit cube.
    static TriangleSoup random(const std::size_t count, const double size, Xoroshiro128plus& rng)
    {
        TriangleSoup soup;

        for (std::size_t i = 0; i < count; ++i)
        {
            const Vector3d center(rand_double1(rng), rand_double1(rng), rand_double1(rng));
            Vector3d v[3];
            for (std::size_t j = 0; j < 3; ++j)
            {
                // Each vertex lies within size of the center along each axis, so a triangle spans
                // at most 2 * size per axis and may stick out of the cube by up to size. With a
                // size of 0.05, the span is at most 0.1.
                v[j] = center + size * Vector3d(
                    rand_double1(rng, -1.0, 1.0),
                    rand_double1(rng, -1.0, 1.0),
                    rand_double1(rng, -1.0, 1.0));
            }
            soup.add(v[0], v[1], v[2]);
        }

        return soup;
    }
};

// The spatial-split partitioner's view of a triangle soup.
struct TriangleItemHandler
{
    const TriangleSoup& m_soup;

    explicit TriangleItemHandler(const TriangleSoup& soup)
      : m_soup(soup)
    {
    }

    // A fixed absolute amount, not scaled to the extent of the soup.
    double get_bbox_grow_eps() const
    {
        return 2.0e-9;
    }

    // Bounds the part of the triangle between slab_min and slab_max along axis d, which can be
    // tighter than cutting the triangle's box at the same planes.
    AABB3d clip(const std::size_t item, const std::size_t d, const double slab_min, const double slab_max) const
    {
        return clip_triangle_to_slab(
            m_soup.vertex(item, 0), m_soup.vertex(item, 1), m_soup.vertex(item, 2),
            d, slab_min, slab_max);
    }

    bool intersect(const std::size_t item, const AABB3d& bbox) const
    {
        // The qualification is needed: this method's own name hides the free function.
        return foundation::intersect(bbox, m_soup.vertex(item, 0), m_soup.vertex(item, 1), m_soup.vertex(item, 2));
    }
};

// Closest triangle hit over the references of the leaves.
template <typename Tree>
struct ClosestTriangleVisitor
{
    using NodeType = typename Tree::NodeType;

    const TriangleSoup&                 m_soup;
    const std::vector<std::size_t>&     m_ordering;
    double                              m_distance;
    std::size_t                         m_item;

    ClosestTriangleVisitor(const TriangleSoup& soup, const std::vector<std::size_t>& ordering)
      : m_soup(soup)
      , m_ordering(ordering)
      , m_distance(std::numeric_limits<double>::max())
      , m_item(~std::size_t(0))
    {
    }

    bool visit(const NodeType& node, const Ray3d& ray, const RayInfo3d&, double& distance)
    {
        Ray3d clipped_ray(ray);
        // An item referenced by several leaves is tested again in each of them, which leaves the
        // closest distance unchanged.
        if (m_item != ~std::size_t(0))
            clipped_ray.m_tmax = m_distance;

        for (std::size_t i = 0; i < node.get_item_count(); ++i)
        {
            const std::size_t item = m_ordering[node.get_item_index() + i];
            // Built from the vertices at each test, so the soup needs no precomputed triangles.
            const TriangleMT<double> triangle(m_soup.vertex(item, 0), m_soup.vertex(item, 1), m_soup.vertex(item, 2));
            double t, u, v;
            if (triangle.intersect(clipped_ray, t, u, v))
            {
                m_distance = clipped_ray.m_tmax = t;
                m_item = item;
            }
        }

        distance = clipped_ray.m_tmax;
        return true;
    }
};

// The closest triangle hit by brute force, or the largest double on a miss.
inline double closest_triangle_hit(const Ray3d& ray, const TriangleSoup& soup)
{
    Ray3d clipped_ray(ray);
    double closest = std::numeric_limits<double>::max();

    // The box count serves as the triangle count, as m_vertices is three times as long.
    for (std::size_t item = 0; item < soup.m_bboxes.size(); ++item)
    {
        const TriangleMT<double> triangle(soup.vertex(item, 0), soup.vertex(item, 1), soup.vertex(item, 2));
        double t, u, v;
        if (triangle.intersect(clipped_ray, t, u, v))
            closest = clipped_ray.m_tmax = t;
    }

    return closest;
}

// A ray from a random point around the unit cube toward a random point inside it.
inline Ray3d random_ray(Xoroshiro128plus& rng)
{
    // The origin is drawn from a cube three units wide centered on the unit cube, so some rays
    // start inside the scene.
    const Vector3d from(rand_double1(rng, -1.0, 2.0), rand_double1(rng, -1.0, 2.0), rand_double1(rng, -1.0, 2.0));
    const Vector3d to(rand_double1(rng), rand_double1(rng), rand_double1(rng));
    // The direction is not normalized: distance 1 is the target point, and hit distances are in
    // multiples of the length of to - from. The ray goes on past the target.
    return Ray3d(from, to - from, 0.0, std::numeric_limits<double>::max());
}

}   // namespace bvh_test
}   // namespace foundation
