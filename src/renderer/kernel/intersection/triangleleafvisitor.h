#pragma once

#include "renderer/kernel/intersection/intersectionfilter.h"
#include "renderer/kernel/intersection/motionstep.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/kernel/shading/shadingpoint.h"

#include "foundation/math/bvh/bvh_compactintersector.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/intersection/raytrianglemt4.h"
#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <smmintrin.h>

namespace renderer
{

namespace triangle_leaf_impl
{
    // Reads the record at p, advances p past it and, when the ray's flags see it,
    // writes its triangle at the ray's normalized time and returns true. A time of 1 or
    // more takes a moving triangle's last step.
    template <typename TimeType>
    inline bool read_record(
        const std::uint8_t*&    p,
        const std::uint32_t     ray_flags,
        const TimeType          ray_time,
        GTriangleType&          triangle)
    {
        std::uint32_t header[2];
        std::memcpy(header, p, sizeof(header));

        const std::uint32_t vis_flags = header[0];
        const std::uint32_t m = header[1];
        const std::uint8_t* data = p + sizeof(header);

        p = data + 36 * (m + 1);

        if ((vis_flags & ray_flags) == 0)
            return false;

        if (m == 0)
        {
            std::memcpy(&triangle, data, sizeof(GTriangleType));
            return true;
        }

        const MotionStep step = find_motion_step(ray_time, m);
        const float f = step.m_fraction;

        foundation::Vector3f steps[6];
        std::memcpy(steps, data + 36 * step.m_step, sizeof(steps));

        const foundation::Vector3f v0 = (1.0f - f) * steps[0] + f * steps[3];
        const foundation::Vector3f v1 = (1.0f - f) * steps[1] + f * steps[4];
        const foundation::Vector3f v2 = (1.0f - f) * steps[2] + f * steps[5];

        triangle = GTriangleType(v0, v1, v2);
        return true;
    }

    // The packets of a leaf of the compact form, from the tree's first packet.
    inline const TrianglePacket* get_packets(
        const TrianglePacket*   packets,
        const std::uint32_t     leaf,
        std::size_t&            count)
    {
        count = leaf >> TriangleTree::CompactLeafFirstBits;
        return packets + (leaf & ((1u << TriangleTree::CompactLeafFirstBits) - 1));
    }

    // Starts fetching the first packet of a leaf of the compact form. Always inlined:
    // the compiler finds a call to it without effect and drops it.
    __attribute__((always_inline)) inline void prefetch_packets(
        const TrianglePacket*   packets,
        const std::uint32_t     leaf)
    {
        std::size_t count;
        const char* address = reinterpret_cast<const char*>(get_packets(packets, leaf, count));
        for (std::size_t offset = 0; offset < sizeof(TrianglePacket); offset += 64)
            _mm_prefetch(address + offset, _MM_HINT_T0);
    }

    // The visibility flags of a ray in each lane, as visible_lanes() takes them.
    inline __m128i broadcast_ray_flags(const std::uint32_t ray_flags)
    {
        return _mm_set1_epi32(static_cast<int>(ray_flags & TrianglePacket::VisFlagsMask));
    }

