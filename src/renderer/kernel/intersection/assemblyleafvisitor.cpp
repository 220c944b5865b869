#include "renderer/kernel/intersection/assemblyleafvisitor.h"

#include "renderer/kernel/intersection/curveleafvisitor.h"
#include "renderer/kernel/intersection/curvetree.h"
#include "renderer/kernel/intersection/embreescene.h"
#include "renderer/kernel/intersection/triangleleafvisitor.h"
#include "renderer/kernel/intersection/triangletree.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/object/proceduralobject.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/math/bvh/bvh_compactintersector.h"
#include "foundation/math/beziercurveintersector.h"
#include "foundation/math/bvh/bvh_intersector.h"
#include "foundation/math/transform.h"
#include "foundation/platform/system.h"

using namespace foundation;

namespace renderer
{

namespace
{
    // The items of a leaf, consecutive in the tree's items.
    const AssemblyTree::Item* get_items(const AssemblyTree& tree, const AssemblyTree::NodeType& node)
    {
        return tree.get_items().data() + node.get_item_index();
    }

    // Whether the ray leaves a surface of this very instance, and then starts exactly off
    // the surface, unless its object instance biases rays.
    inline bool starts_off_surface(
        const AssemblyInstance&     assembly_instance,
        const ShadingPoint*         parent_shading_point)
    {
        return
            parent_shading_point != nullptr &&
            parent_shading_point->hit_surface() &&
            &parent_shading_point->get_assembly_instance() == &assembly_instance &&
            parent_shading_point->get_object_instance().get_ray_bias_method() == ObjectInstance::RayBiasMethodNone;
    }

    // The origin and direction of the ray in the space of the assembly instance whose
    // transform at the ray's time is given. Inlined into both visitors: the call and its
    // register shuffles cost about 20 instructions per ray.
    __attribute__((always_inline)) inline void compute_assembly_instance_ray(
        const AssemblyInstance&     assembly_instance,
        const Transformd&           transform,
        const bool                  identity,
        const ShadingPoint*         parent_shading_point,
        const ShadingRay&           ray,
        Vector3d&                   local_org,
        Vector3d&                   local_dir)
    {
        local_dir = identity ? ray.m_dir : transform.vector_to_local(ray.m_dir);

        if (starts_off_surface(assembly_instance, parent_shading_point))
            local_org = parent_shading_point->get_offset_point(local_dir);
        else local_org = identity ? ray.m_org : transform.point_to_local(ray.m_org);
    }

    // The assembly-space ray in the space of a procedural object instance, with the
    // direction of unit length that procedural objects take: a distance along it is the
    // local ray's parameter times the scale.
    ShadingRay make_object_space_ray(const ShadingRay& local_ray, const Transformd& transform, double& scale)
    {
        const Vector3d dir = transform.vector_to_local(local_ray.m_dir);
        scale = norm(dir);

        return ShadingRay(
            transform.point_to_local(local_ray.m_org),
            dir / scale,
            local_ray.m_tmin * scale,
            local_ray.m_tmax * scale,
            local_ray.m_time,
            local_ray.m_flags,
            local_ray.m_depth);
    }

    // The ray of a probe in the space of an instance, with the traced ray's time, type
    // and depth, for the structures that take the whole ray.
    ShadingRay make_local_probe_ray(const Ray3d& local_ray, const ShadingRay& ray)
    {
        return ShadingRay(local_ray.m_org, local_ray.m_dir, local_ray.m_tmin, local_ray.m_tmax, ray.m_time, ray.m_flags, ray.m_depth);
    }

    // The item's transform at the ray's time.
    const Transformd& get_transform(const AssemblyTree::Item& item, const ShadingRay& ray, Transformd& scratch)
    {
        return item.m_static_transform != nullptr
            ? *item.m_static_transform
            : item.m_transform_sequence.evaluate(ray.m_time.m_absolute, scratch);
    }

    // The assembly-space ray as curve trees are walked: in single precision, with the
    // matrix that takes it to ray space, where curves are intersected.
    struct CurveTreeRay
    {
        const Ray3f     m_ray;
        const RayInfo3f m_ray_info;
        const Matrix4f  m_ray_space_matrix;

        explicit CurveTreeRay(const Ray3d& ray)
          : m_ray(ray)
          , m_ray_info(RayInfo3d(ray))
          , m_ray_space_matrix(make_ray_space_matrix(m_ray))
        {
        }

        template <typename Visitor>
        void intersect(const CurveTree& tree, Visitor& visitor) const
        {
            bvh::Intersector<CurveTree, Visitor, Ray3f>::intersect_no_motion(tree, m_ray, m_ray_info, visitor);
        }
    };

