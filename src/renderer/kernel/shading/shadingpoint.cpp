#include "renderer/kernel/shading/shadingpoint.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"

#include <algorithm>
#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    // Where the ray's normalized time falls among the poses of m motion segments: the
    // pose before it and the weight of the pose after it. A time of 1 (or beyond)
    // takes the last pose.
    struct MotionStep
    {
        std::size_t m_pose;
        float       m_fraction;
    };

    MotionStep compute_motion_step(const std::size_t m, const float time)
    {
        if (m == 0)
            return MotionStep{ 0, 0.0f };

        const float x = static_cast<float>(m) * std::min(std::max(time, 0.0f), 1.0f);
        const std::size_t pose = std::min(static_cast<std::size_t>(x), m - 1);

        return MotionStep{ pose, x - static_cast<float>(pose) };
    }

    using PoseGetter = Vector3f (StaticTriangleTess::*)(const std::size_t, const std::size_t) const;

    // An element's value at the motion step. Pose 0 is the rest value, pose k the
    // channel's pose k - 1; without a pose channel the element does not move.
    Vector3f interpolate_poses(
        const StaticTriangleTess&   tess,
        const Vector3f&             rest,
        const bool                  has_poses,
        const PoseGetter            get_pose,
        const std::size_t           index,
        const MotionStep&           step,
        const bool                  renormalize)
    {
        if (!has_poses || (step.m_pose == 0 && step.m_fraction == 0.0f))
            return rest;

        const Vector3f before = step.m_pose == 0 ? rest : (tess.*get_pose)(index, step.m_pose - 1);
        const Vector3f after = (tess.*get_pose)(index, step.m_pose);
        const Vector3f value = before * (1.0f - step.m_fraction) + after * step.m_fraction;

        return renormalize ? normalize(value) : value;
    }

    // The normal of the points' plane under the object instance's and the assembly
    // instance's transforms, not normalized.
    Vector3d face_normal_to_world(
        const Vector3f&     v0,
        const Vector3f&     v1,
        const Vector3f&     v2,
        const Transformd&   object_instance_transform,
        const Transformd&   assembly_instance_transform)
    {
        const Vector3d n = cross(Vector3d(v1 - v0), Vector3d(v2 - v0));
        return assembly_instance_transform.normal_to_parent(object_instance_transform.normal_to_parent(n));
    }

    template <typename T>
    T blend(const float u, const float v, const T& x0, const T& x1, const T& x2)
    {
        return x0 * (1.0f - u - v) + x1 * u + x2 * v;
    }

    bool is_finite(const Vector3d& v)
    {
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }
}

void ShadingPoint::fetch_source_geometry() const
{
    assert(hit_surface());

    m_assembly = m_assembly_instance->get_assembly();
    m_object_instance = m_assembly->object_instances().get_by_index(m_object_instance_index);
    m_object = m_object_instance->get_object();

    if (is_curve_primitive())
        m_primitive_pa = 0;
    else if (is_triangle_primitive())
        fetch_triangle_source_geometry();

    m_members |= HasSourceGeometry;
}

