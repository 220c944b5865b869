#pragma once

#include "foundation/math/bvh/bvh_compactnode.h"
#include "foundation/math/ray.h"
#include "foundation/utility/casts.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace foundation {
namespace bvh {

// Whether a visitor declares static constexpr bool AnyHit = true; false when it declares
// nothing.
template <typename Visitor, typename = void>
struct IsAnyHitVisitor
  : std::false_type
{
};

template <typename Visitor>
struct IsAnyHitVisitor<Visitor, std::void_t<decltype(Visitor::AnyHit)>>
  : std::integral_constant<bool, Visitor::AnyHit>
{
};

// What the walk of CompactIntersector::intersect_avx2() hands a visitor's leaf visits,
// when the visitor has visit(leaf, ray, distance, Avx2): the visit may then use AVX2.
struct Avx2 {};

template <typename Visitor, typename = void>
struct HasAvx2Visit
  : std::false_type
{
};

template <typename Visitor>
struct HasAvx2Visit<
    Visitor,
    std::void_t<decltype(std::declval<Visitor&>().visit(
        std::uint32_t(), std::declval<const Ray<double, 3>&>(), std::declval<double&>(), Avx2()))>>
  : std::true_type
{
};

//
// Walks the compact form of a tree (CompactNode, root at 0) for one double-precision
// ray, handing every leaf the ray may reach to a leaf visitor, nearest child first.
//
// The visitor's bool visit(leaf, ray, distance) receives the leaf's reference (without
// the Leaf bit) and follows the protocol of Intersector's visitors: it writes into
// distance the ray parameter beyond which nothing is of interest any more and returns
// false to end the traversal. Its prefetch(leaf) is called when a leaf is entered with
// siblings, to start fetching the leaf's items before the leaf is visited; the walk
// prefetches entered nodes with siblings itself.
//
// The boxes are tested in single precision, four at a time, and never reject a child
// that the double-precision test of Intersector enters: the ray's origin is rounded
// towards the side that lowers each entry distance and raises each exit distance, and
// the reciprocals of the direction, which the walk computes itself, are scaled by a
// relative margin far above the rounding of the test, down for entry distances and up
// for exit ones. A node of which
// one child is entered goes on to that child directly; otherwise the entered children
// go on the stack, nearest on top. A popped child whose entry distance is not below
// the far limit is skipped. Any number of threads may walk one tree; nothing is
// allocated.
//
// Only rays that the single-precision test bounds are supported: is_supported() says
// whether the caller may use this walk, or must take the double-precision one.
//
// intersect_avx2() is the same walk with the eight children of a node tested at once in
// AVX2, by the same single-precision operations in the same order (without fused
// multiply-adds), so that it enters the same children with the same entry distances and
// reaches the same leaves in the same order; only processors that have AVX2 may call it.
//
// A visitor whose static constexpr bool AnyHit is true asks only whether the ray hits
// anything: it never lowers the far limit, so of the entered children of a node the
// walk goes on to the last one and leaves the others on the stack in lane order, none
// of them skipped when popped. The leaves reached are the same, in another order.
//

template <typename Visitor, std::size_t StackSize = 512>
class CompactIntersector
{
  public:
    static constexpr bool AnyHit = IsAnyHitVisitor<Visitor>::value;

    static_assert(
        StackSize >= (CompactNode::Width - 1) * MaxTreeDepth + 1,
        "the stack cannot hold the pending children of the deepest trees");

