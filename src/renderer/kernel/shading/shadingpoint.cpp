/*
 * Works out, on demand, what shading asks about the place a ray reached: source triangle, normals,
 * texture coordinates, derivatives, materials and starting points for new rays. Results stay in
 * fields of the point, and bits of m_members tell which of them are valid, so a step fetches what
 * it depends on whatever the order of the requests. Source geometry feeds the normals, the normals
 * decide the side, and the side picks the material. Const methods write these fields without
 * locking, so one thread at a time may use a point. Separate parts fill OSL's globals, plant
 * values from outside and poison a point for debugging.
 */
#include "renderer/kernel/shading/shadingpoint.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/motionstep.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/material/ibasismodifier.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/proceduralobject.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/transformsequence.h"

#include <OSL/oslconfig.h>
#include <OSL/shaderglobals.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace foundation;

namespace renderer
{

namespace
{
    // An element's value at the motion step. Pose 0 is the rest value, pose k the
    // channel's pose k - 1 (element i's poses start at i times the segment count);
    // without a pose channel the element does not move.
    Vector3f interpolate_poses(
        const Vector3f&             rest,
        const TessChannelView&      poses,
        const std::size_t           segment_count,
        const std::size_t           index,
        const MotionStep&           step,
        const bool                  renormalize)
    {
        // Rest also stands in for step 0 at fraction 0, which spares static meshes and rays at
        // shutter open the channel reads and the normalization.
        if (!poses.exists() || (step.m_step == 0 && step.m_fraction == 0.0f))
            return rest;

        // With 2 segments, element 3 owns channel entries 6 and 7. Step 1 blends entry 6 with
        // entry 7, while step 0 blends the rest value with entry 6, because the rest value is not
        // in the channel.
        const std::size_t first = index * segment_count;
        const Vector3f before = step.m_step == 0 ? rest : poses.get<Vector3f>(first + step.m_step - 1);
        const Vector3f after = poses.get<Vector3f>(first + step.m_step);
        const Vector3f value = before * (1.0f - step.m_fraction) + after * step.m_fraction;

        // A blend of two unit vectors is shorter than one unit, so directions are normalized
        // again. Positions must not be.
        return renormalize ? normalize(value) : value;
    }

    // Calls f with the mesh's view of its channels: the one found at frame begin, or
    // outside frames one found now. Inlined, as is f, at each of its callers.
    template <typename F>
    __attribute__((always_inline)) inline void with_shading_view(const MeshObject& mesh, const F& f)
    {
        // A view made on the spot is a temporary that dies when f returns, so f must not keep a
        // reference or a pointer to it.
        const TessShadingView* view = mesh.get_frame_shading_view();
        if (view != nullptr)
            f(*view);
        else f(mesh.get_static_triangle_tess().make_shading_view());
    }

    // Inlined: out of line, the call and the return through memory cost as much as it.
    template <typename T>
    __attribute__((always_inline)) inline T blend(const float u, const float v, const T& x0, const T& x1, const T& x2)
    {
        // The weights are 1 - u - v for the first vertex, u for the second and v for the third: u
        // = v = 0.25 gives 0.5, 0.25 and 0.25. Every caller has to pass its vertex values in that
        // order.
        return x0 * (1.0f - u - v) + x1 * u + x2 * v;
    }

    // Compared as bytes, which is cheaper than as floats.
    inline bool same_bits(const Vector3f& lhs, const Vector3f& rhs)
    {
        // Differences in bits only, such as 0 against -0, count as unequal; the caller then blends
        // the normals, which is slower but still right.
        return std::memcmp(&lhs, &rhs, sizeof(Vector3f)) == 0;
    }

    // One infinite or NaN component is enough to reject the vector.
    bool is_finite(const Vector3d& v)
    {
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }

    // The texture coordinates of vertex i of a triangle that has none.
    inline Vector2f default_uv(const std::size_t i)
    {
        // The vertices get (0, 0), (1, 0) and (0, 1), so that interpolating them gives back the
        // barycentric coordinates themselves.
        return Vector2f(i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
    }

    // The texture-space edges of a triangle from its third vertex, and their determinant.
    struct UVEdges
    {
        // The determinant is computed from the four members declared before it, so it has to stay
        // last. The default coordinates give the edges (0, -1) and (1, -1), and a determinant of
        // 1.
        float   m_ds0, m_dt0, m_ds1, m_dt1, m_det;

        // Coordinates that are collinear or coincide make the determinant zero. The constructor
        // accepts them, but d_du() and d_dv() divide by it, so callers test it first.
        UVEdges(const Vector2f& uv0, const Vector2f& uv1, const Vector2f& uv2)
          : m_ds0(uv0[0] - uv2[0])
          , m_dt0(uv0[1] - uv2[1])
          , m_ds1(uv1[0] - uv2[0])
          , m_dt1(uv1[1] - uv2[1])
          , m_det(m_ds0 * m_dt1 - m_dt0 * m_ds1)
        {
        }

        // The derivatives with respect to u and v of a quantity of these edge differences.
        Vector3d d_du(const Vector3d& d02, const Vector3d& d12) const
        {
            // Solves d02 = ds0 * du + dt0 * dv and d12 = ds1 * du + dt1 * dv for du by Cramer's
            // rule. With the default coordinates this comes to d12 - d02, the edge from the first
            // vertex to the second.
            return (static_cast<double>(m_dt1) * d02 - static_cast<double>(m_dt0) * d12) * (1.0 / m_det);
        }

        Vector3d d_dv(const Vector3d& d02, const Vector3d& d12) const
        {
            // The other unknown of the same system. With the default coordinates it is -d02, the
            // edge from the first vertex to the third.
            return (static_cast<double>(m_ds0) * d12 - static_cast<double>(m_ds1) * d02) * (1.0 / m_det);
        }
    };
}

void ShadingPoint::fetch_source_geometry() const
{
    // The body lives in an inlined function so that fetch_materials() can have its own copy, while
    // the other users share this out-of-line one.
    fill_source_geometry();
}

__attribute__((always_inline)) inline void ShadingPoint::fill_source_geometry() const
{
    // Volume hits have no object instance to look up, so callers must rule them out before they
    // ask for source geometry.
    assert(hit_surface());

    // Each lookup needs the one before it: the assembly holds the object instances, and the object
    // instance knows its object.
    m_assembly = m_assembly_instance->get_assembly();
    m_object_instance = m_assembly->get_object_instance(m_object_instance_index);
    m_object = m_object_instance->get_object();
    // A null pointer stands for the identity, and the object_..._to_... helpers test for it to
    // skip the multiplication. The field means nothing until this function has run.
    m_object_instance_transform = m_object_instance->transform_is_identity() ? nullptr : &m_object_instance->get_transform();

    if (is_curve_primitive())
        m_primitive_pa = 0;
    else if (is_triangle_primitive())
    {
        const MeshObject& mesh = *static_cast<const MeshObject*>(m_object);
        with_shading_view(mesh, [this, &mesh](const TessShadingView& view) __attribute__((always_inline)) { fetch_triangle_source_geometry(mesh, view); });
    }

    // Set at the end, once every field it vouches for is filled. Code called from here must
    // therefore not ask for source geometry, or it would start all over again.
    m_members |= HasSourceGeometry;
}

// Inlined into fill_source_geometry(), its only caller.
__attribute__((always_inline)) inline void ShadingPoint::fetch_triangle_source_geometry(const MeshObject& mesh, const TessShadingView& view) const
{
    // The vertices, normals and indices come from the tessellation, while texture coordinates,
    // tangents and poses come from the view of its channels.
    const StaticTriangleTess& tess = mesh.get_static_triangle_tess();
    const Triangle& triangle = tess.m_primitives[m_primitive_index];

    m_primitive_pa = triangle.m_pa;

    // Both conditions matter: the triangle must have attribute indices, and the mesh must have
    // coordinates for them to point at. The flag set here later tells real coordinates from the
    // default ones.
    if (triangle.has_vertex_attributes() && view.m_uvs.m_count > 0)
    {
        m_v0_uv = view.m_uvs.get<Vector2f>(triangle.m_a0);
        m_v1_uv = view.m_uvs.get<Vector2f>(triangle.m_a1);
        m_v2_uv = view.m_uvs.get<Vector2f>(triangle.m_a2);
        m_members |= HasTriangleVertexUVs;
    }
    else
    {
        m_v0_uv = default_uv(0);
        m_v1_uv = default_uv(1);
        m_v2_uv = default_uv(2);
    }

    // One missing index is enough to do without vertex normals, since a blend needs all three.
    const bool has_vertex_normals =
        triangle.m_n0 != Triangle::NoIndex && triangle.m_n1 != Triangle::NoIndex && triangle.m_n2 != Triangle::NoIndex;
    const bool has_vertex_tangents = triangle.has_vertex_attributes() && view.m_tangents.m_count > 0;

    // The rest values; a mesh with motion then takes its pose at the ray's time.
    m_v0 = tess.m_vertices[triangle.m_v0];
    m_v1 = tess.m_vertices[triangle.m_v1];
    m_v2 = tess.m_vertices[triangle.m_v2];

    if (has_vertex_normals)
    {
        m_n0 = tess.m_vertex_normals[triangle.m_n0];
        m_n1 = tess.m_vertex_normals[triangle.m_n1];
        m_n2 = tess.m_vertex_normals[triangle.m_n2];
    }

    // Tangents go with the vertices.
    if (has_vertex_tangents)
    {
        m_t0 = view.m_tangents.get<Vector3f>(triangle.m_v0);
        m_t1 = view.m_tangents.get<Vector3f>(triangle.m_v1);
        m_t2 = view.m_tangents.get<Vector3f>(triangle.m_v2);
    }

    // The flags are raised before the poses are applied, because pose_triangle_source_geometry()
    // reads them to know which vectors to move.
    if (has_vertex_normals)
        m_members |= HasTriangleVertexNormals;

    if (has_vertex_tangents)
        m_members |= HasTriangleVertexTangents;

    // This has to be the last step, as it starts from the rest values stored above and overwrites
    // them.
    if (view.m_motion_segment_count > 0)
        pose_triangle_source_geometry(triangle, view);
}

// Out of line, since static meshes never need it.
__attribute__((noinline)) void ShadingPoint::pose_triangle_source_geometry(const Triangle& triangle, const TessShadingView& view) const
{
    const std::size_t segment_count = view.m_motion_segment_count;
    // One step serves all the vectors of the triangle, so positions, normals and tangents belong
    // to the same instant.
    const MotionStep step = find_motion_step(m_ray.m_time.m_normalized, segment_count);
    // Replaces a rest value by its value at that step. When the mesh lacks the channel, the rest
    // value stays: a mesh with vertex poses but no normal poses keeps its rest normals.
    const auto pose = [&](Vector3f& value, const TessChannelView& poses, const std::uint32_t i, const bool renormalize)
    {
        value = interpolate_poses(value, poses, segment_count, i, step, renormalize);
    };

    pose(m_v0, view.m_vertex_poses, triangle.m_v0, false);
    pose(m_v1, view.m_vertex_poses, triangle.m_v1, false);
    pose(m_v2, view.m_vertex_poses, triangle.m_v2, false);

    if (m_members & HasTriangleVertexNormals)
    {
        pose(m_n0, view.m_vertex_normal_poses, triangle.m_n0, true);
        pose(m_n1, view.m_vertex_normal_poses, triangle.m_n1, true);
        pose(m_n2, view.m_vertex_normal_poses, triangle.m_n2, true);
    }

    if (m_members & HasTriangleVertexTangents)
    {
        // Tangents are indexed by the position indices here too, as they were when the rest values
        // were read.
        pose(m_t0, view.m_vertex_tangent_poses, triangle.m_v0, true);
        pose(m_t1, view.m_vertex_tangent_poses, triangle.m_v1, true);
        pose(m_t2, view.m_vertex_tangent_poses, triangle.m_v2, true);
    }
}

// Goes through the vertices at the ray's time, so on a moving mesh the triangle is the one the ray
// met and not the rest triangle.
void ShadingPoint::compute_world_space_triangle_vertices() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();

    m_v0_w = object_point_to_world(Vector3d(m_v0));
    m_v1_w = object_point_to_world(Vector3d(m_v1));
    m_v2_w = object_point_to_world(Vector3d(m_v2));

    m_members |= HasWorldSpaceTriangleVertices;
}

void ShadingPoint::compute_world_space_point_velocity() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();

    // The hit point is taken back to object space first, so that the motion of the mesh and that
    // of the assembly instance can be applied to it separately.
    const Transformd& object_transform = get_object_instance().get_transform();

    // Object-space positions at shutter open and close: the mesh's first and last poses,
    // or the hit point itself when the geometry does not move.
    const Vector3d point_in_object =
        object_transform.point_to_local(assembly_instance_transform().point_to_local(get_point()));
    // Both ends start at the same place, so geometry without poses contributes nothing and only
    // the assembly instance can move the point.
    Vector3d open_point = point_in_object;
    Vector3d close_point = point_in_object;

    if (is_triangle_primitive())
    {
        const MeshObject& mesh = *static_cast<const MeshObject*>(m_object);

        with_shading_view(mesh, [&](const TessShadingView& view)
        {
            const std::size_t segment_count = view.m_motion_segment_count;

            if (segment_count >= 1 && view.m_vertex_poses.exists())
            {
                const StaticTriangleTess& tess = mesh.get_static_triangle_tess();
                const Triangle& triangle = tess.m_primitives[m_primitive_index];

                // Uses the barycentric coordinates of the hit at any pose, and so follows the same
                // spot of the triangle as its vertices move.
                const auto blend_pose = [&](const MotionStep& step)
                {
                    const auto vertex = [&](const std::uint32_t i)
                    {
                        return interpolate_poses(tess.m_vertices[i], view.m_vertex_poses, segment_count, i, step, false);
                    };

                    return Vector3d(blend(m_bary[0], m_bary[1], vertex(triangle.m_v0), vertex(triangle.m_v1), vertex(triangle.m_v2)));
                };

                // Step 0 at fraction 0 is the rest pose. With 2 segments, the other end is step 1
                // at fraction 1, which puts all the weight on the second entry of the channel, the
                // last pose.
                open_point = blend_pose(MotionStep{ 0, 0.0f });
                close_point = blend_pose(MotionStep{ segment_count - 1, 1.0f });
            }
        });
    }

