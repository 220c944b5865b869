#pragma once

#include "foundation/math/bvh/bvh_compactnode.h"
#include "foundation/math/ray.h"

#include <smmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace foundation {
namespace bvh {

//
// Walks the compact form of a tree (CompactNode, root at 0) for one double-precision
// ray, handing every leaf the ray may reach to a leaf visitor, nearest child first.
//
// The visitor's bool visit(leaf, ray, distance) receives the leaf's reference (without
// the Leaf bit) and follows the protocol of Intersector's visitors: it writes into
// distance the ray parameter beyond which nothing is of interest any more and returns
// false to end the traversal. Its prefetch(leaf) is called when a leaf is entered, to
// start fetching the leaf's items before the leaf is visited.
//
// The boxes are tested in single precision, four at a time, and never reject a child
// that the double-precision test of Intersector enters: the ray's origin is rounded
// towards the side that lowers each entry distance and raises each exit distance, and
// both distances are widened by a relative margin far above the rounding of the test.
// A popped child whose entry distance is not below the far limit is skipped. Any
// number of threads may walk one tree; nothing is allocated.
//
// Only rays that the single-precision test bounds are supported: is_supported() says
// whether the caller may use this walk, or must take the double-precision one.
//

template <typename Visitor, std::size_t StackSize = 512>
class CompactIntersector
{
  public:
    static_assert(
        StackSize >= (CompactNode::Width - 1) * MaxTreeDepth + 1,
        "the stack cannot hold the pending children of the deepest trees");

    // Finite, with an origin and direction components well within the float range
    // (zero direction components are fine) and a non-negative tmin.
    static bool is_supported(const Ray<double, 3>& ray)
    {
        if (!(ray.m_tmin >= 0.0 && ray.m_tmin <= MaxMagnitude && ray.m_tmax >= 0.0))
            return false;

        for (std::size_t a = 0; a < 3; ++a)
        {
            const double d = std::fabs(ray.m_dir[a]);
            if (!(std::fabs(ray.m_org[a]) <= MaxMagnitude && d <= MaxMagnitude && (d == 0.0 || d >= 1.0 / MaxMagnitude)))
                return false;
        }

        return true;
    }

    static void intersect(
        const CompactNode*              nodes,
        const Ray<double, 3>&           ray,
        const RayInfo<double, 3>&       ray_info,
        Visitor&                        visitor);

  private:
    static constexpr double MaxMagnitude = 1.0e30;

    struct Pending
    {
        std::uint32_t   m_child;
        float           m_entry;
    };

    class BoxTester
    {
      public:
        BoxTester(const Ray<double, 3>& ray, const RayInfo<double, 3>& ray_info)
          : m_tmin(_mm_set1_ps(round_down_to_float(ray.m_tmin)))
        {
            for (std::size_t a = 0; a < 3; ++a)
            {
                const bool positive = ray_info.m_sgn_dir[a] != 0;
                const float lower = round_down_to_float(ray.m_org[a]);
                const float upper = round_up_to_float(ray.m_org[a]);

                // A higher origin lowers the distances to planes ahead on a positive
                // axis, a lower origin on a negative one.
                m_near[a] = 2 * a + (positive ? 0 : 1);
                m_far[a] = 2 * a + (positive ? 1 : 0);
                m_org_near[a] = _mm_set1_ps(positive ? upper : lower);
                m_org_far[a] = _mm_set1_ps(positive ? lower : upper);
                m_rcp_dir[a] = _mm_set1_ps(static_cast<float>(ray_info.m_rcp_dir[a]));
            }
        }

        // Bit i is set when child i of the half is entered; entry receives the entry
        // distances.
        int test(const CompactNode::Half& half, const __m128 far_limit, __m128& entry) const
        {
            __m128 tentry = m_tmin;
            __m128 texit = far_limit;

            for (std::size_t a = 0; a < 3; ++a)
            {
                const __m128 tnear = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(half.m_bounds[m_near[a]]), m_org_near[a]), m_rcp_dir[a]);
                const __m128 tfar = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(half.m_bounds[m_far[a]]), m_org_far[a]), m_rcp_dir[a]);

