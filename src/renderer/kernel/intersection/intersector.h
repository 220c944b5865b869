#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class StatisticsVector; }
namespace renderer { class AssemblyInstance; }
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

}   // namespace renderer
