#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/casts.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace foundation { class StatisticsVector; }
namespace renderer { class AssemblyInstance; }
namespace renderer { class ProceduralObject; }
namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingRay; }
namespace renderer { class TextureCache; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// The per-thread entry point of the ray queries of one trace context: the closest hit
// of a ray (trace) and whether anything blocks it (trace_probe). It counts its rays and
// the traversals of triangle trees, which the assembly tree's items reach through
// pointers resolved by its update.
//
// It also makes shading points for positions that were not found by tracing, and
// offers the numeric helpers that move a hit point off its surface, so that rays
// leaving it do not hit the surface they leave; those are pure functions.
//
// One thread per intersector; several intersectors read one trace context at once.
// An intersector is made after its trace context was updated and must not trace after
// the next update has begun, which may delete the structures that the items point to.
//

class Intersector
  : public foundation::NonCopyable
{
  public:
    Intersector(
        const TraceContext&                         trace_context,
        TextureCache&                               texture_cache,
        const bool                                  report_self_intersections = false);

    ~Intersector();

    // The closest hit of the ray within [tmin, tmax), written into the shading point,
    // which the caller has cleared and whose own ray is not the one traced. The parent
    // is the surface point that the ray leaves, or null. True on a surface hit; a miss (or a volume point) inside a medium that
    // has a volume makes a volume point, and returns false.
    bool trace(
        const ShadingRay&                           shading_ray,
        ShadingPoint&                               shading_point,
        const ShadingPoint*                         parent_shading_point = nullptr) const;

    // Whether anything that the ray's type sees lies on the ray within [tmin, tmax).
    bool trace_probe(
        const ShadingRay&                           shading_ray,
        const ShadingPoint*                         parent_shading_point = nullptr) const;

    // "intersection statistics" (the rays traced) and "triangle tree access cache
    // statistics".
    foundation::StatisticsVector get_statistics() const;

    // A triangle hit at the ray's tmax, nothing computed yet.
    void make_triangle_shading_point(
        ShadingPoint&                               shading_point,
        const ShadingRay&                           shading_ray,
        const foundation::Vector2f&                 bary,
        const AssemblyInstance*                     assembly_instance,
        const foundation::Transformd&               assembly_instance_transform,
        const std::size_t                           object_instance_index,
        const std::size_t                           primitive_index,
        const foundation::TriangleMTSupportPlaned&  support_plane) const;

    // A procedural surface hit at the ray's tmax with its world-space point, normal
    // and partial derivatives, and zero screen-space derivatives.
    void make_procedural_surface_shading_point(
        ShadingPoint&                               shading_point,
        const ShadingRay&                           shading_ray,
        const foundation::Vector2f&                 uv,
        const AssemblyInstance*                     assembly_instance,
        const foundation::Transformd&               assembly_instance_transform,
        const std::size_t                           object_instance_index,
        const std::size_t                           primitive_index,
        const foundation::Vector3d&                 point,
        const foundation::Vector3d&                 normal,
        const foundation::Vector3d&                 dpdu,
        const foundation::Vector3d&                 dpdv) const;

    // A point inside the ray's current medium, at that distance along the ray.
    void make_volume_shading_point(
        ShadingPoint&                               shading_point,
        const ShadingRay&                           shading_ray,
        const double                                distance) const;

    // The point moved along the direction onto the plane of the triangle.
    static foundation::Vector3d refine(
        const foundation::TriangleMTSupportPlaned&  support_plane,
        const foundation::Vector3d&                 point,
        const foundation::Vector3d&                 direction);

    // Two points just off p on either side along n, by 8 units in the last place of
    // each coordinate (by 1e-25 along the unit normal for coordinates closer to 0).
    static void fixed_offset(
        const foundation::Vector3d&                 p,
        foundation::Vector3d                        n,
        foundation::Vector3d&                       front,
        foundation::Vector3d&                       back);

    // Two points strictly on either side of the triangle's plane, along n and against
    // it: p is pushed by a number of units in the last place that doubles until the
    // point leaves the plane. A plane that the pushes never leave (a degenerate one)
    // yields the farthest pushes, still finite.
    static void adaptive_offset(
        const foundation::TriangleMTSupportPlaned&  support_plane,
        const foundation::Vector3d&                 p,
        foundation::Vector3d                        n,
        foundation::Vector3d&                       front,
        foundation::Vector3d&                       back);

    // The first of these two points: the one on the side that n points to.
    static foundation::Vector3d adaptive_offset(
        const foundation::TriangleMTSupportPlaned&  support_plane,
        const foundation::Vector3d&                 p,
        const foundation::Vector3d&                 n);

    // The same two operations for a procedural object, whose own queries stand for the
    // plane: points and directions are in the space of the object instance's parent,
    // the transform is the object instance's, and the queries take the ray's time,
    // type and depth. refine moves the point along the direction to where the line
    // meets the object nearest to the point, either way (a line that misses it leaves
    // the point where it is); adaptive_offset pushes p along n until the nearest hit of
    // the line through the point along n lies behind it, or the line misses the object.
    static foundation::Vector3d refine(
        const ProceduralObject&                     object,
        const foundation::Transformd&               object_transform,
        const ShadingRay&                           ray,
        const foundation::Vector3d&                 point,
        const foundation::Vector3d&                 direction);

    static foundation::Vector3d adaptive_offset(
        const ProceduralObject&                     object,
        const foundation::Transformd&               object_transform,
        const ShadingRay&                           ray,
        const foundation::Vector3d&                 p,
        const foundation::Vector3d&                 n);

  private:
    const TraceContext&             m_trace_context;
    TextureCache&                   m_texture_cache;
    const bool                      m_report_self_intersections;
    mutable std::uint64_t           m_shading_ray_count;
    mutable std::uint64_t           m_probe_ray_count;
    mutable std::uint64_t           m_triangle_tree_traversal_count;

    // Texture cache, scene and ray, nothing computed.
    void begin_shading_point(
        ShadingPoint&                               shading_point,
        const ShadingRay&                           shading_ray) const;

    // The same with the record of a surface hit.
    void begin_surface_shading_point(
        ShadingPoint&                               shading_point,
        const ShadingRay&                           shading_ray,
        const std::uint32_t                         primitive_type,
        const foundation::Vector2f&                 bary,
        const AssemblyInstance*                     assembly_instance,
        const foundation::Transformd&               assembly_instance_transform,
        const std::size_t                           object_instance_index,
        const std::size_t                           primitive_index) const;
};


//
// Intersector class implementation: the offsets, inlined into the shading point that
// asks for them at every hit.
//

namespace intersector_impl
{
    // Below this magnitude a coordinate is pushed by a fixed amount instead.
    const double TinyCoordinate = 1.0e-25;