void ShadingPoint::fetch_triangle_source_geometry() const
{
    const StaticTriangleTess& tess = static_cast<const MeshObject*>(m_object)->get_static_triangle_tess();
    const Triangle& triangle = tess.m_primitives[m_primitive_index];

    m_primitive_pa = triangle.m_pa;

    if (triangle.has_vertex_attributes() && tess.get_uv_vertex_count() > 0)
    {
        m_v0_uv = tess.get_uv_vertex(triangle.m_a0);
        m_v1_uv = tess.get_uv_vertex(triangle.m_a1);
        m_v2_uv = tess.get_uv_vertex(triangle.m_a2);
    }
    else
    {
        m_v0_uv = Vector2f(0.0f, 0.0f);
        m_v1_uv = Vector2f(1.0f, 0.0f);
        m_v2_uv = Vector2f(0.0f, 1.0f);
    }

    const MotionStep step = compute_motion_step(tess.get_motion_segment_count(), m_ray.m_time.m_normalized);

    const auto vertex_at_time = [&tess, &step](const std::uint32_t i)
    {
        return interpolate_poses(
            tess, tess.m_vertices[i], tess.has_vertex_poses(), &StaticTriangleTess::get_vertex_pose, i, step, false);
    };

    m_v0 = vertex_at_time(triangle.m_v0);
    m_v1 = vertex_at_time(triangle.m_v1);
    m_v2 = vertex_at_time(triangle.m_v2);

    if (triangle.m_n0 != Triangle::NoIndex && triangle.m_n1 != Triangle::NoIndex && triangle.m_n2 != Triangle::NoIndex)
    {
        const auto normal_at_time = [&tess, &step](const std::uint32_t i)
        {
            return interpolate_poses(
                tess, tess.m_vertex_normals[i], tess.has_vertex_normal_poses(), &StaticTriangleTess::get_vertex_normal_pose, i, step, true);
        };

        m_n0 = normal_at_time(triangle.m_n0);
        m_n1 = normal_at_time(triangle.m_n1);
        m_n2 = normal_at_time(triangle.m_n2);

        m_members |= HasTriangleVertexNormals;
    }

    // Tangents go with the vertices.
    if (triangle.has_vertex_attributes() && tess.get_tangent_count() > 0)
    {
        const auto tangent_at_time = [&tess, &step](const std::uint32_t i)
        {
            return interpolate_poses(
                tess, tess.get_tangent(i), tess.has_vertex_tangent_poses(), &StaticTriangleTess::get_vertex_tangent_pose, i, step, true);
        };

        m_t0 = tangent_at_time(triangle.m_v0);
        m_t1 = tangent_at_time(triangle.m_v1);
        m_t2 = tangent_at_time(triangle.m_v2);

        m_members |= HasTriangleVertexTangents;
    }
}

void ShadingPoint::compute_point() const
{
    m_point = m_ray.point_at(m_ray.m_tmax);
    m_members |= HasPoint;
}

void ShadingPoint::compute_world_space_triangle_vertices() const
{
    const ObjectInstance& object_instance = get_object_instance();
    const Transformd& transform = object_instance.get_transform();

    m_v0_w = m_assembly_instance_transform.point_to_parent(transform.point_to_parent(Vector3d(m_v0)));
    m_v1_w = m_assembly_instance_transform.point_to_parent(transform.point_to_parent(Vector3d(m_v1)));
    m_v2_w = m_assembly_instance_transform.point_to_parent(transform.point_to_parent(Vector3d(m_v2)));

    m_members |= HasWorldSpaceTriangleVertices;
}

void ShadingPoint::compute_triangle_support_plane() const
{
    // Taken to the assembly's space as the triangle trees take their vertices.
    const Transformd& transform = get_object_instance().get_transform();

    m_triangle_support_plane =
        TriangleMTSupportPlaned(
            TriangleMT<float>(
                transform.point_to_parent(m_v0),
                transform.point_to_parent(m_v1),
                transform.point_to_parent(m_v2)));

    m_members |= HasTriangleSupportPlane;
}

void ShadingPoint::compute_normals() const
{
    if (is_triangle_primitive())
        compute_triangle_normals();
    else if (is_curve_primitive())
    {
        m_geometric_normal = normalize(-m_ray.m_dir);
        m_original_shading_normal = m_geometric_normal;
    }
    else if (is_procedural_surface_primitive())
    {
        m_geometric_normal = normalize(m_assembly_instance_transform.normal_to_parent(m_procedural_geometric_normal));
        m_original_shading_normal = normalize(m_assembly_instance_transform.normal_to_parent(m_procedural_shading_normal));
    }

    const double d = dot(m_ray.m_dir, m_geometric_normal);

    m_side =
        (d > 0.0) != get_object_instance().must_flip_normals()
            ? ObjectInstance::BackSide
            : ObjectInstance::FrontSide;

    // The geometric normal faces the ray's origin, the shading normal its side.
    if (d > 0.0)
        m_geometric_normal = -m_geometric_normal;

    if (dot(m_geometric_normal, m_original_shading_normal) < 0.0)
        m_original_shading_normal = -m_original_shading_normal;

    m_members |= HasGeometricNormal | HasOriginalShadingNormal;
}