    // Finite, with an origin and direction components well within the float range
    // (zero direction components are fine) and a non-negative tmin.
    static bool is_supported(const Ray<double, 3>& ray)
    {
        typedef Ray<double, 3> RayType;
        static_assert(
            offsetof(RayType, m_dir) == offsetof(RayType, m_org) + 3 * sizeof(double) &&
            offsetof(RayType, m_tmin) == offsetof(RayType, m_dir) + 3 * sizeof(double) &&
            offsetof(RayType, m_tmax) == offsetof(RayType, m_tmin) + sizeof(double),
            "the origin, direction and limits of a ray are not side by side");

        // The bits of the magnitudes of the origin and direction, three registers of two,
        // as integers that grow with the magnitude, a NaN above infinity.
        const double* values = &ray.m_org[0];
        const __m128i magnitude = _mm_set1_epi64x(0x7FFFFFFFFFFFFFFF);
        const __m128i org_xy = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values)), magnitude);
        const __m128i org_z_dir_x = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 2)), magnitude);
        const __m128i dir_yz = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + 4)), magnitude);

        const __m128i max_bits = _mm_set1_epi64x(binary_cast<std::int64_t>(MaxMagnitude));
        const __m128i too_large =
            _mm_or_si128(
                _mm_or_si128(_mm_cmpgt_epi64(org_xy, max_bits), _mm_cmpgt_epi64(org_z_dir_x, max_bits)),
                _mm_cmpgt_epi64(dir_yz, max_bits));

        // A direction component of magnitude bits b in [1, min) is too small: b + 2^63 - 1
        // then lies below the lowest integer plus min - 1, and 0 or b >= min do not.
        const std::int64_t min_bits = binary_cast<std::int64_t>(1.0 / MaxMagnitude);
        const __m128i bias = _mm_set1_epi64x(std::numeric_limits<std::int64_t>::max());
        const __m128i small_bound = _mm_set1_epi64x(std::numeric_limits<std::int64_t>::min() + (min_bits - 1));
        const __m128i too_small =
            _mm_or_si128(
                _mm_and_si128(
                    _mm_cmpgt_epi64(small_bound, _mm_add_epi64(org_z_dir_x, bias)),
                    _mm_set_epi64x(-1, 0)),
                _mm_cmpgt_epi64(small_bound, _mm_add_epi64(dir_yz, bias)));

        // The limits keep their signs (-0 is a fine tmin); a NaN fails both comparisons.
        const __m128d limits = _mm_loadu_pd(&ray.m_tmin);
        const __m128d ok_limits =
            _mm_and_pd(
                _mm_cmpge_pd(limits, _mm_setzero_pd()),
                _mm_cmple_pd(limits, _mm_setr_pd(MaxMagnitude, std::numeric_limits<double>::infinity())));

        return _mm_movemask_pd(_mm_andnot_pd(_mm_castsi128_pd(_mm_or_si128(too_large, too_small)), ok_limits)) == 3;
    }

    static void intersect(
        const CompactNode*              nodes,
        const Ray<double, 3>&           ray,
        Visitor&                        visitor);

    // Everything the walk calls is compiled into it for AVX2 (flatten), the visitor's
    // leaf visits included.
    __attribute__((target("avx2"), flatten)) static void intersect_avx2(
        const CompactNode*              nodes,
        const Ray<double, 3>&           ray,
        Visitor&                        visitor);

    // The walk of any ray, for those that intersect() does not support: the boxes tested
    // one at a time in double precision, as Intersector tests the boxes of the binary
    // tree that the compact form was made from, which enters every leaf that the binary
    // walk enters. Slower, nearest child first as well.
    static void intersect_any_ray(
        const CompactNode*              nodes,
        const Ray<double, 3>&           ray,
        Visitor&                        visitor);

  private:
    static constexpr double MaxMagnitude = 1.0e30;

    struct Pending
    {
        std::uint32_t   m_child;
        float           m_entry;
    };

    class WideBoxTester;

    class BoxTester
    {
      public:
        // The three axes at once, in lanes 0 to 2 (lane 3 is unused).
        explicit BoxTester(const Ray<double, 3>& ray)
          : m_tmin(_mm_set1_ps(round_down_to_float(ray.m_tmin)))
        {
            const __m128 sign = _mm_set1_ps(-0.0f);

            // Reciprocals a little smaller in magnitude for the distances to the near
            // planes and a little larger for the far ones: room for the rounding of the
            // reciprocal, the subtraction and the product, and for the rounding of these
            // scaled reciprocals to float, which is far below the margin. The
            // reciprocals are those of RayInfo, infinite for a zero component.
            const __m128d one = _mm_set1_pd(1.0);
            const __m128d rcp_xy = _mm_div_pd(one, _mm_loadu_pd(&ray.m_dir[0]));
            const __m128d rcp_z = _mm_div_pd(one, _mm_load1_pd(&ray.m_dir[2]));
            const __m128d low = _mm_set1_pd(1.0 - Margin);
            const __m128d high = _mm_set1_pd(1.0 + Margin);
            const __m128 rcp_near = _mm_movelh_ps(
                _mm_cvtpd_ps(_mm_mul_pd(rcp_xy, low)), _mm_cvtpd_ps(_mm_mul_pd(rcp_z, low)));
            const __m128 rcp_far = _mm_movelh_ps(
                _mm_cvtpd_ps(_mm_mul_pd(rcp_xy, high)), _mm_cvtpd_ps(_mm_mul_pd(rcp_z, high)));

            // Lanes of the axes whose reciprocal is negative or NaN, which the scaling and
            // the rounding to float keep.
            const __m128 negative = _mm_cmpnge_ps(rcp_near, _mm_setzero_ps());

            // Floats on either side of the origin: a step of at least one unit in the
            // last place from the nearest float, and of the smallest normal float about 0.
            const __m128 nearest = _mm_movelh_ps(
                _mm_cvtpd_ps(_mm_loadu_pd(&ray.m_org[0])), _mm_cvtpd_ps(_mm_load_sd(&ray.m_org[2])));
            const __m128 step = _mm_add_ps(
                _mm_mul_ps(_mm_andnot_ps(sign, nearest), _mm_set1_ps(1.0f / 8388608.0f)),
                _mm_set1_ps(std::numeric_limits<float>::min()));

            // A higher origin lowers the distances to planes ahead on a positive axis, a
            // lower origin on a negative one: the step towards the near planes' side
            // takes the axis's sign.
            const __m128 near_step = _mm_xor_ps(step, _mm_and_ps(negative, sign));
            const __m128 org_near = _mm_add_ps(nearest, near_step);
            const __m128 org_far = _mm_sub_ps(nearest, near_step);

            broadcast(org_near, m_org_near);
            broadcast(org_far, m_org_far);
            broadcast(rcp_near, m_rcp_near);
            broadcast(rcp_far, m_rcp_far);

            // Byte offsets in a half of the planes that the ray meets first and last: the
            // minimum and the maximum of a positive axis, the other way round on a
            // negative one.
            const int row = sizeof(CompactNode::m_bounds[0]);
            const __m128i shift = _mm_and_si128(_mm_castps_si128(negative), _mm_set1_epi32(row));
            _mm_store_si128(
                reinterpret_cast<__m128i*>(m_near), _mm_add_epi32(_mm_setr_epi32(0, 2 * row, 4 * row, 0), shift));
            _mm_store_si128(
                reinterpret_cast<__m128i*>(m_far), _mm_sub_epi32(_mm_setr_epi32(row, 3 * row, 5 * row, 0), shift));
        }

        static constexpr bool Avx2 = false;

        // Bit i is set when child i of the node (whose first half is node[0]) is
        // entered; entry receives the entry distances of its children.
        int test_node(const CompactNode* node, const bool wide, const float far_limit, float entry[]) const
        {
            const __m128 vfar = _mm_set1_ps(far_limit);

            __m128 ventry;
            int mask = from_memory(*this).test(node[0], vfar, ventry);
            _mm_store_ps(entry, ventry);

            if (wide)
            {
                mask |= from_memory(*this).test(node[1], vfar, ventry) << CompactNode::HalfWidth;
                _mm_store_ps(entry + CompactNode::HalfWidth, ventry);
            }

            return mask;
        }

        // Bit i is set when child i of the half is entered; entry receives the entry
        // distances.
        int test(const CompactNode& half, const __m128 far_limit, __m128& entry) const
        {
            const char* bounds = reinterpret_cast<const char*>(half.m_bounds);

            __m128 tentry = m_tmin;
            __m128 texit = far_limit;
            slab(bounds, 0, tentry, texit);
            slab(bounds, 1, tentry, texit);
            slab(bounds, 2, tentry, texit);

            entry = tentry;

            return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(tentry, texit), _mm_cmplt_ps(tentry, far_limit)));
        }

      private:
        friend class WideBoxTester;

        static constexpr double Margin = 1.0 / 1048576.0;

        __m128      m_org_near[3];
        __m128      m_org_far[3];
        __m128      m_rcp_near[3];
        __m128      m_rcp_far[3];
        __m128      m_tmin;
        alignas(16) std::uint32_t m_near[4];
        alignas(16) std::uint32_t m_far[4];

        // Integer shuffles: unlike float ones, they leave their source intact, which
        // spares a copy each.
        static void broadcast(const __m128 v, __m128 lanes[3])
        {
            const __m128i i = _mm_castps_si128(v);
            lanes[0] = _mm_castsi128_ps(_mm_shuffle_epi32(i, _MM_SHUFFLE(0, 0, 0, 0)));
            lanes[1] = _mm_castsi128_ps(_mm_shuffle_epi32(i, _MM_SHUFFLE(1, 1, 1, 1)));
            lanes[2] = _mm_castsi128_ps(_mm_shuffle_epi32(i, _MM_SHUFFLE(2, 2, 2, 2)));
        }

        // Narrows the entry and exit distances by the slab of one axis.
        void slab(const char* bounds, const std::size_t a, __m128& tentry, __m128& texit) const
        {
            const __m128 near_plane = _mm_load_ps(reinterpret_cast<const float*>(bounds + m_near[a]));
            const __m128 far_plane = _mm_load_ps(reinterpret_cast<const float*>(bounds + m_far[a]));
            const __m128 tnear = _mm_mul_ps(_mm_sub_ps(near_plane, m_org_near[a]), m_rcp_near[a]);
            const __m128 tfar = _mm_mul_ps(_mm_sub_ps(far_plane, m_org_far[a]), m_rcp_far[a]);

            // With a NaN operand these return the second one, the running value.
            tentry = _mm_max_ps(tnear, tentry);
            texit = _mm_min_ps(tfar, texit);
        }
    };

    // The test of BoxTester on both halves of a wide node at once, in AVX2: its values
    // in both halves of each register, the operations of each lane the same. A node of
    // four children or less takes the test of BoxTester.
    class WideBoxTester
    {
      public:
        static constexpr bool Avx2 = true;

        __attribute__((target("avx2"))) explicit WideBoxTester(const Ray<double, 3>& ray)
          : m_half(ray)
        {
            for (std::size_t a = 0; a < 3; ++a)
            {
                m_org_near[a] = _mm256_broadcast_ps(&m_half.m_org_near[a]);
                m_org_far[a] = _mm256_broadcast_ps(&m_half.m_org_far[a]);
                m_rcp_near[a] = _mm256_broadcast_ps(&m_half.m_rcp_near[a]);
                m_rcp_far[a] = _mm256_broadcast_ps(&m_half.m_rcp_far[a]);
            }

            m_tmin = _mm256_broadcast_ps(&m_half.m_tmin);
        }

        __attribute__((target("avx2"))) int test_node(
            const CompactNode*  node,
            const bool          wide,
            const float         far_limit,
            float               entry[]) const
        {
            const WideBoxTester& tester = from_memory(*this);

            if (!wide)
            {
                __m128 ventry;
                const int mask = tester.m_half.test(node[0], _mm_set1_ps(far_limit), ventry);
                _mm_store_ps(entry, ventry);
                return mask;
            }

            const char* bounds = reinterpret_cast<const char*>(node[0].m_bounds);
            const __m256 vfar = _mm256_set1_ps(far_limit);

            __m256 tentry = tester.m_tmin;
            __m256 texit = vfar;
            tester.slab(bounds, 0, tentry, texit);
            tester.slab(bounds, 1, tentry, texit);
            tester.slab(bounds, 2, tentry, texit);

            _mm256_store_ps(entry, tentry);

            return _mm256_movemask_ps(
                _mm256_and_ps(_mm256_cmp_ps(tentry, texit, _CMP_LE_OS), _mm256_cmp_ps(tentry, vfar, _CMP_LT_OS)));
        }

      private:
        BoxTester   m_half;
        __m256      m_org_near[3];
        __m256      m_org_far[3];
        __m256      m_rcp_near[3];
        __m256      m_rcp_far[3];
        __m256      m_tmin;

        // The planes of one axis of both halves.
        __attribute__((target("avx2"))) static __m256 load_planes(const char* bounds, const std::uint32_t offset)
        {
            return _mm256_insertf128_ps(
                _mm256_castps128_ps256(_mm_load_ps(reinterpret_cast<const float*>(bounds + offset))),
                _mm_load_ps(reinterpret_cast<const float*>(bounds + sizeof(CompactNode) + offset)),
                1);
        }

        __attribute__((target("avx2"))) void slab(
            const char*         bounds,
            const std::size_t   a,
            __m256&             tentry,
            __m256&             texit) const
        {
            const __m256 near_plane = load_planes(bounds, m_half.m_near[a]);
            const __m256 far_plane = load_planes(bounds, m_half.m_far[a]);
            const __m256 tnear = _mm256_mul_ps(_mm256_sub_ps(near_plane, m_org_near[a]), m_rcp_near[a]);
            const __m256 tfar = _mm256_mul_ps(_mm256_sub_ps(far_plane, m_org_far[a]), m_rcp_far[a]);

            tentry = _mm256_max_ps(tnear, tentry);
            texit = _mm256_min_ps(tfar, texit);
        }
    };

    // A tester, through a pointer that the compiler cannot follow, so that each test
    // reads the tester's values from memory, as operands: held in registers from one
    // node to the next, they would be saved and restored around every leaf visit.
    template <typename Tester>
    static const Tester& from_memory(const Tester& tester)
    {
        const Tester* p = &tester;
        asm volatile("" : "+r"(p));
        return *p;
    }

    // A leaf visit, with the Avx2 tag when the walk is in AVX2 and the visitor takes it.
    template <bool InAvx2>
    static bool visit_leaf(Visitor& visitor, const std::uint32_t leaf, const Ray<double, 3>& ray, double& distance)
    {
        if constexpr (InAvx2 && HasAvx2Visit<Visitor>::value)
            return visitor.visit(leaf, ray, distance, Avx2());
        else return visitor.visit(leaf, ray, distance);
    }

    template <typename Tester>
    static void walk(
        const CompactNode*              nodes,
        const Ray<double, 3>&           ray,
        Visitor&                        visitor);
};