    // The object instance's transform does not depend on time, so one transform serves both ends.
    open_point = object_transform.point_to_parent(open_point);
    close_point = object_transform.point_to_parent(close_point);

    const TransformSequence& sequence = get_assembly_instance_transform_sequence();
    const Camera* camera = get_scene().get_active_camera();

    // With fewer than two keys, or without a camera to give the shutter times, the instance counts
    // as still and both ends go through the same transform. Any difference left then comes from
    // the mesh.
    if (sequence.size() < 2 || camera == nullptr)
    {
        open_point = assembly_instance_transform().point_to_parent(open_point);
        close_point = assembly_instance_transform().point_to_parent(close_point);
    }
    else
    {
        // One scratch transform is enough, because the first result is used up before the second
        // evaluation.
        Transformd scratch;
        open_point = sequence.evaluate(camera->get_shutter_open_begin_time(), scratch).point_to_parent(open_point);
        close_point = sequence.evaluate(camera->get_shutter_close_end_time(), scratch).point_to_parent(close_point);
    }

    // The difference covers the whole shutter interval: going from (1, 0, 0) to (3, 0, 0) gives
    // (2, 0, 0), however long the shutter stays open.
    m_point_velocity = close_point - open_point;
    m_members |= HasWorldSpacePointVelocity;
}

void ShadingPoint::compute_triangle_support_plane() const
{
    // Taken to the assembly's space as the triangle trees take their vertices.
    const Transformd& transform = get_object_instance().get_transform();

    // The object-space vertices must have been fetched by now; refine() sees to that before it
    // asks for the plane.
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
    // The shared out-of-line copy, as with the source geometry; fetch_materials() inlines the body
    // instead.
    fill_normals();
}

__attribute__((always_inline)) inline void ShadingPoint::fill_normals() const
{
    if (is_triangle_primitive())
        compute_triangle_normals();
    else if (is_curve_primitive())
    {
        // A curve has no surface normal to offer, so it is treated as facing the ray. The dot
        // product below is then negative, and neither normal gets flipped.
        m_geometric_normal = normalize(-m_ray.m_dir);
        m_original_shading_normal = m_geometric_normal;
    }
    else if (is_procedural_surface_primitive())
    {
        // The procedural normals are stored in the assembly's space, so only the assembly
        // instance's transform remains to be applied.
        m_geometric_normal = normalize(assembly_instance_transform().normal_to_parent(m_procedural_geometric_normal));
        m_original_shading_normal = normalize(assembly_instance_transform().normal_to_parent(m_procedural_shading_normal));
    }

    // Has to be taken before the normal is turned towards the ray, since afterwards the sign would
    // no longer tell the side.
    const double d = dot(m_ray.m_dir, m_geometric_normal);

    // A ray along the normal (d > 0) hits the back, one against it the front, and an instance that
    // flips its normals swaps the two: d = 0.7 on such an instance gives the front side.
    m_side =
        (d > 0.0) != get_object_instance().must_flip_normals()
            ? ObjectInstance::BackSide
            : ObjectInstance::FrontSide;

    // The geometric normal faces the ray's origin, the shading normal its side.
    if (d > 0.0)
        m_geometric_normal = -m_geometric_normal;

    // This runs after the geometric normal has been turned, so that both normals end up in the
    // same hemisphere, the one the ray comes from.
    if (dot(m_geometric_normal, m_original_shading_normal) < 0.0)
        m_original_shading_normal = -m_original_shading_normal;

    m_members |= HasGeometricNormal | HasOriginalShadingNormal;
}

// Inlined into compute_normals(), its only caller.
__attribute__((always_inline)) inline void ShadingPoint::compute_triangle_normals() const
{
    if (!(m_members & HasSourceGeometry))
        fetch_source_geometry();

    // Normalized only here, because the cached vector keeps the length of the cross product.
    const Vector3d& ng = get_assembly_geometric_normal();
    m_geometric_normal =
        normalize(m_assembly_instance_transform_is_identity ? ng : assembly_instance_transform().normal_to_parent(ng));

    if (m_members & HasTriangleVertexNormals)
    {
        // A faceted triangle, of one normal at its three vertices, has nothing to blend.
        const Vector3d n(same_bits(m_n0, m_n1) && same_bits(m_n1, m_n2) ? m_n0 : blend(m_bary[0], m_bary[1], m_n0, m_n1, m_n2));
        // A blend of unit normals is shorter than one unit, and transforms may scale it as well,
        // so it is normalized last.
        m_original_shading_normal = normalize(object_normal_to_world(n));

        // The vertex normals define the front.
        if (dot(m_original_shading_normal, m_geometric_normal) < 0.0)
            m_geometric_normal = -m_geometric_normal;
    }
    else m_original_shading_normal = m_geometric_normal;
}

// Inlined into its two callers, compute_normals() and refine().
__attribute__((always_inline)) inline const Vector3d& ShadingPoint::get_assembly_geometric_normal() const
{
    if (!(m_members & HasAssemblyGeometricNormal))
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        // The order of the edges fixes the direction: counterclockwise vertices seen from a point
        // make the normal face that point. The length is twice the triangle's area in object
        // space, and zero for a degenerate triangle.
        m_assembly_geometric_normal = object_normal_to_assembly(cross(Vector3d(m_v1 - m_v0), Vector3d(m_v2 - m_v0)));
        m_members |= HasAssemblyGeometricNormal;
    }

    return m_assembly_geometric_normal;
}

void ShadingPoint::compute_shading_basis() const
{
    // Comes first for a reason: compute_normals(), which provides this normal, also fetches a
    // triangle's source geometry, and that raises the tangent flag tested below.
    const Vector3d& n = get_original_shading_normal();

    Vector3d tangent;

    if (is_triangle_primitive() && (m_members & HasTriangleVertexTangents))
    {
        tangent = object_vector_to_world(Vector3d(blend(m_bary[0], m_bary[1], m_t0, m_t1, m_t2)));
    }
    else
    {
        // Without vertex tangents the basis follows the direction in which u grows, so that it
        // lines up with the texture.
        if (!(m_members & HasWorldSpaceDpdu))
            fill_world_space_partial_derivative(HasWorldSpaceDpdu);
        tangent = m_dpdu;
    }

    m_shading_basis.build(n, tangent);

    // A tangent along the normal leaves nothing to build the tangents from. Only v needs
    // a look: u = n x v is finite when v is, n being a unit vector.
    if (!is_finite(m_shading_basis.get_tangent_v()))
        m_shading_basis.build(n);

    // Bump and normal maps of the material perturb the basis of triangle hits.
    if (is_triangle_primitive())
    {
        // The modifier gets the basis as an argument because HasShadingBasis is not set yet:
        // asking this point for its shading basis from inside modify() would lead back into this
        // function without end.
        const Material* material = get_material();
        if (material != nullptr && material->has_render_data())
        {
            // The modifier is part of the render data, so a material without them leaves the basis
            // unperturbed.
            const IBasisModifier* modifier = material->get_render_data().m_basis_modifier.get();
            if (modifier != nullptr)
                m_shading_basis = modifier->modify(get_texture_cache(), m_shading_basis, *this);
        }
    }

    m_members |= HasShadingBasis;
}

