/*
 * Builds emitting shapes of four kinds and turns parametric coordinates on them into positions,
 * normals and shading points. Each factory runs the private constructor, then set_area(), then
 * fills the one union member that matches the shape's tag, together with the bounds and centre.
 * Later calls test that tag to know which member they may read. A light sample keeps coordinates
 * that make_shading_point() maps back to the same place, so sampling and shading must agree on the
 * mapping for each kind of shape. Triangles also need set_triangle_support_plane() before a
 * shading point is made on them.
 */
#include "renderer/kernel/lighting/emittingshape.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/lighting/lightsample.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/visibilityflags.h"

#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"

#include <cstring>

using namespace foundation;

namespace renderer
{

// Packs the instance address and the shape type into one word: the address moves up by 16 bits and
// the type takes the low 16. Address 0x00007F0012345680 with type 2 becomes 0x7F00123456800002.
// The top 16 bits of the address are dropped, so they must be copies of bit 47 for the getter to
// restore them. The geometry union stays unset until a factory fills it, and the box starts
// invalid so that the first insert() defines it.
EmittingShape::EmittingShape(
    const ShapeType             shape_type,
    const AssemblyInstance*     assembly_instance,
    const std::size_t           object_instance_index,
    const std::size_t           primitive_index,
    const Material*             material)
  : m_shape_type_and_instance(
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(assembly_instance)) << 16) |
        static_cast<std::uint64_t>(shape_type))
  , m_object_instance_index(object_instance_index)
  , m_light_tree_node_index(0)
  , m_primitive_index(primitive_index)
  , m_area(0.0f)
  , m_rcp_area(0.0f)
  , m_shape_prob(0.0f)
  , m_average_flux(1.0f)
  , m_material(material)
  , m_bbox(AABB3d::invalid())
  , m_centroid(0.0)
{
}

// Stores the reciprocal next to the area so that a density costs a multiplication, not a division:
// an area of 4 gives 0.25.
void EmittingShape::set_area(const double area)
{
    m_area = static_cast<float>(area);

    // Tests the narrowed value rather than the argument: 1e-50 is nonzero as a double but becomes
    // 0.0f, and must not reach the division.
    if (m_area == 0.0f)
    {
        const std::uint32_t bits = 0x7FFFFFFFu;
        // Copies the bits unchanged; a plain assignment would convert the integer's numeric value
        // to a float.
        std::memcpy(&m_rcp_area, &bits, sizeof(bits));
    }
    else m_rcp_area = 1.0f / m_area;
}

// The area is taken as given, not derived from the vertices, so it must belong to this same
// world-space triangle or the densities will not fit the sampled points. The support plane is
// still unset on return.
EmittingShape EmittingShape::create_triangle_shape(
    const AssemblyInstance*     assembly_instance,
    const std::size_t           object_instance_index,
    const std::size_t           triangle_index,
    const Material*             material,
    const double                area,
    const Vector3d&             v0,
    const Vector3d&             v1,
    const Vector3d&             v2,
    const Vector3d&             n0,
    const Vector3d&             n1,
    const Vector3d&             n2,
    const Vector3d&             geometric_normal)
{
    EmittingShape shape(TriangleShape, assembly_instance, object_instance_index, triangle_index, material);
    shape.set_area(area);

    Triangle& t = shape.m_geom.m_triangle;
    t.m_v0 = v0;
    t.m_v1 = v1;
    t.m_v2 = v2;
    t.m_n0 = n0;
    t.m_n1 = n1;
    t.m_n2 = n2;
    t.m_geometric_normal = geometric_normal;

    shape.m_bbox.insert(v0);
    shape.m_bbox.insert(v1);
    shape.m_bbox.insert(v2);
    // The mean of the vertices: (0, 0, 0), (3, 0, 0) and (0, 3, 0) give (1, 1, 0).
    shape.m_centroid = (v0 + v1 + v2) * 0.3333333333333333;

    return shape;
}

