/*
 * Stores one emitter as a tagged union and draws points on it with their density per unit area. A
 * factory picks the tag and fills the matching union member; every later read of the geometry
 * depends on that tag. The owner then stores a selection probability with set_shape_prob(), which
 * evaluate_pdf_uniform() combines with the reciprocal area. sample_uniform() forms the same
 * product from a probability passed by its caller, so the two densities agree only if both
 * probabilities are equal. Triangle sampling is inlined here, while the other shapes take a call
 * into the source file.
 */
#pragma once

#include "renderer/kernel/lighting/lightsample.h"

#include "foundation/math/aabb.h"
#include "foundation/math/intersection/raytrianglemt.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>

namespace renderer { class AssemblyInstance; }
namespace renderer { class Intersector; }
namespace renderer { class Material; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// One piece of emitting surface seen from one side: a mesh triangle or a whole
// rectangle, sphere or disk, with the material that emits from that side. Held by
// value in a light sampler and identified by its index there. The geometry is in
// world space, frozen at the earliest time of the assembly instance's transform
// sequence, so that sampling needs neither a transform nor a virtual call.
//

class EmittingShape
{
  public:
    // The 16-bit underlying type matches the room left for the tag in the low bits of
    // m_shape_type_and_instance.
    enum ShapeType : std::uint16_t
    {
        TriangleShape   = 0,
        RectangleShape  = 1,
        SphereShape     = 2,
        DiskShape       = 3
    };

    static EmittingShape create_triangle_shape(
        const AssemblyInstance*     assembly_instance,
        const std::size_t           object_instance_index,
        const std::size_t           triangle_index,
        const Material*             material,
        const double                area,
        const foundation::Vector3d& v0,
        const foundation::Vector3d& v1,
        const foundation::Vector3d& v2,
        const foundation::Vector3d& n0,
        const foundation::Vector3d& n1,
        const foundation::Vector3d& n2,
        const foundation::Vector3d& geometric_normal);

    // The point for coordinates (a, b) is origin + a * x + b * y, so x and y need their full edge
    // lengths; n is used as given for both normals.
    static EmittingShape create_rectangle_shape(
        const AssemblyInstance*     assembly_instance,
        const std::size_t           object_instance_index,
        const Material*             material,
        const double                area,
        const foundation::Vector3d& origin,
        const foundation::Vector3d& x,
        const foundation::Vector3d& y,
        const foundation::Vector3d& n);

    // Normals point away from the centre, and the radius must be in world units like the centre.
    static EmittingShape create_sphere_shape(
        const AssemblyInstance*     assembly_instance,
        const std::size_t           object_instance_index,
        const Material*             material,
        const double                area,
        const foundation::Vector3d& center,
        const double                radius);

    // Points are placed by center, x and y alone, so the axes must carry the radius in their
    // lengths.
    static EmittingShape create_disk_shape(
        const AssemblyInstance*     assembly_instance,
        const std::size_t           object_instance_index,
        const Material*             material,
        const double                area,
        const foundation::Vector3d& center,
        const double                radius,
        const foundation::Vector3d& n,
        const foundation::Vector3d& x,
        const foundation::Vector3d& y);

    ShapeType get_shape_type() const;
    const AssemblyInstance* get_assembly_instance() const;
    std::size_t get_object_instance_index() const;
    std::size_t get_primitive_index() const;
    const Material* get_material() const;
    float get_area() const;
    // Not necessarily one over get_area(): for a triangle it can be the value handed to
    // set_triangle_support_plane().
    float get_rcp_area() const;
    float get_shape_prob() const;
    // Feeds evaluate_pdf_uniform(); sample_uniform() ignores the stored value and uses its own
    // argument.
    void set_shape_prob(const float prob);
    std::size_t get_light_tree_node_index() const;
    void set_light_tree_node_index(const std::size_t index);
    float get_flux() const;
    const foundation::AABB3d& get_bbox() const;
    const foundation::Vector3d& get_centroid() const;

    // Set by the collector: the support plane in assembly space, and the reciprocal
    // area computed from the edges in double precision.
    void set_triangle_support_plane(
        const foundation::TriangleMTSupportPlaned&  support_plane,
        const float                                 rcp_area);

    void estimate_flux();

    // A point distributed uniformly by area; s in [0, 1)^2. Inline for triangles, the
    // shapes of meshes: called at every light sample.
    void sample_uniform(
        const foundation::Vector2f& s,
        const float                 shape_prob,
        LightSample&                light_sample) const;

    // The density of sample_uniform() with the stored shape probability.
    float evaluate_pdf_uniform() const;

    // A shading point on the surface at the given parametric coordinates, so that the
    // material's EDF can be evaluated there.
    void make_shading_point(
        ShadingPoint&               shading_point,
        const foundation::Vector3d& point,
        const foundation::Vector3d& direction,
        const foundation::Vector2f& param_coords,
        const Intersector&          intersector) const;

  private:
    // All vectors are in world space except for the support plane, which is in assembly space and
    // is filled in by a separate call after creation. make_shading_point() reads the plane, so
    // that call must come first.
    struct Triangle
    {
        foundation::Vector3d                m_v0, m_v1, m_v2;
        foundation::Vector3d                m_n0, m_n1, m_n2;
        foundation::Vector3d                m_geometric_normal;
        foundation::TriangleMTSupportPlaned m_support_plane;
    };

    // The surface spans coordinates from 0 to 1 along both edges, starting at the m_origin corner.
    struct Rectangle
    {
        foundation::Vector3d    m_origin, m_x, m_y, m_n;
    };

    struct Sphere
    {
        foundation::Vector3d    m_center;
        double                  m_radius;
    };