void ShadingPoint::compute_uv() const
{
    // On a curve the intersection parameters serve directly as texture coordinates.
    if (is_curve_primitive())
        m_uv = m_bary;
    else if (is_triangle_primitive())
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        // Triangles without coordinates need no special case, since their default vertex values
        // make this blend return the barycentric coordinates.
        m_uv = blend(m_bary[0], m_bary[1], m_v0_uv, m_v1_uv, m_v2_uv);
    }

    // Other primitives keep the coordinates stored by the intersector.
    m_members |= HasUV0;
}

void ShadingPoint::compute_world_space_partial_derivative(const Members member) const
{
    fill_world_space_partial_derivative(member);
}

__attribute__((always_inline)) inline void ShadingPoint::fill_world_space_partial_derivative(const Members member) const
{
    // Handles one derivative per call. The flag passed in names it: HasWorldSpaceDpdv selects
    // dpdv, and callers otherwise pass HasWorldSpaceDpdu.
    const bool along_v = member == HasWorldSpaceDpdv;
    Vector3d& derivative = along_v ? m_dpdv : m_dpdu;

    if (is_triangle_primitive())
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        // From the object-space edges, then carried to world space as a vector.
        const auto from_edges = [&](const UVEdges& edges) __attribute__((always_inline))
        {
            // The edges are formed in double precision and from the third vertex, as UVEdges forms
            // those of the texture coordinates. The two sets must match, or the solution is wrong.
            const Vector3d dp02 = Vector3d(m_v0) - Vector3d(m_v2);
            const Vector3d dp12 = Vector3d(m_v1) - Vector3d(m_v2);
            const Vector3d d = object_vector_to_world(along_v ? edges.d_dv(dp02, dp12) : edges.d_du(dp02, dp12));

            // In the tangent plane of the shading normal.
            const Vector3d& n = get_original_shading_normal();
            // Removes the part along n, which a unit normal makes a plain subtraction: d = (1, 0,
            // 1) with n = (0, 0, 1) leaves (1, 0, 0).
            derivative = d - dot(d, n) * n;
            m_members |= member;
        };

        // Without texture coordinates, the edges of the default ones are constants that
        // the compiler folds into the derivatives, exactly.
        if (!(m_members & HasTriangleVertexUVs))
        {
            from_edges(UVEdges(default_uv(0), default_uv(1), default_uv(2)));
            return;
        }

        const UVEdges edges(m_v0_uv, m_v1_uv, m_v2_uv);

        // A zero determinant means that the coordinates do not span the texture plane, and no
        // derivative can be solved for. Such triangles fall through to the frame below.
        if (edges.m_det != 0.0f)
        {
            from_edges(edges);
            return;
        }
    }

    // Procedural surfaces, curves and triangles of degenerate texture coordinates: an
    // orthonormal frame around the shading normal.
    const Vector3d& n = get_original_shading_normal();
    // Taking the sign of n.z keeps the magnitude of s + n.z at 1 or more, so the division is sound
    // for every unit normal, including (0, 0, -1).
    const double s = std::copysign(1.0, n.z);
    const double a = -1.0 / (s + n.z);
    const double b = n.x * n.y * a;

    // For n = (0, 0, 1), s is 1, a is -0.5 and b is 0, which gives (1, 0, 0) along v and (0, 1, 0)
    // along u. That agrees with u = n x v, the rule of the shading basis.
    derivative =
        along_v
            ? Vector3d(1.0 + s * n.x * n.x * a, s * b, -s * n.x)
            : Vector3d(b, s + n.y * n.y * a, -n.y);
    m_members |= member;
}

void ShadingPoint::compute_normal_partial_derivatives() const
{
    // Zero is the answer for flat triangles and for every other primitive, so it is stored first
    // and replaced only where the normal varies.
    m_dndu = Vector3d(0.0);
    m_dndv = Vector3d(0.0);

    // Only interpolated vertex normals vary over a triangle of proper texture coordinates.
    if (is_triangle_primitive())
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        const UVEdges edges(m_v0_uv, m_v1_uv, m_v2_uv);

        // Triangles without texture coordinates pass as well, as the default ones have a
        // determinant of 1.
        if (edges.m_det != 0.0f && (m_members & HasTriangleVertexNormals))
        {
            const Vector3d dn02(m_n0 - m_n2);
            const Vector3d dn12(m_n1 - m_n2);

            // These are the derivatives of the blended normal before it is normalized; the result
            // keeps the length that the transforms give it.
            m_dndu = object_normal_to_world(edges.d_du(dn02, dn12));
            m_dndv = object_normal_to_world(edges.d_dv(dn02, dn12));
        }
    }

    m_members |= HasNormalDerivatives;
}

void ShadingPoint::compute_screen_space_partial_derivatives() const
{
    // The flag goes up together with the zeros, so each early return below leaves a valid answer
    // that is not computed again: no change across the pixel.
    m_dpdx = Vector3d(0.0);
    m_dpdy = Vector3d(0.0);
    m_duvdx = Vector2f(0.0f);
    m_duvdy = Vector2f(0.0f);

    m_members |= HasScreenSpaceDerivatives;

    if (!m_ray.m_has_differentials)
        return;

    const Vector3d& p = get_point();
    const Vector3d& n = get_original_shading_normal();

    // A zero dot product means that a differential ray runs parallel to the tangent plane and
    // never meets it. One such ray is enough to leave all four derivatives at zero.
    const double dot_x = dot(n, m_ray.m_rx.m_dir);
    const double dot_y = dot(n, m_ray.m_ry.m_dir);
    if (dot_x == 0.0 || dot_y == 0.0)
        return;

    // Where the differential rays meet the tangent plane.
    const double tx = dot(p - m_ray.m_rx.m_org, n) / dot_x;
    const double ty = dot(p - m_ray.m_ry.m_org, n) / dot_y;
    // How far the hit moves when the ray shifts to its neighbour in x or y, measured on the
    // tangent plane and not on the real surface.
    m_dpdx = m_ray.m_rx.point_at(tx) - p;
    m_dpdy = m_ray.m_ry.point_at(ty) - p;

    // The two axes along which the tangent plane projects best.
    std::size_t axis0, axis1;
    // Drops the axis along which the normal is longest. For n = (0.1, 0.2, 0.9) that is z, which
    // leaves x and y; dropping a short one could flatten the plane to a line and make the system
    // below singular.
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

    // Determinant of the 2 x 2 system that expresses a step on the plane as du * dpdu + dv * dpdv.
    // It is tested as a float, so a value too small for a float counts as zero too, and only the
    // texture derivatives then stay zero.
    const float det = static_cast<float>(dpdu[axis0] * dpdv[axis1] - dpdu[axis1] * dpdv[axis0]);
    if (det == 0.0f)
        return;

    const double rcp_det = 1.0 / det;

    // Cramer's rule again. With dpdu = (2, 0), dpdv = (0, 1) and dpdx = (1, 0) on the two axes,
    // the determinant is 2 and the result is (0.5, 0): half a unit of u per step in x.
    m_duvdx = Vector2f(
        static_cast<float>((dpdv[axis1] * m_dpdx[axis0] - m_dpdx[axis1] * dpdv[axis0]) * rcp_det),
        static_cast<float>((dpdu[axis0] * m_dpdx[axis1] - m_dpdx[axis0] * dpdu[axis1]) * rcp_det));
    m_duvdy = Vector2f(
        static_cast<float>((dpdv[axis1] * m_dpdy[axis0] - m_dpdy[axis1] * dpdv[axis0]) * rcp_det),
        static_cast<float>((dpdu[axis0] * m_dpdy[axis1] - m_dpdy[axis0] * dpdu[axis1]) * rcp_det));
}