                // With a NaN operand these return the second one, the running value.
                tentry = _mm_max_ps(tnear, tentry);
                texit = _mm_min_ps(tfar, texit);
            }

            // Room for the rounding of the subtraction, the product and the reciprocal.
            const __m128 margin = _mm_set1_ps(1.0f / 1048576.0f);
            const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
            tentry = _mm_sub_ps(tentry, _mm_mul_ps(_mm_and_ps(tentry, abs_mask), margin));
            texit = _mm_add_ps(texit, _mm_mul_ps(_mm_and_ps(texit, abs_mask), margin));

            entry = tentry;

            return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(tentry, texit), _mm_cmplt_ps(tentry, far_limit)));
        }

      private:
        __m128      m_org_near[3];
        __m128      m_org_far[3];
        __m128      m_rcp_dir[3];
        __m128      m_tmin;
        std::size_t m_near[3];
        std::size_t m_far[3];
    };
};


//
// CompactIntersector class implementation.
//

template <typename Visitor, std::size_t StackSize>
void CompactIntersector<Visitor, StackSize>::intersect(
    const CompactNode*                  nodes,
    const Ray<double, 3>&               ray,
    const RayInfo<double, 3>&           ray_info,
    Visitor&                            visitor)
{
    const BoxTester tester(ray, ray_info);

    Pending stack[StackSize];
    std::size_t stack_size = 0;
    stack[stack_size++] = Pending{ CompactNode::Wide, -std::numeric_limits<float>::infinity() };

    double far_limit = ray.m_tmax;
    float far_limit_f = round_up_to_float(far_limit);

    while (stack_size > 0)
    {
        const Pending pending = stack[--stack_size];

        if (!(pending.m_entry < far_limit_f))
            continue;

        if (pending.m_child & CompactNode::Leaf)
        {
            double distance = far_limit;
            if (!visitor.visit(pending.m_child & ~CompactNode::Leaf, ray, distance))
                return;

            if (distance < far_limit)
            {
                far_limit = distance;
                far_limit_f = round_up_to_float(far_limit);
            }

            continue;
        }

        const CompactNode& node = nodes[pending.m_child & ~CompactNode::Wide];
        const std::size_t half_count = (pending.m_child & CompactNode::Wide) ? 2 : 1;
        const __m128 vfar = _mm_set1_ps(far_limit_f);

        // The entered children go on the stack farthest first, so that the nearest is
        // popped next.
        const std::size_t base = stack_size;

        for (std::size_t h = 0; h < half_count; ++h)
        {
            const CompactNode::Half& half = node.m_halves[h];

            alignas(16) float entry[CompactNode::HalfWidth];
            __m128 ventry;
            int mask = tester.test(half, vfar, ventry);
            _mm_store_ps(entry, ventry);

            while (mask != 0)
            {
                const std::size_t lane = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned int>(mask)));
                mask &= mask - 1;

                // The fetch of what the child holds starts now, while its siblings are tested.
                const Pending child{ half.m_children[lane], entry[lane] };
                if ((child.m_child & CompactNode::Leaf) == 0)
                {
                    const char* address = reinterpret_cast<const char*>(nodes + (child.m_child & ~CompactNode::Wide));
                    const std::size_t size = (child.m_child & CompactNode::Wide) ? sizeof(CompactNode) : sizeof(CompactNode::Half);
                    for (std::size_t offset = 0; offset < size; offset += 64)
                        _mm_prefetch(address + offset, _MM_HINT_T0);
                }
                else visitor.prefetch(child.m_child & ~CompactNode::Leaf);

                std::size_t i = stack_size++;
                while (i > base && stack[i - 1].m_entry < child.m_entry)
                {
                    stack[i] = stack[i - 1];
                    --i;
                }
                stack[i] = child;
            }
        }
    }
}

}   // namespace bvh
}   // namespace foundation