    // The bits of DBL_MAX: no push goes beyond it.
    const std::int64_t MaxOrderedDouble = 0x7FEFFFFFFFFFFFFFLL;

    // The pushes start at 8 units in the last place and stop doubling here.
    const std::int64_t InitialStep = 8;
    const std::int64_t MaxStep = std::int64_t(1) << 56;

    inline bool has_sign_bit(const double x)
    {
        return (foundation::binary_cast<std::uint64_t>(x) >> 63) != 0;
    }

    // Doubles as integers that grow with the value, +0 and -0 both at 0.
    inline std::int64_t to_ordered(const double x)
    {
        const std::int64_t magnitude = foundation::binary_cast<std::int64_t>(std::fabs(x));
        return has_sign_bit(x) ? -magnitude : magnitude;
    }

    inline double from_ordered(const std::int64_t i)
    {
        return i < 0 ? -foundation::binary_cast<double>(-i) : foundation::binary_cast<double>(i);
    }

    // x moved by step units in the last place towards the side of n's sign bit, never
    // past the largest finite double; crossing 0 continues on the other side.
    inline double push(const double x, const double n, const std::int64_t step)
    {
        const std::int64_t i = to_ordered(x);

        const std::int64_t moved =
            has_sign_bit(n)
                ? (i < step - MaxOrderedDouble ? -MaxOrderedDouble : i - step)
                : (i > MaxOrderedDouble - step ? MaxOrderedDouble : i + step);

        return from_ordered(moved);
    }