void ShadingPoint::apply_alpha_maps() const
{
    // Both maps multiply into m_alpha, which must hold a value on entry. No flag is set here, so
    // the caller has to make sure that this runs once per hit, or the maps would count twice.
    // Starting from 1, an object map of 0.5 and a material map of 0.5 leave 0.25.
    const Source* object_alpha_map = get_object().get_alpha_map();
    if (object_alpha_map != nullptr)
    {
        Alpha alpha;
        object_alpha_map->evaluate(*m_texture_cache, SourceInputs(get_uv(0)), alpha);
        m_alpha[0] *= alpha[0];
    }

    const Material* material = get_material();
    if (material != nullptr)
    {
        // Resolved at frame begin; a material used outside a frame looks it up.
        const Source* material_alpha_map =
            material->has_render_data()
                ? material->get_render_data().m_alpha_map
                : material->get_uncached_alpha_map();
        if (material_alpha_map != nullptr)
        {
            Alpha alpha;
            material_alpha_map->evaluate(*m_texture_cache, SourceInputs(get_uv(0)), alpha);
            m_alpha[0] *= alpha[0];
        }
    }
}

void ShadingPoint::compute_per_vertex_color() const
{
    // Every point gets white, the neutral factor for anything multiplied by it.
    m_color = Color3f(1.0f);
    m_members |= HasPerVertexColor;
}

void ShadingPoint::fetch_materials() const
{
    // Null is a regular outcome: a ray outside any medium, or a triangle without a material slot,
    // keeps both pointers null, so callers must test them.
    m_material = nullptr;
    m_opposite_material = nullptr;

    if (hit_volume())
    {
        const ShadingRay::Medium* medium = m_ray.get_current_medium();
        if (medium != nullptr)
        {
            // Inside a volume there are no sides, so both pointers name the material of the ray's
            // current medium.
            m_material = medium->m_material;
            m_opposite_material = medium->m_material;
        }
    }
    else
    {
        // Inlined: the materials are the first thing asked for at most hits.
        if (!(m_members & HasSourceGeometry))
            fill_source_geometry();

        if (m_primitive_pa != Triangle::NoIndex)
        {
            const Material* front_material = m_object_instance->get_material(m_primitive_pa, ObjectInstance::FrontSide);
            const Material* back_material = m_object_instance->get_material(m_primitive_pa, ObjectInstance::BackSide);

            // The side is decided along with the normals, so they have to be known first. A point
            // whose geometric normal was planted by ShadingPointBuilder skips this and relies on
            // the side given to set_side().
            if (!(m_members & HasGeometricNormal))
                fill_normals();

            const bool front_side = m_side == ObjectInstance::FrontSide;
            // The opposite material is the one the ray would have met from the other side of the
            // same primitive.
            m_material = front_side ? front_material : back_material;
            m_opposite_material = front_side ? back_material : front_material;
        }
    }

    m_members |= HasMaterials;
}

void ShadingPoint::refine_and_offset() const
{
    // Called for what they leave in the cache: the first call refines the point, and the second
    // reuses that and only adds its own offset.
    get_front_point();
    get_back_point();
}

void ShadingPoint::refine() const
{
    // Rays leave the point in the assembly instance's space; under the identity, the
    // same sum gives the world-space point, shared with get_point().
    const Vector3d local_org = world_point_to_assembly(m_ray.m_org);
    const Vector3d local_dir = world_vector_to_assembly(m_ray.m_dir);
    const Vector3d p = m_assembly_instance_transform_is_identity ? get_point() : local_org + m_ray.m_tmax * local_dir;

    if (is_triangle_primitive())
    {
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        // The computed hit lies slightly off the triangle because of rounding, so it is moved onto
        // the support plane before any offset is taken from it.
        m_refined_point = Intersector::refine(get_triangle_support_plane(), p, local_dir);

        m_refined_normal = get_assembly_geometric_normal();
        // Turned against the incoming direction, so that the front point lies on the side the ray
        // came from and the back point beyond the surface. A grazing direction with a zero dot
        // product flips it as well.
        if (dot(local_dir, m_refined_normal) >= 0.0)
            m_refined_normal = -m_refined_normal;
    }
    else if (is_procedural_surface_primitive())
    {
        // The object and its instance are read through fields that only the source geometry fills.
        if (!(m_members & HasSourceGeometry))
            fetch_source_geometry();

        // Back onto the surface by the object's own test, as triangles are moved onto
        // their plane; the normal then gives the sides, whatever the incoming direction.
        m_refined_point =
            Intersector::refine(get_procedural_object(), m_object_instance->get_transform(), m_ray, p, local_dir);

        const Vector3d& n = get_geometric_normal();
        m_refined_normal = m_assembly_instance_transform_is_identity ? n : assembly_instance_transform().normal_to_local(n);
        if (dot(local_dir, m_refined_normal) >= 0.0)
            m_refined_normal = -m_refined_normal;
    }
    else
    {
        // Other primitives offset by a fixed amount (curves) or not at all.
        const double offset = is_curve_primitive() ? 1.0e-6 : 0.0;
        // Front and back points are settled here, so the offset code for triangles and procedural
        // surfaces never sees these primitives. For a hit in a volume, both equal the point
        // itself.
        m_refined_point = p;
        m_refined_normal = -normalize(local_dir);
        m_front_point = p + offset * m_refined_normal;
        m_back_point = p - offset * m_refined_normal;
        m_members |= HasFrontPoint | HasBackPoint;
    }

    m_members |= HasRefinedPoint;
}

inline const ProceduralObject& ShadingPoint::get_procedural_object() const
{
    // The cast is unchecked: it holds only for a hit on a procedural surface, and only after the
    // source geometry has been fetched.
    return *static_cast<const ProceduralObject*>(m_object);
}

// Out of line, so that the offsets of triangles stay inlined into their two callers.
__attribute__((noinline)) Vector3d ShadingPoint::offset_procedural_surface_point(const Vector3d& n) const
{
    // The sign of n picks the side, front for the refined normal and back for its opposite. It
    // starts from the refined point, so refine() must have run.
    return Intersector::adaptive_offset(get_procedural_object(), m_object_instance->get_transform(), m_ray, m_refined_point, n);
}

void ShadingPoint::compute_front_point() const
{
    if (!(m_members & HasRefinedPoint))
        refine();

    // Tested after refine() and not before, because refine() itself stores this point for curves
    // and volumes.
    if (!(m_members & HasFrontPoint))
    {
        m_front_point =
            is_procedural_surface_primitive()
                ? offset_procedural_surface_point(m_refined_normal)
                : Intersector::adaptive_offset(get_triangle_support_plane(), m_refined_point, m_refined_normal);
        m_members |= HasFrontPoint;
    }
}