//
// CompactIntersector class implementation.
//

template <typename Visitor, std::size_t StackSize>
void CompactIntersector<Visitor, StackSize>::intersect(
    const CompactNode*                  nodes,
    const Ray<double, 3>&               ray,
    Visitor&                            visitor)
{
    walk<BoxTester>(nodes, ray, visitor);
}

template <typename Visitor, std::size_t StackSize>
void CompactIntersector<Visitor, StackSize>::intersect_avx2(
    const CompactNode*                  nodes,
    const Ray<double, 3>&               ray,
    Visitor&                            visitor)
{
    walk<WideBoxTester>(nodes, ray, visitor);
}

template <typename Visitor, std::size_t StackSize>
template <typename Tester>
void CompactIntersector<Visitor, StackSize>::walk(
    const CompactNode*                  nodes,
    const Ray<double, 3>&               ray,
    Visitor&                            visitor)
{
    const Tester tester(ray);

    Pending stack[StackSize];
    std::size_t stack_size = 0;

    double far_limit = ray.m_tmax;
    float far_limit_f = round_up_to_float(far_limit);

    std::uint32_t current = CompactNode::Wide;

    while (true)
    {
        if (current & CompactNode::Leaf)
        {
            double distance = far_limit;
            if (!visit_leaf<Tester::Avx2>(visitor, current & ~CompactNode::Leaf, ray, distance))
                return;

            if (distance < far_limit)
            {
                far_limit = distance;
                far_limit_f = round_up_to_float(far_limit);
            }
        }
        else
        {
            // The node's first half, followed by its second when it is wide.
            const CompactNode* node = &nodes[current & ~CompactNode::Wide];

            alignas(32) float entry[CompactNode::Width];
            int mask = tester.test_node(node, (current & CompactNode::Wide) != 0, far_limit_f, entry);

            if (mask != 0)
            {
                // One child: straight on to it.
                const std::size_t first_lane = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned int>(mask)));
                mask &= mask - 1;

                if (mask == 0)
                {
                    current = node[first_lane / CompactNode::HalfWidth].m_children[first_lane % CompactNode::HalfWidth];
                    continue;
                }

                // Several: onto the stack farthest first, so that the nearest is popped
                // next. The fetch of each entered child starts now, the lines of a node
                // that its test reads or the leaf's triangles: on large trees the walk
                // waits mostly for memory.
                const std::size_t base = stack_size;
                std::size_t lane = first_lane;

                while (true)
                {
                    const Pending child{
                        node[lane / CompactNode::HalfWidth].m_children[lane % CompactNode::HalfWidth],
                        entry[lane] };

                    // An any-hit walk goes on to the last child, leaving the others pending.
                    if (AnyHit && mask == 0)
                    {
                        current = child.m_child;
                        break;
                    }

                    if (child.m_child & CompactNode::Leaf)
                        visitor.prefetch(child.m_child & ~CompactNode::Leaf);
                    else
                    {
                        const char* address = reinterpret_cast<const char*>(&nodes[child.m_child & ~CompactNode::Wide]);
                        _mm_prefetch(address, _MM_HINT_T0);
                        _mm_prefetch(address + 64, _MM_HINT_T0);
                        if (child.m_child & CompactNode::Wide)
                        {
                            _mm_prefetch(address + 128, _MM_HINT_T0);
                            _mm_prefetch(address + 192, _MM_HINT_T0);
                        }
                    }

                    std::size_t i = stack_size++;
                    while (!AnyHit && i > base && stack[i - 1].m_entry < child.m_entry)
                    {
                        stack[i] = stack[i - 1];
                        --i;
                    }
                    stack[i] = child;

                    if (mask == 0)
                        break;

                    lane = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned int>(mask)));
                    mask &= mask - 1;
                }

                if (AnyHit)
                    continue;
            }
        }

        // The nearest pending child still before the far limit.
        while (true)
        {
            if (stack_size == 0)
                return;

            const Pending& pending = stack[--stack_size];
            if (AnyHit || pending.m_entry < far_limit_f)
            {
                current = pending.m_child;
                break;
            }
        }
    }
}