    // The lanes of the packet that the ray's flags see.
    inline int visible_lanes(const TrianglePacket& packet, const __m128i& ray_flags)
    {
        const __m128i flags = _mm_and_si128(
            _mm_load_si128(reinterpret_cast<const __m128i*>(packet.m_vis_flags_pa)), ray_flags);
        return 15 & ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(flags, _mm_setzero_si128())));
    }

    // Calls f(packet, lane, numerators) for the triangles of a leaf of the compact form
    // that the flags see and that the ray hits within its limits, in the leaf's order,
    // until f returns false; returns whether all were called. The ray's limits are read
    // before each packet, so that f may shorten the ray; f checks a hit against the
    // shortened ray itself. DistanceFirst orders the tests as TriangleMT4 says; with
    // Avx2, the packets are tested in AVX2.
    template <bool DistanceFirst, bool Avx2, typename Function>
    inline bool for_each_hit(
        const TrianglePacket*           packets,
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        const __m128i&                  ray_flags,
        const Function&                 f)
    {
        std::size_t count;
        const TrianglePacket* leaf_packets = get_packets(packets, leaf, count);
        const foundation::TriangleMT4 tester(ray);

        for (std::size_t i = 0; i < count; ++i)
        {
            const TrianglePacket& packet = leaf_packets[i];

            foundation::TriangleMT4::Numerators numerators;
            const int visible = visible_lanes(packet, ray_flags);
            int lanes;
            if constexpr (Avx2)
                lanes = tester.template intersect_avx2<DistanceFirst>(packet.m_v0, packet.m_e0, packet.m_e1, visible, numerators);
            else lanes = tester.template intersect<DistanceFirst>(packet.m_v0, packet.m_e0, packet.m_e1, visible, numerators);

            while (lanes != 0)
            {
                const std::size_t lane = static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned int>(lanes)));
                lanes &= lanes - 1;

                if (!f(packet, lane, numerators))
                    return false;
            }
        }

        return true;
    }

    // A float widened to double by one instruction that reads it from memory: copies of
    // the values of a packet's lane, which the compiler would otherwise gather into
    // vectors at twice the cost.
    inline double widen(const float& x)
    {
        double result;
        asm("cvtss2sd %1, %0" : "=x"(result) : "m"(x));
        return result;
    }

    // Moller-Trumbore without division, in double precision.
    inline bool intersect(
        const GTriangleType&        triangle,
        const foundation::Ray3d&    ray,
        double&                     t,
        double&                     u,
        double&                     v)
    {
        foundation::TriangleMTd dtriangle;
        dtriangle.m_p0 = foundation::Vector3d(triangle.m_p0);
        dtriangle.m_e0 = foundation::Vector3d(triangle.m_e0);
        dtriangle.m_e1 = foundation::Vector3d(triangle.m_e1);
        return dtriangle.intersect(ray, t, u, v);
    }
}


//
// The closest hit of a ray among the triangles of the leaves of a triangle tree that
// the traversal hands over, accepted by the intersection filters, written into the
// shading point whose own ray is traversed: each hit lowers that ray's tmax, so that
// later triangles and leaves compete against it. The visitor takes the visibility flags
// of that ray when it is made.
//

class TriangleLeafVisitor
{
  public:
    TriangleLeafVisitor(const TriangleTree& tree, ShadingPoint& shading_point)
      : m_tree(tree)
      , m_packets(tree.m_triangle_packets.data())
      , m_has_intersection_filters(!tree.m_intersection_filters.empty())
      , m_shading_point(shading_point)
      , m_ray_flags(triangle_leaf_impl::broadcast_ray_flags(shading_point.m_ray.m_flags))
      , m_has_hit(false)
      , m_hit_packet(nullptr)
      , m_hit_lane(0)
    {
    }

    bool visit(
        const TriangleTree::NodeType&   node,
        const foundation::Ray3d&        ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance)
    {
        const std::uint8_t* p = m_tree.get_leaf_records(node);
        const std::size_t first = node.get_item_index();
        const std::size_t count = node.get_item_count();
        const ShadingRay& shading_ray = m_shading_point.m_ray;

        for (std::size_t k = 0; k < count; ++k)
        {
            GTriangleType triangle;
            if (triangle_leaf_impl::read_record(p, shading_ray.m_flags, shading_ray.m_time.m_normalized, triangle))
                test_triangle(triangle, ray, first + k);
        }

        distance = shading_ray.m_tmax;
        return true;
    }

    // The leaves of a tree are apart only when it is small enough to stay in the cache.
    __attribute__((always_inline)) void prefetch(const std::uint32_t leaf) const
    {
        if (!m_tree.m_compact_leaves_apart)
            triangle_leaf_impl::prefetch_packets(m_packets, leaf);
    }

    // A leaf of the tree's compact form: its triangles tested four at a time, the hits
    // kept in the leaf's order; in AVX2 from the AVX2 walk.
    bool visit(
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        double&                         distance)
    {
        return visit_packets<false>(leaf, ray, distance);
    }