// The vectors x and y are whole edges leaving the origin corner, not half extents. The surface is
// a single primitive, hence the primitive index 0.
EmittingShape EmittingShape::create_rectangle_shape(
    const AssemblyInstance*     assembly_instance,
    const std::size_t           object_instance_index,
    const Material*             material,
    const double                area,
    const Vector3d&             origin,
    const Vector3d&             x,
    const Vector3d&             y,
    const Vector3d&             n)
{
    EmittingShape shape(RectangleShape, assembly_instance, object_instance_index, 0, material);
    shape.set_area(area);

    Rectangle& r = shape.m_geom.m_rectangle;
    r.m_origin = origin;
    r.m_x = x;
    r.m_y = y;
    r.m_n = n;

    // World bounds and centre, for the light tree.
    shape.m_bbox.insert(origin);
    shape.m_bbox.insert(origin + x);
    shape.m_bbox.insert(origin + y);
    shape.m_bbox.insert(origin + x + y);
    // Half of each edge from the corner: origin (0, 0, 0), x = (2, 0, 0) and y = (0, 4, 0) give
    // (1, 2, 0).
    shape.m_centroid = origin + 0.5 * (x + y);

    return shape;
}

EmittingShape EmittingShape::create_sphere_shape(
    const AssemblyInstance*     assembly_instance,
    const std::size_t           object_instance_index,
    const Material*             material,
    const double                area,
    const Vector3d&             center,
    const double                radius)
{
    EmittingShape shape(SphereShape, assembly_instance, object_instance_index, 0, material);
    shape.set_area(area);

    Sphere& s = shape.m_geom.m_sphere;
    s.m_center = center;
    s.m_radius = radius;

    shape.m_bbox = AABB3d(center - Vector3d(radius), center + Vector3d(radius));
    shape.m_centroid = center;

    return shape;
}

// The lengths of x and y must already include the radius, because sampling multiplies them by a
// position in the unit disk and does not read m_radius. With a radius of 3, position (0.5, 0) then
// lies 1.5 from the centre.
EmittingShape EmittingShape::create_disk_shape(
    const AssemblyInstance*     assembly_instance,
    const std::size_t           object_instance_index,
    const Material*             material,
    const double                area,
    const Vector3d&             center,
    const double                radius,
    const Vector3d&             n,
    const Vector3d&             x,
    const Vector3d&             y)
{
    EmittingShape shape(DiskShape, assembly_instance, object_instance_index, 0, material);
    shape.set_area(area);

    Disk& d = shape.m_geom.m_disk;
    d.m_center = center;
    d.m_n = n;
    d.m_radius = radius;
    d.m_x = x;
    d.m_y = y;

    // These are the corners of the parallelogram spanned by both axes around the centre. It
    // encloses the disk, so the box does too, though it can be larger than the tightest one.
    shape.m_bbox.insert(center - x - y);
    shape.m_bbox.insert(center + x - y);
    shape.m_bbox.insert(center - x + y);
    shape.m_bbox.insert(center + x + y);
    shape.m_centroid = center;

    return shape;
}

// For triangles only: the plane goes into the triangle member of the union and would overwrite the
// geometry of any other shape. The reciprocal replaces the one from set_area(), while m_area keeps
// its value.
void EmittingShape::set_triangle_support_plane(
    const TriangleMTSupportPlaned&  support_plane,
    const float                     rcp_area)
{
    m_geom.m_triangle.m_support_plane = support_plane;
    m_rcp_area = rcp_area;
}

void EmittingShape::estimate_flux()
{
    m_average_flux = 1.0f;
}