    // The surface spans coordinates inside the unit circle around m_center, with m_x and m_y as
    // the scaled axes.
    struct Disk
    {
        foundation::Vector3d    m_center, m_n;
        double                  m_radius;
        foundation::Vector3d    m_x, m_y;
    };

    // The instance address sits in the upper 48 bits and the shape type in the lower 16. Read it
    // through the two getters, never as a plain pointer.
    std::uint64_t               m_shape_type_and_instance;
    std::uint64_t               m_object_instance_index;
    std::uint64_t               m_light_tree_node_index;
    std::uint64_t               m_primitive_index;

    // Only the member that matches the shape type holds meaningful data. Shapes are returned and
    // stored by value, so a new member must remain trivially copyable or the union loses its
    // implicit copy.
    union Geometry
    {
        Triangle                m_triangle;
        Rectangle               m_rectangle;
        Sphere                  m_sphere;
        Disk                    m_disk;

        // Leaves every member unset. A union whose members have non-trivial default constructors
        // gets no usable one of its own, so this has to be written out.
        Geometry() {}
    } m_geom;

    float                       m_area;
    // Used in place of a division in both density computations, which must read this same field to
    // stay consistent.
    float                       m_rcp_area;
    // Zero from construction until set_shape_prob() is called, and until then a shape with a
    // finite reciprocal area evaluates to a density of 0.
    float                       m_shape_prob;
    float                       m_average_flux;
    const Material*             m_material;
    // World-space bounds, which start out invalid and are completed by the factory.
    foundation::AABB3d          m_bbox;
    foundation::Vector3d        m_centroid;

    EmittingShape(
        const ShapeType             shape_type,
        const AssemblyInstance*     assembly_instance,
        const std::size_t           object_instance_index,
        const std::size_t           primitive_index,
        const Material*             material);

    void set_area(const double area);

    // The point and normals of sample_uniform() on a rectangle, sphere or disk.
    void sample_procedural_uniform(
        const foundation::Vector2f& s,
        LightSample&                light_sample) const;
};

// The mask removes the address bits: 0x7F00123456800002 yields 2, the sphere.
inline EmittingShape::ShapeType EmittingShape::get_shape_type() const
{
    return static_cast<ShapeType>(m_shape_type_and_instance & 0xFFFFu);
}

// The cast to a signed type matters: for an address whose bit 47 is set, the shift must refill the
// upper 16 bits with ones, where an unsigned shift would put zeros.
inline const AssemblyInstance* EmittingShape::get_assembly_instance() const
{
    // An arithmetic shift gives back the canonical address.
    return reinterpret_cast<const AssemblyInstance*>(
        static_cast<std::intptr_t>(static_cast<std::int64_t>(m_shape_type_and_instance) >> 16));
}

inline std::size_t EmittingShape::get_object_instance_index() const
{
    return static_cast<std::size_t>(m_object_instance_index);
}

inline std::size_t EmittingShape::get_primitive_index() const
{
    return static_cast<std::size_t>(m_primitive_index);
}

inline const Material* EmittingShape::get_material() const
{
    return m_material;
}

inline float EmittingShape::get_area() const
{
    return m_area;
}

inline float EmittingShape::get_rcp_area() const
{
    return m_rcp_area;
}

inline float EmittingShape::get_shape_prob() const
{
    return m_shape_prob;
}

inline void EmittingShape::set_shape_prob(const float prob)
{
    m_shape_prob = prob;
}

inline std::size_t EmittingShape::get_light_tree_node_index() const
{
    return static_cast<std::size_t>(m_light_tree_node_index);
}

inline void EmittingShape::set_light_tree_node_index(const std::size_t index)
{
    m_light_tree_node_index = index;
}

inline float EmittingShape::get_flux() const
{
    return m_average_flux;
}

inline const foundation::AABB3d& EmittingShape::get_bbox() const
{
    return m_bbox;
}

inline const foundation::Vector3d& EmittingShape::get_centroid() const
{
    return m_centroid;
}

inline float EmittingShape::evaluate_pdf_uniform() const
{
    return m_shape_prob * m_rcp_area;
}

// The caller passes the probability with which it chose this shape, which lets different selection
// schemes share one routine without changing the shape.
__attribute__((always_inline)) inline void EmittingShape::sample_uniform(
    const foundation::Vector2f& s,
    const float                 shape_prob,
    LightSample&                light_sample) const
{
    // The sample keeps a pointer to this shape, so the shape must stay alive and in place for as
    // long as the sample is used.
    light_sample.m_shape = this;

    if (get_shape_type() == TriangleShape)
    {
        const Triangle& t = m_geom.m_triangle;
        // The three barycentric weights add up to one, so the point stays inside the triangle. The
        // arithmetic is in double precision, like the vertices.
        const foundation::Vector3d b = foundation::sample_triangle_uniform(foundation::Vector2d(s));
        // Two weights are enough: make_shading_point() recovers the third as one minus their sum.
        light_sample.m_param_coords = foundation::Vector2f(static_cast<float>(b[0]), static_cast<float>(b[1]));
        light_sample.m_point = b[0] * t.m_v0 + b[1] * t.m_v1 + b[2] * t.m_v2;
        // A weighted sum of unit normals is shorter than one wherever they differ, so it has to be
        // normalized again.
        light_sample.m_shading_normal = foundation::normalize(b[0] * t.m_n0 + b[1] * t.m_n1 + b[2] * t.m_n2);
        light_sample.m_geometric_normal = t.m_geometric_normal;
    }
    else sample_procedural_uniform(s, light_sample);

    // Shared by both branches, since all shapes are sampled uniformly by area.
    light_sample.m_probability = shape_prob * m_rcp_area;
}

}   // namespace renderer
