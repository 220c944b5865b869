#pragma once

#include "foundation/math/bvh/bvh_node.h"
#include "foundation/math/ray.h"

#include <emmintrin.h>

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace foundation {
namespace bvh {

//
// Walks a tree for one ray and hands every leaf the ray may reach to a leaf visitor,
// nearest subtree first, until the visitor asks to stop or nothing is left.
//
// The visitor's bool visit(node, ray, ray_info, distance) is called once per leaf
// reached, never for interior nodes; it writes into distance the ray parameter beyond
// which nothing is of interest any more (its closest hit so far, or the ray's tmax) and
// returns false to end the traversal at once. Nodes already pending are not tested again
// against a limit that shrank after they were pushed.
//
// A child is entered when its slab entry distance, folded from the ray's tmin, is not
// above its exit distance, folded from the far limit, and is below the far limit; a
// slab distance that is NaN (origin on a slab plane, zero direction component) is
// ignored. Of two children entered, the nearer is walked first, the right one on a tie.
//
// Any number of threads may traverse one tree at once: all the state of a traversal,
// including a fixed stack of StackSize pending nodes, lives on the calling thread's
// stack, and nothing is allocated. The builders cap the tree depth so that the stack
// never overflows.
//

namespace bvh_impl
{
    inline void prefetch(const void* address, const std::size_t size)
    {
        const char* p = static_cast<const char*>(address);
        for (std::size_t offset = 0; offset < size; offset += 64)
            _mm_prefetch(p + offset, _MM_HINT_T0);
    }

    // Tests the two children of an interior node from its interleaved bounds.
    template <typename T, std::size_t N>
    class ChildBoxTester
    {
      public:
        template <typename RayType>
        ChildBoxTester(const RayType& ray, const RayInfo<T, N>& ray_info)
          : m_tmin(static_cast<T>(ray.m_tmin))
        {
            for (std::size_t a = 0; a < N; ++a)
            {
                m_org[a] = static_cast<T>(ray.m_org[a]);
                m_rcp_dir[a] = ray_info.m_rcp_dir[a];
                m_near[a] = ray_info.m_sgn_dir[a] ? 0 : 2;
            }
        }

        // Bit 0 of the result is set when the left child is entered, bit 1 for the right
        // one; entry receives their entry distances.
        unsigned int test(const T* bbox_data, const T far_limit, T entry[2]) const
        {
            unsigned int mask = 0;

            for (std::size_t side = 0; side < 2; ++side)
            {
                T tentry = m_tmin;
                T texit = far_limit;

                for (std::size_t a = 0; a < N; ++a)
                {
                    const T* bounds = bbox_data + 4 * a + side;
                    const T tnear = (bounds[m_near[a]] - m_org[a]) * m_rcp_dir[a];
                    const T tfar = (bounds[2 - m_near[a]] - m_org[a]) * m_rcp_dir[a];
                    if (tnear > tentry) tentry = tnear;
                    if (tfar < texit) texit = tfar;
                }

                entry[side] = tentry;

                if (tentry <= texit && tentry < far_limit)
                    mask |= 1u << side;
            }

            return mask;
        }

      private:
        T           m_org[N];
        T           m_rcp_dir[N];
        T           m_tmin;
        std::size_t m_near[N];
    };

    // Both children at once, one per lane.
    template <>
    class ChildBoxTester<double, 3>
    {
      public:
        template <typename RayType>
        ChildBoxTester(const RayType& ray, const RayInfo<double, 3>& ray_info)
          : m_tmin(_mm_set1_pd(ray.m_tmin))
        {
            for (std::size_t a = 0; a < 3; ++a)
            {
                m_org[a] = _mm_set1_pd(ray.m_org[a]);
                m_rcp_dir[a] = _mm_set1_pd(ray_info.m_rcp_dir[a]);
                m_near[a] = ray_info.m_sgn_dir[a] ? 0 : 2;
            }
        }

        unsigned int test(const double* bbox_data, const double far_limit, double entry[2]) const
        {
            const __m128d vfar = _mm_set1_pd(far_limit);

            __m128d tentry = m_tmin;
            __m128d texit = vfar;

            for (std::size_t a = 0; a < 3; ++a)
            {
                const double* bounds = bbox_data + 4 * a;
                const __m128d tnear = _mm_mul_pd(_mm_sub_pd(_mm_load_pd(bounds + m_near[a]), m_org[a]), m_rcp_dir[a]);
                const __m128d tfar = _mm_mul_pd(_mm_sub_pd(_mm_load_pd(bounds + 2 - m_near[a]), m_org[a]), m_rcp_dir[a]);

                // With a NaN operand these return the second one, the running value.
                tentry = _mm_max_pd(tnear, tentry);
                texit = _mm_min_pd(tfar, texit);
            }

            _mm_storeu_pd(entry, tentry);

            return static_cast<unsigned int>(_mm_movemask_pd(
                _mm_and_pd(_mm_cmple_pd(tentry, texit), _mm_cmplt_pd(tentry, vfar))));
        }

      private:
        __m128d     m_org[3];
        __m128d     m_rcp_dir[3];
        __m128d     m_tmin;
        std::size_t m_near[3];
    };
}

template <
    typename Tree,
    typename Visitor,
    typename Ray,
    std::size_t StackSize = 64,
    std::size_t N = 3>
class Intersector
{
  public:
    using NodeType = typename Tree::NodeType;
    using AABBType = typename NodeType::AABBType;
    using ValueType = typename NodeType::ValueType;
    using RayInfoType = RayInfo<ValueType, N>;

    static_assert(NodeType::Dimension == N, "the tree's dimension differs from the intersector's");
    static_assert(StackSize >= MaxTreeDepth, "the stack cannot hold the pending nodes of the deepest trees");

    // Uses the child boxes stored in the nodes.
    static void intersect_no_motion(
        const Tree&         tree,
        const Ray&          ray,
        const RayInfoType&  ray_info,
        Visitor&            visitor)
    {
        traverse<false>(tree, ray, ray_info, 0.0, visitor);
    }

    // Takes the boxes of moving children at ray_time in [0, 1]. Every interior node must
    // have motion box counts of at least 1.
    static void intersect_motion(
        const Tree&         tree,
        const Ray&          ray,
        const RayInfoType&  ray_info,
        const double        ray_time,
        Visitor&            visitor)
    {
        traverse<true>(tree, ray, ray_info, ray_time, visitor);
    }

  private:
    template <bool Motion>
    static void traverse(
        const Tree&         tree,
        const Ray&          ray,
        const RayInfoType&  ray_info,
        const double        ray_time,
        Visitor&            visitor);

    // Writes into bbox_data the node's interleaved bounds with moving children's boxes
    // taken at ray_time.
    static void interpolate_child_bboxes(
        const Tree&         tree,
        const NodeType&     node,
        const double        ray_time,
        ValueType*          bbox_data);

    static AABBType interpolate_bbox(
        const Tree&         tree,
        const std::size_t   first,
        const std::size_t   count,
        const double        ray_time);
};


//
// Intersector class implementation.
//

template <typename Tree, typename Visitor, typename Ray, std::size_t StackSize, std::size_t N>
template <bool Motion>
void Intersector<Tree, Visitor, Ray, StackSize, N>::traverse(
    const Tree&             tree,
    const Ray&              ray,
    const RayInfoType&      ray_info,
    const double            ray_time,
    Visitor&                visitor)
{
    const NodeType* nodes = tree.m_nodes.data();

    // A tree of one leaf (a scene of one instance, say) needs no box set-up.
    if (nodes->is_leaf())
    {
        ValueType distance = static_cast<ValueType>(ray.m_tmax);
        visitor.visit(*nodes, ray, ray_info, distance);
        return;
    }

    const bvh_impl::ChildBoxTester<ValueType, N> tester(ray, ray_info);

    const NodeType* stack[StackSize];
    std::size_t stack_size = 0;

    const NodeType* node = nodes;
    ValueType far_limit = static_cast<ValueType>(ray.m_tmax);

    while (true)
    {
        while (node->is_interior())
        {
            // Both children are fetched while this node's boxes are tested, and the
            // children of the left one, which the builders store right after them.
            const NodeType* left = nodes + node->get_child_node_index();
            bvh_impl::prefetch(left, 4 * sizeof(NodeType));

            alignas(16) ValueType motion_bbox_data[4 * N];
            const ValueType* bbox_data = node->get_bbox_data();

            if (Motion)
            {
                interpolate_child_bboxes(tree, *node, ray_time, motion_bbox_data);
                bbox_data = motion_bbox_data;
            }

            ValueType entry[2];
            const unsigned int mask = tester.test(bbox_data, far_limit, entry);

            if (mask == 3)
            {
                assert(stack_size < StackSize);
                if (entry[0] < entry[1])
                {
                    stack[stack_size++] = left + 1;
                    node = left;
                }
                else
                {
                    stack[stack_size++] = left;
                    node = left + 1;
                }
            }
            else if (mask != 0)
                node = left + (mask >> 1);
            else
            {
                if (stack_size == 0)
                    return;
                node = stack[--stack_size];
            }
        }

        ValueType distance = far_limit;
        if (!visitor.visit(*node, ray, ray_info, distance) || stack_size == 0)
            return;

        if (distance < far_limit)
            far_limit = distance;

        node = stack[--stack_size];
    }
}

template <typename Tree, typename Visitor, typename Ray, std::size_t StackSize, std::size_t N>
void Intersector<Tree, Visitor, Ray, StackSize, N>::interpolate_child_bboxes(
    const Tree&             tree,
    const NodeType&         node,
    const double            ray_time,
    ValueType*              bbox_data)
{
    const ValueType* stored = node.get_bbox_data();
    for (std::size_t i = 0; i < 4 * N; ++i)
        bbox_data[i] = stored[i];

    const std::size_t counts[2] = { node.get_left_bbox_count(), node.get_right_bbox_count() };
    const std::size_t firsts[2] = { node.get_left_bbox_index(), node.get_right_bbox_index() };

    for (std::size_t side = 0; side < 2; ++side)
    {
        assert(counts[side] >= 1);

        if (counts[side] > 1)
        {
            const AABBType bbox = interpolate_bbox(tree, firsts[side], counts[side], ray_time);
            for (std::size_t a = 0; a < N; ++a)
            {
                bbox_data[4 * a + side] = bbox.min[a];
                bbox_data[4 * a + 2 + side] = bbox.max[a];
            }
        }
    }
}

template <typename Tree, typename Visitor, typename Ray, std::size_t StackSize, std::size_t N>
typename Intersector<Tree, Visitor, Ray, StackSize, N>::AABBType
Intersector<Tree, Visitor, Ray, StackSize, N>::interpolate_bbox(
    const Tree&             tree,
    const std::size_t       first,
    const std::size_t       count,
    const double            ray_time)
{
    const double x = static_cast<double>(count - 1) * ray_time;
    const std::size_t k = static_cast<std::size_t>(static_cast<std::int32_t>(x));

    // At time 1 the box is the last one, with nothing after it to blend in.
    if (k >= count - 1)
        return tree.m_motion_bboxes[first + count - 1];

    const ValueType f = static_cast<ValueType>(x - static_cast<double>(k));
    const AABBType& b0 = tree.m_motion_bboxes[first + k];
    const AABBType& b1 = tree.m_motion_bboxes[first + k + 1];

    AABBType bbox;
    for (std::size_t a = 0; a < N; ++a)
    {
        bbox.min[a] = (ValueType(1) - f) * b0.min[a] + f * b1.min[a];
        bbox.max[a] = (ValueType(1) - f) * b0.max[a] + f * b1.max[a];
    }

    return bbox;
}

}   // namespace bvh
}   // namespace foundation
