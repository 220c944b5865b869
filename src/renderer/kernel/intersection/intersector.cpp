/*
 * Answers closest-hit and any-hit queries on one trace context by sending a leaf visitor through
 * its assembly tree, or straight to the item when the tree offers a direct one. trace() resets the
 * shading point, lets the visitor record the hit in it, then restores the ray and turns a miss
 * inside a medium with a volume into a volume point. The make functions fill the same record from
 * given values, starting from the same reset. The offset and refine functions use no intersector
 * state: they step coordinates through neighbouring doubles or query the procedural object again.
 */
#include "renderer/kernel/intersection/intersector.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/intersection/assemblyleafvisitor.h"
#include "renderer/kernel/intersection/assemblytree.h"
#include "renderer/kernel/intersection/embreescene.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/object/proceduralobject.h"
#include "renderer/modeling/scene/assemblyinstance.h"

#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/ray.h"
#include "foundation/utility/cache/cachestatistics.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

using namespace foundation;
using namespace renderer::intersector_impl;

namespace renderer
{

namespace
{
    // Both walk the same tree and differ in the visitor: the first one fills a shading point, the
    // second one only finds out whether something was hit.
    typedef bvh::Intersector<AssemblyTree, AssemblyLeafVisitor, ShadingRay> AssemblyTreeIntersector;
    typedef bvh::Intersector<AssemblyTree, AssemblyLeafProbeVisitor, ShadingRay> AssemblyTreeProbeIntersector;

    // A number of rays and the share it is of all rays; per-thread entries merge into
    // the share of all threads' rays.
    class RayCountStatisticsEntry
      : public Statistics::PercentEntry<std::uint64_t>
    {
      public:
        RayCountStatisticsEntry(
            const std::string&      name,
            const std::uint64_t     ray_count,
            const std::uint64_t     total_ray_count)
          : PercentEntry(name, std::string(), ray_count, total_ray_count, 1)
        {
        }

        // The copy must keep this class, or its text would lose the ray count in front of the
        // percentage.
        std::unique_ptr<Entry> clone() const override
        {
            return std::unique_ptr<Entry>(new RayCountStatisticsEntry(*this));
        }

        std::string to_string() const override
        {
            return pretty_uint(m_value) + " (" + PercentEntry::to_string() + ")";
        }
    };

    // The items reach their triangle trees through pointers resolved by the tree's
    // update: the statistics of a cache in front of them that never misses.
    struct ResolvedTreeAccesses
    {
        std::uint64_t m_access_count;

        std::uint64_t get_stage0_hit_count() const  { return m_access_count; }
        std::uint64_t get_stage0_miss_count() const { return 0; }
        std::uint64_t get_stage1_hit_count() const  { return 0; }
        std::uint64_t get_stage1_miss_count() const { return 0; }
    };

    // The reciprocals of the ray's direction, for the box tests of the assembly tree: a
    // tree of one leaf has none, and its visitor computes what its items need.
    bool compute_ray_info(const AssemblyTree& tree, const ShadingRay& ray, RayInfo3d& ray_info)
    {
        // The tree must have at least its root node. On false, ray_info is left as it was, so the
        // result has to reach the visitor as has_ray_info.
        if (tree.m_nodes.front().is_leaf())
            return false;

        ray_info = RayInfo3d(ray);
        return true;
    }

    // The distances from p, in units of d's length, to the procedural object's nearest
    // hits on the line through p along d: ahead of p and behind it, each the largest
    // double when that half-line misses the object.
    struct LineHits
    {
        double  m_ahead;
        double  m_behind;
    };