// Fills in the coordinates, point and normals only; sample_uniform() sets the shape before this
// call and the probability after it, and keeps triangles away from here.
void EmittingShape::sample_procedural_uniform(
    const Vector2f&             s,
    LightSample&                light_sample) const
{
    switch (get_shape_type())
    {
      case RectangleShape:
        {
            const Rectangle& r = m_geom.m_rectangle;
            light_sample.m_param_coords = s;
            // With origin (0, 0, 0), x = (2, 0, 0) and y = (0, 4, 0), s = (0.5, 0.25) lands on (1,
            // 1, 0).
            light_sample.m_point = r.m_origin + static_cast<double>(s[0]) * r.m_x + static_cast<double>(s[1]) * r.m_y;
            light_sample.m_shading_normal = r.m_n;
            light_sample.m_geometric_normal = r.m_n;
        }
        break;

      case SphereShape:
        {
            const Sphere& sp = m_geom.m_sphere;
            // One unit direction serves as the normal and, scaled by the radius, as the offset
            // from the centre.
            const Vector3d n(sample_sphere_uniform(s));
            // The raw pair is kept because make_shading_point() applies the sphere mapping to it
            // again and so finds the same normal.
            light_sample.m_param_coords = s;
            light_sample.m_point = sp.m_center + sp.m_radius * n;
            light_sample.m_shading_normal = n;
            light_sample.m_geometric_normal = n;
        }
        break;

      // The fallback is the disk here but the sphere in make_shading_point(), so a new shape type
      // needs its own case in both switches.
      default:  // disk
        {
            const Disk& d = m_geom.m_disk;
            const Vector2f p = sample_disk_uniform(s);
            // Keeps the mapped position, not s: make_shading_point() multiplies the axes by it
            // directly, and mapping twice would move the point.
            light_sample.m_param_coords = p;
            light_sample.m_point = d.m_center + static_cast<double>(p[0]) * d.m_x + static_cast<double>(p[1]) * d.m_y;
            light_sample.m_shading_normal = d.m_n;
            light_sample.m_geometric_normal = d.m_n;
        }
        break;
    }
}

// Rebuilds the surface point from param_coords, which must follow the convention that sampling
// stored for this kind of shape. The point and direction arguments only define the ray.
void EmittingShape::make_shading_point(
    ShadingPoint&               shading_point,
    const Vector3d&             point,
    const Vector3d&             direction,
    const Vector2f&             param_coords,
    const Intersector&          intersector) const
{
    const ShadingRay ray(point, direction, 0.0, 0.0, ShadingRay::Time(), VisibilityFlags::CameraRay, 0);

    const AssemblyInstance* assembly_instance = get_assembly_instance();
    // The stored geometry is frozen at this same earliest time; a transform from another time
    // would not match the world-space point and normal passed below.
    const Transformd& transform = assembly_instance->transform_sequence().get_earliest_transform();

    if (get_shape_type() == TriangleShape)
    {
        // Sample coordinates weight the first and second vertices; the intersector
        // reads a pair as the weights of the second and third.
        const float w1 = param_coords[1];
        // For coordinates (0.2, 0.3) the pair passed on is (0.3, 0.5), which leaves 0.2 for the
        // first vertex.
        const float w2 = 1.0f - param_coords[0] - param_coords[1];
        intersector.make_triangle_shading_point(
            shading_point,
            ray,
            Vector2f(w1, w2),
            assembly_instance,
            transform,
            get_object_instance_index(),
            get_primitive_index(),
            m_geom.m_triangle.m_support_plane);
        return;
    }

    Vector3d p, n, dpdu;

    switch (get_shape_type())
    {
      case RectangleShape:
        {
            const Rectangle& r = m_geom.m_rectangle;
            p = r.m_origin + static_cast<double>(param_coords[0]) * r.m_x + static_cast<double>(param_coords[1]) * r.m_y;
            n = r.m_n;
            dpdu = r.m_x;
        }
        break;

      case DiskShape:
        {
            const Disk& d = m_geom.m_disk;
            p = d.m_center + static_cast<double>(param_coords[0]) * d.m_x + static_cast<double>(param_coords[1]) * d.m_y;
            n = d.m_n;
            dpdu = d.m_x;
        }
        break;

      default:
        {
            const Sphere& sp = m_geom.m_sphere;
            n = Vector3d(sample_sphere_uniform(param_coords));
            p = sp.m_center + sp.m_radius * n;
            // Lies in the xy plane and is perpendicular to n, since the products -n[1] * n[0] and
            // n[0] * n[1] cancel.
            dpdu = Vector3d(-TwoPi<double>() * n[1], TwoPi<double>() * n[0], 0.0);
        }
        break;
    }

    // The second tangent is the cross product of the first and the normal, hence perpendicular to
    // both.
    intersector.make_procedural_surface_shading_point(
        shading_point,
        ray,
        param_coords,
        assembly_instance,
        transform,
        get_object_instance_index(),
        get_primitive_index(),
        p,
        n,
        dpdu,
        cross(dpdu, n));
}

}   // namespace renderer