void ShadingPoint::compute_triangle_normals() const
{
    const ObjectInstance& object_instance = get_object_instance();
    const Transformd& transform = object_instance.get_transform();

    m_geometric_normal =
        m_members & HasWorldSpaceTriangleVertices
            ? normalize(cross(m_v1_w - m_v0_w, m_v2_w - m_v0_w))
            : normalize(face_normal_to_world(m_v0, m_v1, m_v2, transform, m_assembly_instance_transform));

    if (m_members & HasTriangleVertexNormals)
    {
        const Vector3d n(blend(m_bary[0], m_bary[1], m_n0, m_n1, m_n2));
        m_original_shading_normal =
            normalize(m_assembly_instance_transform.normal_to_parent(transform.normal_to_parent(n)));

        // The vertex normals define the front.
        if (dot(m_original_shading_normal, m_geometric_normal) < 0.0)
            m_geometric_normal = -m_geometric_normal;
    }
    else m_original_shading_normal = m_geometric_normal;
}

void ShadingPoint::compute_shading_basis() const
{
    const Vector3d& n = get_original_shading_normal();

    Vector3d tangent;

    if (is_triangle_primitive() && (m_members & HasTriangleVertexTangents))
    {
        const Vector3d t(blend(m_bary[0], m_bary[1], m_t0, m_t1, m_t2));
        tangent = m_assembly_instance_transform.vector_to_parent(get_object_instance().get_transform().vector_to_parent(t));
    }
    else tangent = get_dpdu(0);

    m_shading_basis.build(n, tangent);

    // A tangent along the normal leaves nothing to build the tangents from.
    if (!is_finite(m_shading_basis.get_tangent_u()) || !is_finite(m_shading_basis.get_tangent_v()))
        m_shading_basis.build(n);

    m_members |= HasShadingBasis;
}

void ShadingPoint::compute_uv() const
{
    if (is_curve_primitive())
        m_uv = m_bary;
    else if (is_triangle_primitive())
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        m_uv = blend(m_bary[0], m_bary[1], m_v0_uv, m_v1_uv, m_v2_uv);
    }

    // Other primitives keep the coordinates stored by the intersector.
    m_members |= HasUV0;
}

void ShadingPoint::compute_world_space_partial_derivatives() const
{
    if (is_triangle_primitive())
    {
        get_uv(0);

        const float ds0 = m_v0_uv[0] - m_v2_uv[0];
        const float dt0 = m_v0_uv[1] - m_v2_uv[1];
        const float ds1 = m_v1_uv[0] - m_v2_uv[0];
        const float dt1 = m_v1_uv[1] - m_v2_uv[1];
        const float det = ds0 * dt1 - dt0 * ds1;

        if (det != 0.0f)
        {
            const double rcp_det = 1.0 / det;

            get_world_space_vertex(0);
            const Vector3d dp02 = m_v0_w - m_v2_w;
            const Vector3d dp12 = m_v1_w - m_v2_w;

            const Vector3d& n = get_original_shading_normal();
            const auto tangential = [&n](const Vector3d& x) { return x - dot(x, n) * n; };

            m_dpdu = tangential((static_cast<double>(dt1) * dp02 - static_cast<double>(dt0) * dp12) * rcp_det);
            m_dpdv = tangential((static_cast<double>(ds0) * dp12 - static_cast<double>(ds1) * dp02) * rcp_det);

            if (m_members & HasTriangleVertexNormals)
            {
                const Vector3d dn02(m_n0 - m_n2);
                const Vector3d dn12(m_n1 - m_n2);
                const Transformd& transform = get_object_instance().get_transform();

                m_dndu = m_assembly_instance_transform.normal_to_parent(transform.normal_to_parent(
                    (static_cast<double>(dt1) * dn02 - static_cast<double>(dt0) * dn12) * rcp_det));
                m_dndv = m_assembly_instance_transform.normal_to_parent(transform.normal_to_parent(
                    (static_cast<double>(ds0) * dn12 - static_cast<double>(ds1) * dn02) * rcp_det));
            }
            else
            {
                m_dndu = Vector3d(0.0);
                m_dndv = Vector3d(0.0);
            }

            m_members |= HasWorldSpaceDerivatives;
            return;
        }
    }

    // Procedural surfaces, curves and triangles of degenerate texture coordinates: an
    // orthonormal frame around the shading normal.
    const Vector3d& n = get_original_shading_normal();
    const double s = std::copysign(1.0, n.z);
    const double a = -1.0 / (s + n.z);
    const double b = n.x * n.y * a;

    m_dpdu = Vector3d(b, s + n.y * n.y * a, -n.y);
    m_dpdv = Vector3d(1.0 + s * n.x * n.x * a, s * b, -s * n.x);
    m_dndu = Vector3d(0.0);
    m_dndv = Vector3d(0.0);

    m_members |= HasWorldSpaceDerivatives;
}