    LineHits intersect_line(
        const ProceduralObject&     object,
        const Transformd&           object_transform,
        const ShadingRay&           ray,
        const Vector3d&             p,
        const Vector3d&             d)
    {
        const double Miss = std::numeric_limits<double>::max();

        // As the leaf visitors form object-space rays: a unit direction, whose distances
        // are those along d times d's length in the object's space.
        const Vector3d org = object_transform.point_to_local(p);
        const Vector3d dir = object_transform.vector_to_local(d);
        // Dividing by this length turns object-space distances back into units of d. If the
        // instance is scaled by 2, a unit d becomes 0.5 long here, and a hit at local distance 3
        // is reported as 3 / 0.5 = 6. A zero d has no direction to normalize, so callers must not
        // pass one.
        const double scale = norm(dir);
        const Vector3d unit_dir = dir / scale;

        // Two rays are needed because each one covers only distances from 0 up. They take the
        // time, flags and depth of the original ray, so that the object is queried under the same
        // conditions as when it was hit.
        ProceduralObject::IntersectionResult ahead, behind;
        object.intersect(ShadingRay(org, unit_dir, 0.0, Miss, ray.m_time, ray.m_flags, ray.m_depth), ahead);
        object.intersect(ShadingRay(org, -unit_dir, 0.0, Miss, ray.m_time, ray.m_flags, ray.m_depth), behind);

        return LineHits{
            ahead.m_hit ? ahead.m_distance / scale : Miss,
            behind.m_hit ? behind.m_distance / scale : Miss };
    }
}

Intersector::Intersector(
    const TraceContext&             trace_context,
    TextureCache&                   texture_cache,
    const bool                      report_self_intersections)
  : m_trace_context(trace_context)
  , m_texture_cache(texture_cache)
  , m_report_self_intersections(report_self_intersections)
  , m_shading_ray_count(0)
  , m_probe_ray_count(0)
  , m_triangle_tree_traversal_count(0)
{
}

Intersector::~Intersector() = default;

bool Intersector::trace(
    const ShadingRay&               shading_ray,
    ShadingPoint&                   shading_point,
    const ShadingPoint*             parent_shading_point) const
{
    // The point's own ray is overwritten by the reset and changed again during traversal, so
    // tracing that very ray would alter the input while it is being read.
    assert(&shading_ray != &shading_point.m_ray);

    // The counters are mutable and not synchronized: although the queries are const, two threads
    // must not share an intersector.
    ++m_shading_ray_count;

    begin_shading_point(shading_point, shading_ray);
    // The reset leaves the type alone, so it is set here. If no hit replaces it, hit_surface() is
    // false below.
    shading_point.m_primitive_type = ShadingPoint::PrimitiveNone;

    const AssemblyTree& tree = m_trace_context.get_assembly_tree();

    if (const AssemblyTree::Item* item = tree.get_direct_item())
    {
        // No reciprocals are computed on this path, hence the false: the visitor has to work out
        // what the item needs.
        AssemblyLeafVisitor visitor(shading_point, tree, m_triangle_tree_traversal_count, parent_shading_point, false);
        visitor.visit_direct(*item, shading_ray);
    }
    else
    {
        RayInfo3d ray_info;
        const bool has_ray_info = compute_ray_info(tree, shading_ray, ray_info);

        AssemblyLeafVisitor visitor(
            shading_point,
            tree,
            m_triangle_tree_traversal_count,
            parent_shading_point,
            has_ray_info);
        AssemblyTreeIntersector::intersect_no_motion(tree, shading_ray, ray_info, visitor);
    }

    // The visitor left the last instance's ray in the point.
    shading_point.m_ray.m_org = shading_ray.m_org;
    // Only origin and direction are put back. The tmax stays as the traversal left it, which is
    // the hit distance that the warning below prints.
    shading_point.m_ray.m_dir = shading_ray.m_dir;

    // A primitive index is only unique within its object instance, and that one within its
    // assembly instance, so the whole chain must match before the hit counts as the surface the
    // ray left.
    if (m_report_self_intersections &&
        parent_shading_point != nullptr &&
        parent_shading_point->hit_surface() &&
        shading_point.hit_surface() &&
        shading_point.m_primitive_type == parent_shading_point->m_primitive_type &&
        shading_point.m_primitive_index == parent_shading_point->m_primitive_index &&
        shading_point.m_object_instance_index == parent_shading_point->m_object_instance_index &&
        shading_point.m_assembly_instance->get_uid() == parent_shading_point->m_assembly_instance->get_uid())
    {
        LOG_WARNING(global_logger(), "self-intersection detected, distance %e.", shading_point.m_ray.m_tmax);
    }

    // This has to follow the traversal, since a surface hit takes precedence over the medium. A
    // volume point is not a surface hit, so the return value remains false.
    if (!shading_point.hit_surface())
    {
        const ShadingRay::Medium* medium = shading_ray.get_current_medium();
        if (medium != nullptr && medium->get_volume() != nullptr)
            shading_point.m_primitive_type = ShadingPoint::PrimitiveVolume;
    }

    return shading_point.hit_surface();
}

bool Intersector::trace_probe(
    const ShadingRay&               shading_ray,
    const ShadingPoint*             parent_shading_point) const
{
    ++m_probe_ray_count;

    const AssemblyTree& tree = m_trace_context.get_assembly_tree();

    if (const AssemblyTree::Item* item = tree.get_direct_item())
    {
        AssemblyLeafProbeVisitor visitor(tree, m_triangle_tree_traversal_count, parent_shading_point, false);
        // There is no ray to restore afterwards, as the probe visitor is given no shading point
        // and its answer is just hit().
        visitor.visit_direct(*item, shading_ray);
        return visitor.hit();
    }

    RayInfo3d ray_info;
    const bool has_ray_info = compute_ray_info(tree, shading_ray, ray_info);

    AssemblyLeafProbeVisitor visitor(
        tree,
        m_triangle_tree_traversal_count,
        parent_shading_point,
        has_ray_info);
    AssemblyTreeProbeIntersector::intersect_no_motion(tree, shading_ray, ray_info, visitor);

    return visitor.hit();
}

StatisticsVector Intersector::get_statistics() const
{
    // The total is taken once and passed to both entries, so that their shares refer to the same
    // number of rays.
    const std::uint64_t total_ray_count = m_shading_ray_count + m_probe_ray_count;

    Statistics intersection_statistics;
    intersection_statistics.insert("total rays", total_ray_count);
    intersection_statistics.insert(
        std::unique_ptr<RayCountStatisticsEntry>(
            new RayCountStatisticsEntry("shading rays", m_shading_ray_count, total_ray_count)));
    intersection_statistics.insert(
        std::unique_ptr<RayCountStatisticsEntry>(
            new RayCountStatisticsEntry("probe rays", m_probe_ray_count, total_ray_count)));

    StatisticsVector statistics;
    statistics.insert("intersection statistics", intersection_statistics);
    statistics.insert(
        "triangle tree access cache statistics",
        make_dual_stage_cache_stats(ResolvedTreeAccesses{ m_triangle_tree_traversal_count }));

    return statistics;
}

// Clearing m_members marks the lazily computed values as absent. Callers must therefore set their
// own flags after this call, or they would be lost. The primitive type is not touched and is also
// left to the caller.
void Intersector::begin_shading_point(
    ShadingPoint&                   shading_point,
    const ShadingRay&               shading_ray) const
{
    shading_point.m_texture_cache = &m_texture_cache;
    shading_point.m_scene = &m_trace_context.get_scene();
    shading_point.m_ray = shading_ray;
    shading_point.m_members = 0;
}

// The type is passed as an integer because the header only forward-declares ShadingPoint and
// cannot name its nested enumeration. The assembly instance must not be null and must outlive the
// point, which keeps a pointer to it and to its transform sequence.
void Intersector::begin_surface_shading_point(
    ShadingPoint&                   shading_point,
    const ShadingRay&               shading_ray,
    const std::uint32_t             primitive_type,
    const Vector2f&                 bary,
    const AssemblyInstance*         assembly_instance,
    const Transformd&               assembly_instance_transform,
    const std::size_t               object_instance_index,
    const std::size_t               primitive_index) const
{
    begin_shading_point(shading_point, shading_ray);

    shading_point.m_primitive_type = static_cast<ShadingPoint::PrimitiveType>(primitive_type);
    shading_point.m_bary = bary;
    shading_point.m_assembly_instance = assembly_instance;
    shading_point.m_assembly_instance_static_transform = nullptr;
    shading_point.m_assembly_instance_transform = assembly_instance_transform;
    shading_point.m_assembly_instance_transform_is_identity = assembly_instance_transform.is_identity();
    shading_point.m_assembly_instance_transform_seq = &assembly_instance->transform_sequence();
    shading_point.m_object_instance_index = object_instance_index;
    shading_point.m_primitive_index = primitive_index;
}

void Intersector::make_triangle_shading_point(
    ShadingPoint&                   shading_point,
    const ShadingRay&               shading_ray,
    const Vector2f&                 bary,
    const AssemblyInstance*         assembly_instance,
    const Transformd&               assembly_instance_transform,
    const std::size_t               object_instance_index,
    const std::size_t               primitive_index,
    const TriangleMTSupportPlaned&  support_plane) const
{
    begin_surface_shading_point(
        shading_point, shading_ray, ShadingPoint::PrimitiveTriangle, bary,
        assembly_instance, assembly_instance_transform, object_instance_index, primitive_index);

    // The plane is stored together with its flag, after the reset in the call above has cleared
    // the flags.
    shading_point.m_triangle_support_plane = support_plane;
    shading_point.m_members |= ShadingPoint::HasTriangleSupportPlane;
}

// The point, normal and derivatives are taken as given, in world space, and flagged as present so
// that they are not computed from the object. The normal serves as both the geometric and the
// shading normal, and uv also as the barycentric coordinates. dpdu and dpdv must not be zero,
// because they are normalized for the basis.
void Intersector::make_procedural_surface_shading_point(
    ShadingPoint&                   shading_point,
    const ShadingRay&               shading_ray,
    const Vector2f&                 uv,
    const AssemblyInstance*         assembly_instance,
    const Transformd&               assembly_instance_transform,
    const std::size_t               object_instance_index,
    const std::size_t               primitive_index,
    const Vector3d&                 point,
    const Vector3d&                 normal,
    const Vector3d&                 dpdu,
    const Vector3d&                 dpdv) const
{
    begin_surface_shading_point(
        shading_point, shading_ray, ShadingPoint::PrimitiveProceduralSurface, uv,
        assembly_instance, assembly_instance_transform, object_instance_index, primitive_index);

    // The slot is not given: the object's first.
    shading_point.m_primitive_pa = 0;

    shading_point.m_point = point;
    shading_point.m_geometric_normal = normal;
    shading_point.m_original_shading_normal = normal;
    shading_point.m_shading_basis = Basis3d(normal, normalize(dpdu), normalize(dpdv));
    shading_point.m_uv = uv;
    shading_point.m_dpdx = Vector3d(0.0);
    shading_point.m_dpdy = Vector3d(0.0);
    shading_point.m_duvdx = Vector2f(0.0f);
    shading_point.m_duvdy = Vector2f(0.0f);

    shading_point.m_members |=
        ShadingPoint::HasPoint |
        ShadingPoint::HasGeometricNormal |
        ShadingPoint::HasOriginalShadingNormal |
        ShadingPoint::HasShadingBasis |
        ShadingPoint::HasUV0 |
        ShadingPoint::HasScreenSpaceDerivatives;

    // The side by the rule of traced hits, the normal being kept as given.
    shading_point.m_side =
        (dot(shading_ray.m_dir, normal) > 0.0) != shading_point.get_object_instance().must_flip_normals()
            ? ObjectInstance::BackSide
            : ObjectInstance::FrontSide;
}

// Unlike the surface variants this sets no instance or primitive, so those fields must not be read
// from a volume point. The distance becomes the ray's tmax, which places the point along the ray.
void Intersector::make_volume_shading_point(
    ShadingPoint&                   shading_point,
    const ShadingRay&               shading_ray,
    const double                    distance) const
{
    begin_shading_point(shading_point, shading_ray);

    shading_point.m_ray.m_tmax = distance;
    shading_point.m_primitive_type = ShadingPoint::PrimitiveVolume;
}

void Intersector::fixed_offset(
    const Vector3d&                 p,
    Vector3d                        n,
    Vector3d&                       front,
    Vector3d&                       back)
{
    // An ordinary coordinate uses only the sign of n, so its length does not matter. A tiny one
    // moves by n * TinyCoordinate, which needs a unit normal to have a known size, so the cost of
    // normalizing is paid only then.
    if (std::fabs(p[0]) < TinyCoordinate || std::fabs(p[1]) < TinyCoordinate || std::fabs(p[2]) < TinyCoordinate)
        n = normalize(n);

    front = push(p, n, InitialStep);
    // Negating n also flips the sign bit of a zero component. With n[0] = 0, a p[0] of 1.0 thus
    // still moves up by 8 steps in front, to about 1 + 1.8e-15, and down by 8 steps in back.
    back = push(p, -n, InitialStep);
}

void Intersector::adaptive_offset(
    const TriangleMTSupportPlaned&  support_plane,
    const Vector3d&                 p,
    Vector3d                        n,
    Vector3d&                       front,
    Vector3d&                       back)
{
    // Each side searches on its own from p, so the two points may end up at different distances
    // from the plane.
    front = adaptive_offset(support_plane, p, n);
    back = adaptive_offset(support_plane, p, -n);
}

Vector3d Intersector::refine(
    const ProceduralObject&         object,
    const Transformd&               object_transform,
    const ShadingRay&               ray,
    const Vector3d&                 point,
    const Vector3d&                 direction)
{
    // Traced from afar, the point carries the rounding of the whole ray; from the point
    // itself, the object's test is as exact as the point's coordinates.
    const LineHits hits = intersect_line(object, object_transform, ray, point, direction);

    // The nearer of the two hits wins, and a tie goes to the one ahead. With hits 0.003 ahead and
    // 0.001 behind, the point moves back by 0.001 * direction. The distances are already in units
    // of direction, which therefore needs no unit length.
    if (hits.m_behind < hits.m_ahead)
        return point - hits.m_behind * direction;

    // When both half-lines miss, both distances are the largest double. The comparison above is
    // then false, and this test keeps that value out of the arithmetic.
    return hits.m_ahead < std::numeric_limits<double>::max() ? point + hits.m_ahead * direction : point;
}

Vector3d Intersector::adaptive_offset(
    const ProceduralObject&         object,
    const Transformd&               object_transform,
    const ShadingRay&               ray,
    const Vector3d&                 p,
    const Vector3d&                 n)
{
    // The push scales tiny coordinates by the components of n, so their fixed amount holds only
    // for a unit normal. n must not be zero.
    const Vector3d unit_n = normalize(n);

    // The object's own test decides, with the origin that the leaf visitors will give
    // it: rays leaving the point along n's side then find the surface behind them.
    return push_off_surface(p, unit_n, InitialStep, [&](const Vector3d& r)
    {
        // The test runs again after every push, at the cost of two object queries each time. The
        // steps of 8, 16 and 32 add up, so the third try is 56 units away from p. If no try
        // succeeds, the last point is returned.
        const LineHits hits = intersect_line(object, object_transform, ray, r, unit_n);
        // The miss needs its own test: when neither half-line hits, both distances are equal and
        // the second comparison alone would keep pushing.
        return hits.m_ahead == std::numeric_limits<double>::max() || hits.m_behind < hits.m_ahead;
    });
}

}   // namespace renderer