    bool visit(
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        double&                         distance,
        foundation::bvh::Avx2)
    {
        return visit_packets<true>(leaf, ray, distance);
    }

    // After the traversal: the identity and the plane of the closest hit, if any.
    void read_hit_triangle_data() const
    {
        if (!m_has_hit)
            return;

        TriangleKey key;
        foundation::TriangleMTSupportPlaned& plane = m_shading_point.m_triangle_support_plane;

        if (m_hit_packet != nullptr)
        {
            key = m_hit_packet->get_key(m_hit_lane);

            #pragma GCC unroll 3
            for (std::size_t a = 0; a < 3; ++a)
            {
                plane.m_p0[a] = triangle_leaf_impl::widen(m_hit_packet->m_v0[a][m_hit_lane]);
                plane.m_e0[a] = triangle_leaf_impl::widen(m_hit_packet->m_e0[a][m_hit_lane]);
                plane.m_e1[a] = triangle_leaf_impl::widen(m_hit_packet->m_e1[a][m_hit_lane]);
            }
        }
        else
        {
            key = m_hit_key;
            plane = foundation::TriangleMTSupportPlaned(m_hit_triangle);
        }

        m_shading_point.m_primitive_type = ShadingPoint::PrimitiveTriangle;
        m_shading_point.m_object_instance_index = key.m_object_instance_index;
        m_shading_point.m_primitive_index = key.m_triangle_index;
        m_shading_point.m_members |= ShadingPoint::HasTriangleSupportPlane;
    }

  private:
    const TriangleTree&     m_tree;
    const TrianglePacket*   m_packets;
    const bool              m_has_intersection_filters;
    ShadingPoint&           m_shading_point;
    const __m128i           m_ray_flags;

    template <bool Avx2>
    bool visit_packets(
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        double&                         distance)
    {
        const auto keep =
            [this, &ray](
                const TrianglePacket&                       packet,
                const std::size_t                           lane,
                const foundation::TriangleMT4::Numerators&  numerators)
            {
                // A hit of this packet may have come closer.
                if (!foundation::TriangleMT4::hits_before(numerators.m_det[lane], numerators.m_t[lane], ray.m_tmax))
                    return true;

                double t, u, v;
                foundation::TriangleMT4::finish(numerators, lane, t, u, v);

                if (m_has_intersection_filters && !accepts(packet.get_key(lane), u, v))
                    return true;

                // The triangle and its key are read from the packet once the walk ends.
                m_hit_packet = &packet;
                m_hit_lane = lane;
                keep_hit(t, u, v);
                return true;
            };

        // A leaf of the hierarchy on its own is about one face, that the rays entering
        // its box mostly miss on distance; grouped leaves hold neighbours that they pass by.
        if (m_tree.m_compact_leaves_apart)
            triangle_leaf_impl::for_each_hit<true, Avx2>(m_packets, leaf, ray, m_ray_flags, keep);
        else triangle_leaf_impl::for_each_hit<false, Avx2>(m_packets, leaf, ray, m_ray_flags, keep);

        distance = m_shading_point.m_ray.m_tmax;
        return true;
    }

    // Keeps the triangle as the closest hit when the ray hits it before the closest hit
    // so far and the filters accept the hit.
    void test_triangle(const GTriangleType& triangle, const foundation::Ray3d& ray, const std::size_t key_index)
    {
        double t, u, v;
        if (!triangle_leaf_impl::intersect(triangle, ray, t, u, v))
            return;

        const TriangleKey& key = m_tree.m_triangle_keys[key_index];
        if (m_has_intersection_filters && !accepts(key, u, v))
            return;

        m_hit_packet = nullptr;
        m_hit_triangle = triangle;
        m_hit_key = key;
        keep_hit(t, u, v);
    }

    // Whether the filter of the triangle's object instance, if any, keeps the hit.
    bool accepts(const TriangleKey& key, const double u, const double v) const
    {
        const IntersectionFilter* filter = m_tree.m_intersection_filters[key.m_object_instance_index];
        return filter == nullptr || filter->accept(key, u, v);
    }