void ShadingPoint::compute_screen_space_partial_derivatives() const
{
    m_dpdx = Vector3d(0.0);
    m_dpdy = Vector3d(0.0);
    m_duvdx = Vector2f(0.0f);
    m_duvdy = Vector2f(0.0f);

    m_members |= HasScreenSpaceDerivatives;

    if (!m_ray.m_has_differentials)
        return;

    const Vector3d& p = get_point();
    const Vector3d& n = get_original_shading_normal();

    const double dot_x = dot(n, m_ray.m_rx.m_dir);
    const double dot_y = dot(n, m_ray.m_ry.m_dir);
    if (dot_x == 0.0 || dot_y == 0.0)
        return;

    // Where the differential rays meet the tangent plane.
    const double tx = dot(p - m_ray.m_rx.m_org, n) / dot_x;
    const double ty = dot(p - m_ray.m_ry.m_org, n) / dot_y;
    m_dpdx = m_ray.m_rx.point_at(tx) - p;
    m_dpdy = m_ray.m_ry.point_at(ty) - p;

    // The two axes along which the tangent plane projects best.
    std::size_t axis0, axis1;
    if (std::fabs(n.z) > std::max(std::fabs(n.x), std::fabs(n.y)))
    {
        axis0 = 0;
        axis1 = 1;
    }
    else if (std::fabs(n.x) < std::fabs(n.y))
    {
        axis0 = 0;
        axis1 = 2;
    }
    else
    {
        axis0 = 1;
        axis1 = 2;
    }

    const Vector3d& dpdu = get_dpdu(0);
    const Vector3d& dpdv = get_dpdv(0);

    const float det = static_cast<float>(dpdu[axis0] * dpdv[axis1] - dpdu[axis1] * dpdv[axis0]);
    if (det == 0.0f)
        return;

    const double rcp_det = 1.0 / det;

    m_duvdx = Vector2f(
        static_cast<float>((dpdv[axis1] * m_dpdx[axis0] - m_dpdx[axis1] * dpdv[axis0]) * rcp_det),
        static_cast<float>((dpdu[axis0] * m_dpdx[axis1] - m_dpdx[axis0] * dpdu[axis1]) * rcp_det));
    m_duvdy = Vector2f(
        static_cast<float>((dpdv[axis1] * m_dpdy[axis0] - m_dpdy[axis1] * dpdv[axis0]) * rcp_det),
        static_cast<float>((dpdu[axis0] * m_dpdy[axis1] - m_dpdy[axis0] * dpdu[axis1]) * rcp_det));
}

void ShadingPoint::compute_alpha() const
{
    m_alpha[0] = 1.0f;

    if (is_triangle_primitive() || is_procedural_surface_primitive())
    {
        const Vector2f& uv = get_uv(0);

        const Source* object_alpha_map = get_object().get_alpha_map();
        if (object_alpha_map != nullptr)
        {
            Alpha alpha;
            object_alpha_map->evaluate(*m_texture_cache, SourceInputs(uv), alpha);
            m_alpha[0] *= alpha[0];
        }

        const Material* material = get_material();
        if (material != nullptr)
        {
            const Source* material_alpha_map = material->get_uncached_alpha_map();
            if (material_alpha_map != nullptr)
            {
                Alpha alpha;
                material_alpha_map->evaluate(*m_texture_cache, SourceInputs(uv), alpha);
                m_alpha[0] *= alpha[0];
            }
        }
    }

    m_members |= HasAlpha;
}

void ShadingPoint::compute_per_vertex_color() const
{
    m_color = Color3f(1.0f);
    m_members |= HasPerVertexColor;
}