    // A coordinate below TinyCoordinate in magnitude moves by the fixed amount instead.
    inline double push_coordinate(const double x, const double n, const std::int64_t step)
    {
        return std::fabs(x) < TinyCoordinate ? x + n * TinyCoordinate : push(x, n, step);
    }

    inline foundation::Vector3d push(const foundation::Vector3d& p, const foundation::Vector3d& n, const std::int64_t step)
    {
        return foundation::Vector3d(
            push_coordinate(p[0], n[0], step),
            push_coordinate(p[1], n[1], step),
            push_coordinate(p[2], n[2], step));
    }

    // The two parts of the parameter at which a line meets the plane of the triangle, as
    // the Moller-Trumbore test forms them: the numerator from a point of the line, the
    // denominator from its direction.
    inline double plane_numerator(const foundation::TriangleMTSupportPlaned& plane, const foundation::Vector3d& p)
    {
        return foundation::dot(plane.m_e1, foundation::cross(p - plane.m_p0, plane.m_e0));
    }

    inline double plane_denominator(const foundation::TriangleMTSupportPlaned& plane, const foundation::Vector3d& d)
    {
        return foundation::dot(plane.m_e0, foundation::cross(d, plane.m_e1));
    }

    // p pushed along n by a step that doubles until left_surface(point) holds, at most
    // 64 times. Forced inline, as the compiler would otherwise call it from the
    // shading point's offsets of triangles.
    template <typename LeftSurface>
    __attribute__((always_inline)) inline foundation::Vector3d push_off_surface(
        const foundation::Vector3d&                 p,
        const foundation::Vector3d&                 n,
        std::int64_t                                step,
        const LeftSurface&                          left_surface)
    {
        foundation::Vector3d r = p;

        for (std::size_t i = 0; i < 64; ++i)
        {
            r = push(r, n, step);

            if (left_surface(r))
                break;

            if (step < MaxStep)
                step *= 2;
        }

        // A copy: the point stays in registers while the pushes repeat.
        return foundation::Vector3d(r[0], r[1], r[2]);
    }

    inline foundation::Vector3d adaptive_offset_point(
        const foundation::TriangleMTSupportPlaned&  support_plane,
        const foundation::Vector3d&                 p,
        const foundation::Vector3d&                 n,
        const std::int64_t                          step)
    {
        const double rcp_det = 1.0 / plane_denominator(support_plane, n);

        // Left once the line from the point along n meets the plane behind it.
        return push_off_surface(p, n, step, [&](const foundation::Vector3d& r) __attribute__((always_inline))
        {
            return plane_numerator(support_plane, r) * rcp_det < 0.0;
        });
    }
}

inline foundation::Vector3d Intersector::refine(
    const foundation::TriangleMTSupportPlaned&  support_plane,
    const foundation::Vector3d&                 point,
    const foundation::Vector3d&                 direction)
{
    using namespace intersector_impl;

    const double det = plane_denominator(support_plane, direction);

    // The second pass removes most of the rounding of the first.
    const foundation::Vector3d p = point + (plane_numerator(support_plane, point) / det) * direction;
    return p + (plane_numerator(support_plane, p) / det) * direction;
}

inline foundation::Vector3d Intersector::adaptive_offset(
    const foundation::TriangleMTSupportPlaned&  support_plane,
    const foundation::Vector3d&                 p,
    const foundation::Vector3d&                 n)
{
    return intersector_impl::adaptive_offset_point(support_plane, p, foundation::normalize(n), intersector_impl::InitialStep);
}

}   // namespace renderer