void ShadingPoint::compute_back_point() const
{
    if (!(m_members & HasRefinedPoint))
        refine();

    // The same late test as for the front point. The two points have separate flags, so a path
    // that only reflects never pays for the back offset.
    if (!(m_members & HasBackPoint))
    {
        m_back_point =
            is_procedural_surface_primitive()
                ? offset_procedural_surface_point(-m_refined_normal)
                : Intersector::adaptive_offset(get_triangle_support_plane(), m_refined_point, -m_refined_normal);
        m_members |= HasBackPoint;
    }
}

// Forced inline: left to itself, the compiler makes a call of each of a triangle's
// three vertex transforms.
__attribute__((always_inline)) inline Vector3d ShadingPoint::object_point_to_world(const Vector3d& p) const
{
    // Object space leads to the assembly's space through the object instance, and from there to
    // world space through the assembly instance. Identity transforms are skipped at each stage,
    // and the helpers below follow the same pattern.
    const Vector3d q = m_object_instance_transform == nullptr ? p : m_object_instance_transform->point_to_parent(p);
    return m_assembly_instance_transform_is_identity ? q : assembly_instance_transform().point_to_parent(q);
}

inline Vector3d ShadingPoint::object_vector_to_world(const Vector3d& v) const
{
    const Vector3d w = m_object_instance_transform == nullptr ? v : m_object_instance_transform->vector_to_parent(v);
    return m_assembly_instance_transform_is_identity ? w : assembly_instance_transform().vector_to_parent(w);
}

inline Vector3d ShadingPoint::object_normal_to_world(const Vector3d& n) const
{
    // Normals go through normal_to_parent() and not vector_to_parent(), because under a
    // non-uniform scale a normal carried as a vector would no longer be perpendicular to its
    // surface.
    const Vector3d m = object_normal_to_assembly(n);
    return m_assembly_instance_transform_is_identity ? m : assembly_instance_transform().normal_to_parent(m);
}

inline Vector3d ShadingPoint::object_normal_to_assembly(const Vector3d& n) const
{
    return m_object_instance_transform == nullptr ? n : m_object_instance_transform->normal_to_parent(n);
}

inline Vector3d ShadingPoint::world_point_to_assembly(const Vector3d& p) const
{
    // Undoes only the assembly instance's transform, so the result is in the assembly's space and
    // not in the object's.
    return m_assembly_instance_transform_is_identity ? p : assembly_instance_transform().point_to_local(p);
}

inline Vector3d ShadingPoint::world_vector_to_assembly(const Vector3d& v) const
{
    return m_assembly_instance_transform_is_identity ? v : assembly_instance_transform().vector_to_local(v);
}

Vector3d ShadingPoint::compute_biased_point(const Vector3d& direction) const
{
    const ObjectInstance& object_instance = get_object_instance();
    const double distance = object_instance.get_ray_bias_distance();

    switch (object_instance.get_ray_bias_method())
    {
      case ObjectInstance::RayBiasMethodNormal:
        {
            const Vector3d& n = get_geometric_normal();
            // Moves to the side the new ray heads for: a direction with a positive dot product
            // starts at distance above the surface along n, any other at the same distance below.
            return dot(direction, n) > 0.0 ? get_point() + distance * n : get_point() - distance * n;
        }

      case ObjectInstance::RayBiasMethodIncomingDirection:
        // The only method whose result does not depend on the direction asked for, and so the only
        // one that is cached.
        if (!(m_members & HasBiasedPoint))
        {
            m_biased_point = get_point() + distance * m_ray.m_dir;
            m_members |= HasBiasedPoint;
        }
        return m_biased_point;

      case ObjectInstance::RayBiasMethodOutgoingDirection:
        return get_point() + distance * normalize(direction);

      default:
        // With any other setting the new ray starts at the hit point itself.
        return get_point();
    }
}

void ShadingPoint::flip_side()
{
    // A ray that reaches the front side comes from outside the object instance: a back
    // side hit, made inside it, leaves its medium behind.
    if (hit_surface() && get_side() == ObjectInstance::BackSide)
        m_ray.remove_medium(m_ray, &get_object_instance());

    // The same point, reached along the opposite direction.
    const double t = m_ray.m_tmax;

    // With the origin at 0, direction 1 and t = 3, the origin moves to 6 and the direction becomes
    // -1, so the point at distance 3 is still 3. The side was read above because it depends on the
    // old direction.
    m_ray.m_org += 2.0 * t * m_ray.m_dir;
    m_ray.m_dir = -m_ray.m_dir;

    // The differential rays are mirrored at the same distance, so they stay consistent with the
    // main ray.
    m_ray.m_rx.m_org += 2.0 * t * m_ray.m_rx.m_dir;
    m_ray.m_rx.m_dir = -m_ray.m_rx.m_dir;

    m_ray.m_ry.m_org += 2.0 * t * m_ray.m_ry.m_dir;
    m_ray.m_ry.m_dir = -m_ray.m_ry.m_dir;

    // Side, normals, materials and offset points all depend on the direction. Clearing every bit
    // makes each one be computed again for the reversed ray, the source geometry included.
    m_members = 0;
}



//
// OSL state.
//

namespace
{
    OSL::Vec3 to_osl(const Vector3d& v)
    {
        // OSL works in single precision, so anything handed to it loses digits here; the point's
        // own double values stay as they are.
        return OSL::Vec3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    }

    // OSL multiplies row vectors by its matrices: the transpose of the library's.
    Matrix4f to_osl_layout(const Matrix4d& m)
    {
        // A translation that the library keeps in the last column of its matrix ends up in the
        // last row.
        return Matrix4f(transpose(m));
    }
}

bool ShadingPoint::OSLObjectTransformInfo::is_animated() const
{
    return m_assembly_instance_transform->size() >= 1;
}

Matrix4f ShadingPoint::OSLObjectTransformInfo::get_transform() const
{
    // Called without a time, so the earliest key of the assembly instance stands for the whole
    // motion.
    return to_osl_layout(object_to_world(m_assembly_instance_transform->get_earliest_transform()).get_local_to_parent());
}

Matrix4f ShadingPoint::OSLObjectTransformInfo::get_transform(const float t) const
{
    return to_osl_layout(object_to_world(m_assembly_instance_transform->evaluate(t)).get_local_to_parent());
}

Matrix4f ShadingPoint::OSLObjectTransformInfo::get_inverse_transform() const
{
    // Takes the inverse that the transform already holds, with no matrix inversion here, and at
    // the same key as get_transform() without a time.
    return to_osl_layout(object_to_world(m_assembly_instance_transform->get_earliest_transform()).get_parent_to_local());
}

Matrix4f ShadingPoint::OSLObjectTransformInfo::get_inverse_transform(const float t) const
{
    return to_osl_layout(object_to_world(m_assembly_instance_transform->evaluate(t)).get_parent_to_local());
}

Transformd ShadingPoint::OSLObjectTransformInfo::object_to_world(const Transformd& assembly_instance_transform) const
{
    return *m_object_instance_transform * assembly_instance_transform;
}