void ShadingPoint::fetch_materials() const
{
    m_material = nullptr;
    m_opposite_material = nullptr;

    if (hit_volume())
    {
        const ShadingRay::Medium* medium = m_ray.get_current_medium();
        if (medium != nullptr)
        {
            m_material = medium->m_material;
            m_opposite_material = medium->m_material;
        }
    }
    else if (get_primitive_attribute_index() != Triangle::NoIndex)
    {
        const std::size_t index = m_primitive_pa;
        const ObjectInstance& object_instance = get_object_instance();
        const MaterialArray& front = object_instance.get_front_materials();
        const MaterialArray& back = object_instance.get_back_materials();

        const Material* front_material = index < front.size() ? front[index] : nullptr;
        const Material* back_material = index < back.size() ? back[index] : nullptr;

        const bool front_side = get_side() == ObjectInstance::FrontSide;
        m_material = front_side ? front_material : back_material;
        m_opposite_material = front_side ? back_material : front_material;
    }

    m_members |= HasMaterials;
}

void ShadingPoint::refine_and_offset() const
{
    if (m_members & HasRefinedPoints)
        return;

    assert(hit_surface());

    // Rays leave the point in the assembly instance's space.
    const Vector3d local_org = m_assembly_instance_transform.point_to_local(m_ray.m_org);
    const Vector3d local_dir = m_assembly_instance_transform.vector_to_local(m_ray.m_dir);
    const Vector3d p = local_org + m_ray.m_tmax * local_dir;

    if (is_triangle_primitive())
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        const TriangleMTSupportPlaned& support_plane = get_triangle_support_plane();
        const Vector3d refined = Intersector::refine(support_plane, p, local_dir);

        const Vector3d n = cross(Vector3d(m_v1 - m_v0), Vector3d(m_v2 - m_v0));
        m_refined_normal = get_object_instance().get_transform().normal_to_parent(n);
        if (dot(local_dir, m_refined_normal) >= 0.0)
            m_refined_normal = -m_refined_normal;

        Intersector::adaptive_offset(support_plane, refined, m_refined_normal, m_front_point, m_back_point);
    }
    else if (is_curve_primitive())
    {
        m_refined_normal = -normalize(local_dir);
        m_front_point = p + 1.0e-6 * m_refined_normal;
        m_back_point = p - 1.0e-6 * m_refined_normal;
    }
    else
    {
        m_refined_normal = -normalize(local_dir);
        m_front_point = p;
        m_back_point = p;
    }

    m_members |= HasRefinedPoints;
}

Vector3d ShadingPoint::get_biased_point(const Vector3d& direction) const
{
    const ObjectInstance& object_instance = get_object_instance();
    const double distance = object_instance.get_ray_bias_distance();

    switch (object_instance.get_ray_bias_method())
    {
      case ObjectInstance::RayBiasMethodNormal:
        {
            const Vector3d& n = get_geometric_normal();
            return dot(direction, n) > 0.0 ? get_point() + distance * n : get_point() - distance * n;
        }

      case ObjectInstance::RayBiasMethodIncomingDirection:
        if (!(m_members & HasBiasedPoint))
        {
            m_biased_point = get_point() + distance * m_ray.m_dir;
            m_members |= HasBiasedPoint;
        }
        return m_biased_point;

      case ObjectInstance::RayBiasMethodOutgoingDirection:
        return get_point() + distance * normalize(direction);

      default:
        if (!(m_members & HasBiasedPoint))
        {
            m_biased_point = get_point();
            m_members |= HasBiasedPoint;
        }
        return m_biased_point;
    }
}

void ShadingPoint::flip_side()
{
    // The same point, reached along the opposite direction.
    const double t = m_ray.m_tmax;

    m_ray.m_org += 2.0 * t * m_ray.m_dir;
    m_ray.m_dir = -m_ray.m_dir;

    m_ray.m_rx.m_org += 2.0 * t * m_ray.m_rx.m_dir;
    m_ray.m_rx.m_dir = -m_ray.m_rx.m_dir;

    m_ray.m_ry.m_org += 2.0 * t * m_ray.m_ry.m_dir;
    m_ray.m_ry.m_dir = -m_ray.m_ry.m_dir;

    m_members = 0;
}

}   // namespace renderer