template <typename Visitor, std::size_t StackSize>
void CompactIntersector<Visitor, StackSize>::intersect_any_ray(
    const CompactNode*                  nodes,
    const Ray<double, 3>&               ray,
    Visitor&                            visitor)
{
    struct AnyPending
    {
        std::uint32_t   m_child;
        double          m_entry;
    };

    const RayInfo<double, 3> ray_info(ray);

    AnyPending stack[StackSize];
    std::size_t stack_size = 0;

    double far_limit = ray.m_tmax;
    std::uint32_t current = CompactNode::Wide;

    while (true)
    {
        if (current & CompactNode::Leaf)
        {
            double distance = far_limit;
            if (!visitor.visit(current & ~CompactNode::Leaf, ray, distance))
                return;

            far_limit = std::min(distance, far_limit);
        }
        else
        {
            const CompactNode* node = &nodes[current & ~CompactNode::Wide];
            const std::size_t width = current & CompactNode::Wide ? CompactNode::Width : CompactNode::HalfWidth;
            const std::size_t base = stack_size;

            for (std::size_t lane = 0; lane < width; ++lane)
            {
                const CompactNode& half = node[lane / CompactNode::HalfWidth];
                const std::size_t l = lane % CompactNode::HalfWidth;

                // A missing child: its box is inverted.
                if (half.m_bounds[0][l] > half.m_bounds[1][l])
                    continue;

                // The slab test of the binary walk: a slab distance that is not a number
                // leaves the running value.
                double entry = ray.m_tmin;
                double exit = far_limit;
                for (std::size_t a = 0; a < 3; ++a)
                {
                    const double near_plane = half.m_bounds[2 * a + (ray_info.m_sgn_dir[a] ? 0 : 1)][l];
                    const double far_plane = half.m_bounds[2 * a + (ray_info.m_sgn_dir[a] ? 1 : 0)][l];
                    const double tnear = (near_plane - ray.m_org[a]) * ray_info.m_rcp_dir[a];
                    const double tfar = (far_plane - ray.m_org[a]) * ray_info.m_rcp_dir[a];
                    if (tnear > entry)
                        entry = tnear;
                    if (tfar < exit)
                        exit = tfar;
                }

                if (!(entry <= exit && entry < far_limit))
                    continue;

                // Farthest first on the stack, so that the nearest is popped next.
                const AnyPending child{ half.m_children[l], entry };
                std::size_t i = stack_size++;
                while (i > base && stack[i - 1].m_entry < child.m_entry)
                {
                    stack[i] = stack[i - 1];
                    --i;
                }
                stack[i] = child;
            }
        }

        while (true)
        {
            if (stack_size == 0)
                return;

            const AnyPending& pending = stack[--stack_size];
            if (AnyHit || pending.m_entry < far_limit)
            {
                current = pending.m_child;
                break;
            }
        }
    }
}

}   // namespace bvh
}   // namespace foundation