    // The closest hit so far is at t.
    void keep_hit(const double t, const double u, const double v)
    {
        m_has_hit = true;
        m_shading_point.m_ray.m_tmax = t;
        m_shading_point.m_bary = foundation::Vector2f(static_cast<float>(u), static_cast<float>(v));
    }

    // The closest hit: a lane of a packet of the compact form, or else a triangle read
    // from the records of a leaf and its key.
    bool                    m_has_hit;
    const TrianglePacket*   m_hit_packet;
    std::size_t             m_hit_lane;
    GTriangleType           m_hit_triangle;
    TriangleKey             m_hit_key;
};


//
// Whether a ray hits any triangle of the leaves of a triangle tree that it sees;
// stops the traversal at the first hit. Intersection filters are not consulted: a
// transparent texel still blocks the ray, and the leaves may be visited in any order.
//

class TriangleLeafProbeVisitor
{
  public:
    static constexpr bool AnyHit = true;

    TriangleLeafProbeVisitor(
        const TriangleTree&     tree,
        const double            ray_time,
        const std::uint32_t     ray_flags)
      : m_hit(false)
      , m_tree(tree)
      , m_packets(tree.m_triangle_packets.data())
      , m_ray_time(ray_time)
      , m_ray_flags(ray_flags)
      , m_ray_flags_lanes(triangle_leaf_impl::broadcast_ray_flags(ray_flags))
    {
    }

    bool visit(
        const TriangleTree::NodeType&   node,
        const foundation::Ray3d&        ray,
        const foundation::RayInfo3d&    ray_info,
        double&                         distance)
    {
        const std::uint8_t* p = m_tree.get_leaf_records(node);
        const std::size_t count = node.get_item_count();

        for (std::size_t k = 0; k < count; ++k)
        {
            GTriangleType triangle;
            if (!triangle_leaf_impl::read_record(p, m_ray_flags, m_ray_time, triangle))
                continue;

            double t, u, v;
            if (triangle_leaf_impl::intersect(triangle, ray, t, u, v))
            {
                m_hit = true;
                return false;
            }
        }

        distance = ray.m_tmax;
        return true;
    }

    // The leaves of a tree are apart only when it is small enough to stay in the cache.
    __attribute__((always_inline)) void prefetch(const std::uint32_t leaf) const
    {
        if (!m_tree.m_compact_leaves_apart)
            triangle_leaf_impl::prefetch_packets(m_packets, leaf);
    }

    // A leaf of the tree's compact form; in AVX2 from the AVX2 walk.
    bool visit(
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        double&                         distance)
    {
        return visit_packets<false>(leaf, ray, distance);
    }

    bool visit(
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        double&                         distance,
        foundation::bvh::Avx2)
    {
        return visit_packets<true>(leaf, ray, distance);
    }

    bool hit() const
    {
        return m_hit;
    }

  private:
    bool                    m_hit;
    const TriangleTree&     m_tree;
    const TrianglePacket*   m_packets;
    const double            m_ray_time;
    const std::uint32_t     m_ray_flags;
    const __m128i           m_ray_flags_lanes;

    template <bool Avx2>
    bool visit_packets(
        const std::uint32_t             leaf,
        const foundation::Ray3d&        ray,
        double&                         distance)
    {
        const auto stop = [](const TrianglePacket&, const std::size_t, const foundation::TriangleMT4::Numerators&)
        {
            return false;
        };

        // In the order of the closest-hit visitor's tests.
        m_hit = m_tree.m_compact_leaves_apart
            ? !triangle_leaf_impl::for_each_hit<true, Avx2>(m_packets, leaf, ray, m_ray_flags_lanes, stop)
            : !triangle_leaf_impl::for_each_hit<false, Avx2>(m_packets, leaf, ray, m_ray_flags_lanes, stop);

        distance = ray.m_tmax;
        return !m_hit;
    }
};

}   // namespace renderer