    // The reciprocals and signs of the direction of the ray in the item's space: those of
    // the scene-space ray when the walk computed them (they are null otherwise) and the
    // item's transform is the identity, the direction being the same.
    RayInfo3d local_ray_info(
        const AssemblyTree::Item&   item,
        const Ray3d&                local_ray,
        const RayInfo3d*            ray_info)
    {
        return ray_info != nullptr && item.m_static_identity ? *ray_info : RayInfo3d(local_ray);
    }

    // Whether the compact form is walked in AVX2, asked of the processor once, when the
    // library loads.
    const bool UseAvx2Walk = System::can_run_avx2();

    // The walk of the item's triangle tree: its compact form when it has one and the ray
    // suits it (that walk needs no reciprocals), otherwise its hierarchy, through moving
    // boxes when it holds moving triangles at the ray's normalized time, or, when the
    // compact form is all the tree keeps, the compact form's walk of any ray. Inlined into
    // both walks of each visitor, as a call costs about a tenth of the set-up.
    template <typename Visitor>
    __attribute__((always_inline)) inline void intersect_triangle_tree(
        const AssemblyTree::Item&   item,
        const Ray3d&                ray,
        const double                ray_time,
        const RayInfo3d*            ray_info,
        Visitor&                    visitor)
    {
        typedef bvh::Intersector<TriangleTree, Visitor, Ray3d> Intersector;
        typedef bvh::CompactIntersector<Visitor> CompactIntersector;

        const TriangleTree& tree = *item.m_triangle_tree;

        if (!tree.m_compact_nodes.empty() && CompactIntersector::is_supported(ray))
        {
            if (UseAvx2Walk)
                CompactIntersector::intersect_avx2(tree.m_compact_nodes.data(), ray, visitor);
            else CompactIntersector::intersect(tree.m_compact_nodes.data(), ray, visitor);
        }
        else if (tree.m_nodes.empty())
            CompactIntersector::intersect_any_ray(tree.m_compact_nodes.data(), ray, visitor);
        else
        {
            const RayInfo3d local_info = local_ray_info(item, ray, ray_info);
            if (tree.m_moving_triangle_count == 0)
                Intersector::intersect_no_motion(tree, ray, local_info, visitor);
            else Intersector::intersect_motion(tree, ray, local_info, ray_time, visitor);
        }
    }
}


//
// AssemblyLeafVisitor class implementation.
//

bool AssemblyLeafVisitor::visit(
    const AssemblyTree::NodeType&   node,
    const ShadingRay&               ray,
    const RayInfo3d&                ray_info,
    double&                         distance)
{
    // The part of the hit record that the walks of one instance write, kept aside while
    // they run: the distance and, of a hit, what was hit.
    struct PrimitiveHit
    {
        double                          m_distance;
        ShadingPoint::PrimitiveType     m_primitive_type;
        std::uint32_t                   m_members;
        Vector2f                        m_bary;
        std::size_t                     m_object_instance_index;
        std::size_t                     m_primitive_index;
        TriangleMTSupportPlaned         m_triangle_support_plane;

        explicit PrimitiveHit(const ShadingPoint& point)
          : m_distance(point.m_ray.m_tmax)
          , m_primitive_type(point.m_primitive_type)
          , m_members(point.m_members)
        {
            if (m_primitive_type == ShadingPoint::PrimitiveNone)
                return;

            m_bary = point.m_bary;
            m_object_instance_index = point.m_object_instance_index;
            m_primitive_index = point.m_primitive_index;
            if (m_members & ShadingPoint::HasTriangleSupportPlane)
                m_triangle_support_plane = point.m_triangle_support_plane;
        }

        void restore(ShadingPoint& point) const
        {
            point.m_ray.m_tmax = m_distance;
            point.m_primitive_type = m_primitive_type;
            point.m_members = m_members;

            if (m_primitive_type == ShadingPoint::PrimitiveNone)
                return;

            point.m_bary = m_bary;
            point.m_object_instance_index = m_object_instance_index;
            point.m_primitive_index = m_primitive_index;
            if (m_members & ShadingPoint::HasTriangleSupportPlane)
                point.m_triangle_support_plane = m_triangle_support_plane;
        }
    };

    ShadingPoint& point = m_shading_point;
    ShadingRay& local_ray = point.m_ray;

    const AssemblyTree::Item* items = get_items(m_tree, node);
    const std::size_t item_count = node.get_item_count();

    for (std::size_t i = 0; i < item_count; ++i)
    {
        const AssemblyTree::Item& item = items[i];
        const AssemblyInstance& assembly_instance = *item.m_assembly_instance;

        if ((ray.m_flags & assembly_instance.get_vis_flags()) == 0)
            continue;

        Transformd scratch;
        const Transformd& transform = get_transform(item, ray, scratch);

        compute_assembly_instance_ray(
            assembly_instance, transform, item.m_static_identity, m_parent_shading_point, ray,
            local_ray.m_org, local_ray.m_dir);

        // The walks write any hit they keep into the point; it is undone unless strictly
        // nearer than the closest hit of the instances before (one at the same distance,
        // within rounding, loses).
        const PrimitiveHit closest_hit(point);
        point.m_primitive_type = ShadingPoint::PrimitiveNone;
        point.m_members = 0;

        if (item.m_triangle_tree != nullptr)
        {
            ++m_triangle_tree_traversal_count;
            TriangleLeafVisitor visitor(*item.m_triangle_tree, point);
            intersect_triangle_tree(
                item, local_ray, static_cast<double>(local_ray.m_time.m_normalized), m_has_ray_info ? &ray_info : nullptr, visitor);
            visitor.read_hit_triangle_data();
        }
        else if (item.m_embree_scene != nullptr)
            item.m_embree_scene->intersect(point);

        // Curves compete with the triangles hit so far.
        if (item.m_curve_tree != nullptr)
            intersect_curves(*item.m_curve_tree);

        if (point.m_primitive_type != ShadingPoint::PrimitiveNone && local_ray.m_tmax < closest_hit.m_distance)
            set_assembly_instance(item, transform);
        else closest_hit.restore(point);

        if (item.m_has_procedural_objects && item.m_assembly->has_frame_data())
            intersect_procedural_objects(item, transform);
    }

    distance = local_ray.m_tmax;
    return true;
}

void AssemblyLeafVisitor::visit_direct(const AssemblyTree::Item& item, const ShadingRay& ray)
{
    // visit() on the one leaf, knowing its one item: an identity that does not move, a
    // triangle tree and nothing else. The point's ray is the traced one, its origin
    // moved off the surface that the ray leaves; there is no earlier hit to keep aside.
    const AssemblyInstance& assembly_instance = *item.m_assembly_instance;

    if ((ray.m_flags & assembly_instance.get_vis_flags()) == 0)
        return;

    ShadingPoint& point = m_shading_point;
    ShadingRay& local_ray = point.m_ray;

    if (starts_off_surface(assembly_instance, m_parent_shading_point))
        local_ray.m_org = m_parent_shading_point->get_offset_point(ray.m_dir);

    ++m_triangle_tree_traversal_count;
    TriangleLeafVisitor visitor(*item.m_triangle_tree, point);
    intersect_triangle_tree(
        item, local_ray, static_cast<double>(local_ray.m_time.m_normalized), nullptr, visitor);
    visitor.read_hit_triangle_data();

    // Rounding may put a hit at the ray's tmax, which the walk does not keep.
    if (point.m_primitive_type != ShadingPoint::PrimitiveNone && local_ray.m_tmax < ray.m_tmax)
        set_assembly_instance(item, *item.m_static_transform);
    else
    {
        local_ray.m_tmax = ray.m_tmax;
        point.m_primitive_type = ShadingPoint::PrimitiveNone;
        point.m_members = 0;
    }
}

void AssemblyLeafVisitor::set_assembly_instance(const AssemblyTree::Item& item, const Transformd& transform) const
{
    ShadingPoint& point = m_shading_point;
    point.m_assembly_instance = item.m_assembly_instance;
    point.m_assembly_instance_static_transform = item.m_static_transform;
    if (item.m_static_transform == nullptr)
        point.m_assembly_instance_transform = transform;
    point.m_assembly_instance_transform_is_identity = item.m_static_identity;
    point.m_assembly_instance_transform_seq = &item.m_transform_sequence;
}

void AssemblyLeafVisitor::intersect_curves(const CurveTree& tree) const
{
    const CurveTreeRay curve_ray(m_shading_point.m_ray);
    CurveLeafVisitor visitor(tree, curve_ray.m_ray_space_matrix, m_shading_point);
    curve_ray.intersect(tree, visitor);
}

void AssemblyLeafVisitor::intersect_procedural_objects(const AssemblyTree::Item& item, const Transformd& transform) const
{
    ShadingPoint& point = m_shading_point;
    const ShadingRay& local_ray = point.m_ray;
    const IndexedObjectInstanceArray& procedural_instances = item.m_assembly->get_procedural_object_instances();

    for (std::size_t j = 0; j < procedural_instances.size(); ++j)
    {
        const ObjectInstance& object_instance = *procedural_instances[j].first;

        if ((local_ray.m_flags & object_instance.get_vis_flags()) == 0)
            continue;

        // Procedural objects compete with the closest hit so far, the ray's tmax.
        const Transformd& object_transform = object_instance.get_transform();
        double scale;
        const ShadingRay object_ray = make_object_space_ray(local_ray, object_transform, scale);

        ProceduralObject::IntersectionResult result;
        static_cast<const ProceduralObject*>(object_instance.get_object())->intersect(object_ray, result);

        const double hit_distance = result.m_distance / scale;

        if (result.m_hit && hit_distance < local_ray.m_tmax)
        {
            point.m_ray.m_tmax = hit_distance;
            point.m_primitive_type = ShadingPoint::PrimitiveProceduralSurface;
            point.m_bary = result.m_uv;
            set_assembly_instance(item, transform);
            point.m_object_instance_index = procedural_instances[j].second;
            point.m_primitive_index = 0;
            point.m_primitive_pa = result.m_material_slot;
            point.m_procedural_geometric_normal = object_transform.normal_to_parent(result.m_geometric_normal);
            point.m_procedural_shading_normal = object_transform.normal_to_parent(result.m_shading_normal);
            point.m_uv = result.m_uv;
            point.m_members = 0;
        }
    }
}


//
// AssemblyLeafProbeVisitor class implementation.
//

bool AssemblyLeafProbeVisitor::visit(
    const AssemblyTree::NodeType&   node,
    const ShadingRay&               ray,
    const RayInfo3d&                ray_info,
    double&                         distance)
{
    const AssemblyTree::Item* items = get_items(m_tree, node);
    const std::size_t item_count = node.get_item_count();

    for (std::size_t i = 0; i < item_count; ++i)
    {
        const AssemblyTree::Item& item = items[i];
        const AssemblyInstance& assembly_instance = *item.m_assembly_instance;

        if ((ray.m_flags & assembly_instance.get_vis_flags()) == 0)
            continue;

        Transformd scratch;
        const Transformd& transform = get_transform(item, ray, scratch);

        Vector3d local_org, local_dir;
        compute_assembly_instance_ray(
            assembly_instance, transform, item.m_static_identity, m_parent_shading_point, ray, local_org, local_dir);
        const Ray3d local_ray(local_org, local_dir, ray.m_tmin, ray.m_tmax);

        if (item.m_triangle_tree != nullptr)
        {
            ++m_triangle_tree_traversal_count;
            const double ray_time = static_cast<double>(ray.m_time.m_normalized);
            TriangleLeafProbeVisitor visitor(*item.m_triangle_tree, ray_time, ray.m_flags);
            intersect_triangle_tree(item, local_ray, ray_time, m_has_ray_info ? &ray_info : nullptr, visitor);

            if (visitor.hit())
            {
                m_hit = true;
                return false;
            }
        }
        else if (item.m_embree_scene != nullptr && item.m_embree_scene->occlude(make_local_probe_ray(local_ray, ray)))
        {
            m_hit = true;
            return false;
        }

        if (item.m_curve_tree != nullptr)
        {
            const CurveTreeRay curve_ray(local_ray);
            CurveLeafProbeVisitor visitor(*item.m_curve_tree, curve_ray.m_ray_space_matrix, ray.m_flags);
            curve_ray.intersect(*item.m_curve_tree, visitor);

            if (visitor.hit())
            {
                m_hit = true;
                return false;
            }
        }

        const Assembly& assembly = *item.m_assembly;
        if (!item.m_has_procedural_objects || !assembly.has_frame_data())
            continue;

        const IndexedObjectInstanceArray& procedural_instances = assembly.get_procedural_object_instances();
        const ShadingRay local_shading_ray = make_local_probe_ray(local_ray, ray);

        for (std::size_t j = 0; j < procedural_instances.size(); ++j)
        {
            const ObjectInstance& object_instance = *procedural_instances[j].first;

            if ((ray.m_flags & object_instance.get_vis_flags()) == 0)
                continue;

            double scale;
            const ShadingRay object_ray = make_object_space_ray(local_shading_ray, object_instance.get_transform(), scale);

            if (static_cast<const ProceduralObject*>(object_instance.get_object())->intersect(object_ray))
            {
                m_hit = true;
                return false;
            }
        }
    }

    distance = ray.m_tmax;
    return true;
}

void AssemblyLeafProbeVisitor::visit_direct(const AssemblyTree::Item& item, const ShadingRay& ray)
{
    // As AssemblyLeafVisitor::visit_direct().
    const AssemblyInstance& assembly_instance = *item.m_assembly_instance;

    if ((ray.m_flags & assembly_instance.get_vis_flags()) == 0)
        return;

    const Ray3d local_ray(
        starts_off_surface(assembly_instance, m_parent_shading_point)
            ? m_parent_shading_point->get_offset_point(ray.m_dir)
            : ray.m_org,
        ray.m_dir,
        ray.m_tmin,
        ray.m_tmax);

    ++m_triangle_tree_traversal_count;
    const double ray_time = static_cast<double>(ray.m_time.m_normalized);
    TriangleLeafProbeVisitor visitor(*item.m_triangle_tree, ray_time, ray.m_flags);
    intersect_triangle_tree(item, local_ray, ray_time, nullptr, visitor);
    m_hit = visitor.hit();
}

}   // namespace renderer