void ShadingPoint::initialize_osl_shader_globals(
    const ShaderGroup&          shader_group,
    const std::uint32_t         ray_type,
    OSL::RendererServices*      renderer) const
{
    // The point reserves plain storage for the globals. Should the OSL library in use have a
    // structure of another size, the build stops here instead of letting writes reach the
    // neighbouring members.
    static_assert(
        sizeof(OSL::ShaderGlobals) == sizeof(m_shader_globals) && alignof(OSL::ShaderGlobals) <= 8,
        "the shading point's room for OSL's shader globals does not fit them");

    assert(hit_surface());

    OSL::ShaderGlobals& sg = get_osl_shader_globals();

    // The values inside this block are filled once per point and reused when further groups run on
    // it; the ray type, the closures and the surface area are set on each call below.
    if (!(m_members & HasOSLShaderGlobals))
    {
        const ObjectInstance& object_instance = get_object_instance();

        sg.P = to_osl(get_point());
        sg.I = to_osl(m_ray.m_dir);

        // Two mirrorings cancel out, so the flag is 1 only when exactly one of the two transforms
        // swaps handedness.
        sg.flipHandedness =
            get_assembly_instance_transform_sequence().swaps_handedness(assembly_instance_transform()) !=
            object_instance.transform_swaps_handedness() ? 1 : 0;

        if (m_ray.m_has_differentials)
        {
            sg.dPdx = to_osl(get_dpdx());
            sg.dPdy = to_osl(get_dpdy());
            // OSL wants the change of the incident direction per pixel step, hence the difference
            // between the neighbouring ray's direction and the main one's.
            sg.dIdx = to_osl(m_ray.m_rx.m_dir - m_ray.m_dir);
            sg.dIdy = to_osl(m_ray.m_ry.m_dir - m_ray.m_dir);
            sg.dudx = get_duvdx(0)[0];
            sg.dudy = get_duvdy(0)[0];
            sg.dvdx = get_duvdx(0)[1];
            sg.dvdy = get_duvdy(0)[1];
        }
        else
        {
            // Zeros tell the shaders that nothing changes across the pixel. The fields must be
            // written in any case, as OSL reads them whether or not the ray has differentials.
            sg.dPdx = OSL::Vec3(0.0f);
            sg.dPdy = OSL::Vec3(0.0f);
            sg.dIdx = OSL::Vec3(0.0f);
            sg.dIdy = OSL::Vec3(0.0f);
            sg.dudx = 0.0f;
            sg.dudy = 0.0f;
            sg.dvdx = 0.0f;
            sg.dvdy = 0.0f;
        }

        sg.dPdz = OSL::Vec3(0.0f);

        // This is the normal of the shading basis, so the first request builds the basis, bump and
        // normal maps included; Ng stays the normal of the geometry.
        sg.N = to_osl(get_shading_normal());
        sg.Ng = to_osl(get_geometric_normal());
        sg.backfacing = get_side() == ObjectInstance::FrontSide ? 0 : 1;

        sg.u = get_uv(0)[0];
        sg.v = get_uv(0)[1];
        sg.dPdu = to_osl(get_dpdu(0));
        sg.dPdv = to_osl(get_dpdv(0));

        const Camera* camera = get_scene().get_active_camera();
        sg.time = m_ray.m_time.m_absolute;
        sg.dtime =
            camera != nullptr
                ? camera->get_shutter_close_end_time() - camera->get_shutter_open_begin_time()
                : 0.0f;

        // The point's motion over the shutter is computed only for groups that read it.
        sg.dPdtime = shader_group.uses_dPdtime_global() ? to_osl(get_world_space_point_velocity()) : OSL::Vec3(0.0f);

        sg.Ps = OSL::Vec3(0.0f);
        sg.dPsdx = OSL::Vec3(0.0f);
        sg.dPsdy = OSL::Vec3(0.0f);

        m_osl_trace_data = OSLTraceData();

        // The transform info keeps pointers only, so the sequence and the object instance must
        // outlive the globals.
        m_obj_transform_info.m_assembly_instance_transform = &get_assembly_instance_transform_sequence();
        m_obj_transform_info.m_object_instance_transform = &object_instance.get_transform();

        // OSL passes this pointer back to the renderer's callbacks, which find the point through
        // it. It and the pointers to the trace data and the transform info lead into this very
        // object, so they would be wrong in a copy of the point held elsewhere.
        sg.renderstate = const_cast<ShadingPoint*>(this);
        sg.tracedata = &m_osl_trace_data;
        sg.objdata = nullptr;
        sg.context = nullptr;
        sg.renderer = renderer;
        sg.object2common = &m_obj_transform_info;
        sg.shader2common = nullptr;

        m_members |= HasOSLShaderGlobals;
    }

    // The same point may be shaded for several kinds of rays, so this cannot be part of the block
    // above.
    sg.raytype = static_cast<int>(ray_type);
    // Clears the closure tree of the previous execution, so that a group which writes none does
    // not appear to have produced the old one.
    sg.Ci = nullptr;

    // Only emission needs the area of the emitting surface.
    sg.surfacearea =
        ray_type == VisibilityFlags::LightRay && shader_group.has_emission_closures()
            ? shader_group.get_surface_area(m_assembly_instance, &get_object_instance())
            : 0.0f;
}

void ShadingPoint::set_shading_basis(const Basis3d& basis) const
{
    // Takes the place of whatever compute_shading_basis() stored. If nothing was stored yet, the
    // flag keeps that function from running later, and the material's basis modifier is then never
    // applied.
    m_shading_basis = basis;
    m_members |= HasShadingBasis;
    // Drops the screen-space derivatives, so the next request works them out again.
    m_members &= ~HasScreenSpaceDerivatives;
}


//
// ShadingPointBuilder class implementation.
//

ShadingPointBuilder::ShadingPointBuilder(ShadingPoint& shading_point)
  : m_shading_point(shading_point)
{
}

void ShadingPointBuilder::set_scene(const Scene* scene)
{
    // The setters write straight into the point and clear no flags, so a value cached earlier
    // survives them. A point should be filled before anything is asked of it.
    m_shading_point.m_scene = scene;
}

void ShadingPointBuilder::set_ray(const ShadingRay& ray)
{
    // Copies the whole ray, its length included, so set_distance() has to come after this call or
    // its value is lost.
    m_shading_point.m_ray = ray;
}

void ShadingPointBuilder::set_primitive_type(const ShadingPoint::PrimitiveType primitive_type)
{
    m_shading_point.m_primitive_type = primitive_type;
}

void ShadingPointBuilder::set_distance(const double distance)
{
    // The distance is kept as the ray's end. It does not move a point that set_point() has already
    // fixed.
    m_shading_point.m_ray.m_tmax = distance;
}

void ShadingPointBuilder::set_bary(const Vector2f& bary)
{
    m_shading_point.m_bary = bary;
}

void ShadingPointBuilder::set_point(const Vector3d& point)
{
    m_shading_point.m_point = point;
    // With the flag set, the given position is used as it is rather than derived from the ray and
    // the distance.
    m_shading_point.m_members |= ShadingPoint::HasPoint;
}

void ShadingPointBuilder::set_geometric_normal(const Vector3d& n)
{
    m_shading_point.m_geometric_normal = n;
    // Vouches for the geometric normal alone. If the original shading normal has to be computed
    // later, fill_normals() runs and replaces this normal and the side.
    m_shading_point.m_members |= ShadingPoint::HasGeometricNormal;
}

void ShadingPointBuilder::set_side(const ObjectInstance::Side side)
{
    // The side has no flag of its own. It goes with set_geometric_normal(), which keeps
    // fetch_materials() from working out the side by itself.
    m_shading_point.m_side = side;
}

void ShadingPointBuilder::set_shading_basis(const Basis3d& basis)
{
    m_shading_point.m_shading_basis = basis;
    // A basis planted here is final: it is used without any bump or normal map of the material.
    m_shading_point.m_members |= ShadingPoint::HasShadingBasis;
}

void ShadingPointBuilder::set_uvs(const Vector2f& uv)
{
    m_shading_point.m_uv = uv;
    // Needed for primitives whose coordinates cannot be derived from a triangle or a curve
    // parameter.
    m_shading_point.m_members |= ShadingPoint::HasUV0;
}

}   // namespace renderer


//
// Debug poisoning of a shading point.
//

namespace foundation
{

namespace
{
    // Every T-sized slot of a value made only of T values gets T's pattern.
    template <typename T, typename U>
    void poison_slots(U& x)
    {
        // A two-component float vector has two slots of 4 bytes. A type with padding or members of
        // another size could fail this test, which is why mixed structures are taken apart field
        // by field below.
        static_assert(sizeof(U) % sizeof(T) == 0, "not a whole number of slots");

        T pattern;
        always_poison(pattern);

        // The pattern is copied as bytes, so the values need no element access and no assignment
        // that might change their bits.
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&x);
        for (std::size_t i = 0; i < sizeof(U) / sizeof(T); ++i)
            std::memcpy(bytes + i * sizeof(T), &pattern, sizeof(T));
    }

    // Integers, enumerations and bools of any width: 0xAD bytes.
    template <typename T>
    void poison_bytes(T& x)
    {
        std::memset(&x, 0xAD, sizeof(T));
    }

    void poison_ray(renderer::ShadingRay& ray)
    {
        // The cast limits the fill to the base class, which holds nothing but doubles; the rest of
        // the ray mixes types and is handled member by member.
        poison_slots<double>(static_cast<Ray3d&>(ray));
        poison_slots<double>(ray.m_rx);
        poison_slots<double>(ray.m_ry);
        poison_slots<float>(ray.m_time);

        // Covers all slots of the list, also those that m_medium_count did not count as used.
        for (renderer::ShadingRay::Medium& medium : ray.m_media)
        {
            always_poison(medium.m_object_instance);
            always_poison(medium.m_material);
            always_poison(medium.m_ior);
        }

        poison_bytes(ray.m_flags);
        poison_bytes(ray.m_depth);
        poison_bytes(ray.m_medium_count);
        poison_bytes(ray.m_has_differentials);
        always_poison(ray.m_min_roughness);
    }

    void poison_globals(OSL::ShaderGlobals& sg)
    {
        // The fields are grouped by type so that each gets the pattern of its own type. A list of
        // addresses keeps the structure's layout out of it.
        for (OSL::Vec3* v : { &sg.P, &sg.dPdx, &sg.dPdy, &sg.dPdz, &sg.I, &sg.dIdx, &sg.dIdy, &sg.N, &sg.Ng,
                              &sg.dPdu, &sg.dPdv, &sg.dPdtime, &sg.Ps, &sg.dPsdx, &sg.dPsdy })
            poison_slots<float>(*v);

        for (float* f : { &sg.u, &sg.dudx, &sg.dudy, &sg.v, &sg.dvdx, &sg.dvdy, &sg.time, &sg.dtime, &sg.surfacearea })
            always_poison(*f);

        always_poison(sg.renderstate);
        always_poison(sg.tracedata);
        always_poison(sg.objdata);
        always_poison(sg.context);
        always_poison(sg.renderer);
        always_poison(sg.object2common);
        always_poison(sg.shader2common);
        always_poison(sg.Ci);

        poison_bytes(sg.raytype);
        poison_bytes(sg.flipHandedness);
        poison_bytes(sg.backfacing);
    }
}

void PoisonImpl<renderer::ShadingPoint>::do_poison(renderer::ShadingPoint& point)
{
    // Fields are poisoned one by one, so a field added to the class has to be added here too, or
    // it keeps its old value and hides a read before initialization.
    always_poison(point.m_texture_cache);
    always_poison(point.m_scene);
    poison_ray(point.m_ray);
    poison_bytes(point.m_primitive_type);
    poison_slots<float>(point.m_bary);
    always_poison(point.m_assembly_instance);
    always_poison(point.m_assembly_instance_static_transform);
    poison_slots<double>(point.m_assembly_instance_transform);
    always_poison(point.m_assembly_instance_transform_seq);
    poison_bytes(point.m_object_instance_index);
    poison_bytes(point.m_primitive_index);
    poison_slots<double>(point.m_triangle_support_plane);
    // The validity bits are overwritten as well, and some of them then read as set although
    // nothing behind them is valid. A poisoned point must have its flags cleared before it is used
    // again.
    poison_bytes(point.m_members);
    poison_slots<double>(point.m_procedural_geometric_normal);
    poison_slots<double>(point.m_procedural_shading_normal);

    always_poison(point.m_assembly);
    always_poison(point.m_object_instance);
    always_poison(point.m_object);
    always_poison(point.m_object_instance_transform);
    poison_bytes(point.m_primitive_pa);

    for (Vector2f* v : { &point.m_v0_uv, &point.m_v1_uv, &point.m_v2_uv, &point.m_uv, &point.m_duvdx, &point.m_duvdy })
        poison_slots<float>(*v);

    for (Vector3f* v : { &point.m_v0, &point.m_v1, &point.m_v2, &point.m_n0, &point.m_n1, &point.m_n2,
                         &point.m_t0, &point.m_t1, &point.m_t2 })
        poison_slots<float>(*v);

    for (Vector3d* v : { &point.m_point, &point.m_biased_point, &point.m_dpdu, &point.m_dpdv, &point.m_dndu,
                         &point.m_dndv, &point.m_dpdx, &point.m_dpdy, &point.m_geometric_normal,
                         &point.m_original_shading_normal, &point.m_v0_w, &point.m_v1_w, &point.m_v2_w,
                         &point.m_point_velocity, &point.m_refined_normal, &point.m_front_point,
                         &point.m_back_point, &point.m_assembly_geometric_normal })
        poison_slots<double>(*v);

    poison_slots<double>(point.m_shading_basis);
    poison_bytes(point.m_side);
    always_poison(point.m_material);
    always_poison(point.m_opposite_material);
    poison_slots<float>(point.m_alpha);
    poison_slots<float>(point.m_color);

    always_poison(point.m_obj_transform_info.m_assembly_instance_transform);
    always_poison(point.m_obj_transform_info.m_object_instance_transform);
    poison_bytes(point.m_osl_trace_data.m_traced);
    poison_bytes(point.m_osl_trace_data.m_hit);
    always_poison(point.m_osl_trace_data.m_hit_distance);
    poison_slots<float>(point.m_osl_trace_data.m_P);
    poison_slots<float>(point.m_osl_trace_data.m_N);
    poison_slots<float>(point.m_osl_trace_data.m_Ng);
    always_poison(point.m_osl_trace_data.m_u);
    always_poison(point.m_osl_trace_data.m_v);
    // Goes through the typed accessor, since the point itself holds the globals as raw storage.
    poison_globals(point.get_osl_shader_globals());
    poison_slots<float>(point.m_surface_shader_diffuse);
    poison_slots<float>(point.m_surface_shader_glossy);
    poison_slots<float>(point.m_surface_shader_emission);
}

}   // namespace foundation
