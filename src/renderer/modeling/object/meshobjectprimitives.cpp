/*
 * Turns a set of parameters into a ready-made mesh: a cube copied from fixed tables, or a grid,
 * disk, sphere or torus sampled over the unit square. Parameters first go through read_shape,
 * which logs what is wrong and stops there, so the code after it can divide by the resolutions and
 * radii. The four sampled shapes differ in their ParametricSurface and in the rotation that places
 * them; tessellate walks the samples and fills the mesh for them all. Creation reports failure
 * with an empty pointer, and the separate parameter check runs the same validation without
 * building anything.
 */
#include "renderer/modeling/object/meshobjectprimitives.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // Single-precision angle constants, so that the angles are those of float arithmetic.
    const float TwoPiF = 6.2831855f;
    const float PiF = 3.1415927f;

    // Triangle indices are 32-bit and all ones means none.
    const std::uint64_t MaxVertexCount = 0xFFFFFFFFull;

    // One sample of a surface, in the surface's own frame. tessellate moves the position, normal
    // and tangent into the mesh's frame and stores the texture coordinates as they are.
    struct SurfacePoint
    {
        Vector3f    m_position;
        Vector3f    m_normal;
        Vector3f    m_tangent;
        Vector2f    m_uv;
    };

    // A surface parameterized over [0, 1]^2, evaluated in its own frame.
    class ParametricSurface
    {
      public:
        virtual ~ParametricSurface() = default;

        // Called with u and v from 0 to 1, both ends included, so an implementation must cope with
        // its poles, centre and seam. Normals and tangents should come back with unit length:
        // tessellate does not normalize them after the rotation.
        virtual SurfacePoint evaluate(const float u, const float v) const = 0;
    };

    // A flat rectangle centred on the origin of its XY plane, facing +Z.
    class Grid
      : public ParametricSurface
    {
      public:
        Grid(const float width, const float height)
          : m_width(width)
          , m_height(height)
        {
        }

        SurfacePoint evaluate(const float u, const float v) const override
        {
            SurfacePoint point;
            // Subtracting 0.5 centres the rectangle: with a width of 2, u = 0 gives x = -1 and u =
            // 1 gives x = 1.
            point.m_position = Vector3f((u - 0.5f) * m_width, (v - 0.5f) * m_height, 0.0f);
            point.m_normal = Vector3f(0.0f, 0.0f, 1.0f);
            point.m_tangent = Vector3f(1.0f, 0.0f, 0.0f);
            point.m_uv = Vector2f(u, v);
            return point;
        }

      private:
        const float m_width;
        const float m_height;
    };

    // A flat disk in polar form: u runs from the centre to the rim and v once around. At u = 0 a
    // whole column of vertices falls on the centre, so one of the two triangles in each innermost
    // cell has no area.
    class Disk
      : public ParametricSurface
    {
      public:
        explicit Disk(const float radius)
          : m_radius(radius)
        {
        }

        SurfacePoint evaluate(const float u, const float v) const override
        {
            const float theta = v * TwoPiF;
            const float rho = u * m_radius;

            SurfacePoint point;
            point.m_position = Vector3f(rho * std::cos(theta), rho * std::sin(theta), 0.0f);
            point.m_normal = Vector3f(0.0f, 0.0f, 1.0f);
            point.m_tangent = Vector3f(1.0f, 0.0f, 0.0f);
            // Texture coordinates are a flat projection of the position, not (u, v), so an image
            // is cut out by the disk instead of being wrapped around it. With radius 1, the centre
            // maps to (0.5, 0.5) and the rim point (1, 0) to (1, 0.5). The first coordinate grows
            // along X, which is why the tangent can be constant. The division needs a non-zero
            // radius.
            point.m_uv =
                Vector2f(
                    (m_radius + point.m_position.x) / (2.0f * m_radius),
                    (m_radius + point.m_position.y) / (2.0f * m_radius));
            return point;
        }

      private:
        const float m_radius;
    };

    // A sphere centred on the origin, with u as the longitude and v running from the +Y pole to
    // the -Y pole. The rows at v = 0 and v = 1 each gather at a pole but keep separate vertices,
    // because their texture coordinates differ.
    class Sphere
      : public ParametricSurface
    {
      public:
        Sphere(const float radius, const std::uint64_t resolution_u)
          : m_radius(radius)
          , m_delta_u(1.0f / (4.0f * static_cast<float>(resolution_u)))
        {
        }

        SurfacePoint evaluate(const float u, const float v) const override
        {
            SurfacePoint point;
            point.m_position = position(u, v);
            // The centre is the origin, so the direction of the position is the outward normal.
            point.m_normal = normalize(point.m_position);
            // A forward difference along u. At u = 1 it steps past the end of the range, which is
            // harmless because sine and cosine are periodic. At v = 0 the sine of phi is zero and
            // the two positions coincide, hence safe_normalize rather than normalize.
            point.m_tangent = safe_normalize(position(u + m_delta_u, v) - point.m_position);
            point.m_uv = Vector2f(u, v);
            return point;
        }

      private:
        const float m_radius;
        // A quarter of the distance between two columns, for instance 1/128 at a resolution of 32,
        // so the tangent follows the surface more closely than the mesh edges do.
        const float m_delta_u;

        Vector3f position(const float u, const float v) const
        {
            const float theta = u * TwoPiF;
            const float phi = v * PiF;

            // For radius r, v = 0 gives (0, r, 0), and u = 0 with v = 0.5 gives (r, 0, 0) up to
            // rounding.
            return
                Vector3f(
                    std::cos(theta) * std::sin(phi),
                    std::cos(phi),
                    std::sin(theta) * std::sin(phi)) * m_radius;
        }
    };

    // The vector times the reciprocal of its length, or the fallback direction when
    // that would not be a finite unit vector.
    Vector3f normalize_or(const Vector3f& v, const Vector3f& fallback)
    {
        const float length = norm(v);
        // NaN fails the first comparison and an infinite length the second, so both lead to the
        // fallback, as does a zero length.
        return length > 0.0f && length <= std::numeric_limits<float>::max() ? v * (1.0f / length) : fallback;
    }

    // A torus around the Z axis: u goes around the ring and v around the tube. Normals and
    // tangents come from finite differences of the position, with analytic directions in reserve.
    class Torus
      : public ParametricSurface
    {
      public:
        // The two radii are the outer and inner extents of the torus in its plane, not those of
        // the ring and the tube. With 1.0 and 0.2, the ring radius is 0.6 and the tube radius 0.4,
        // so the surface spans 0.6 - 0.4 = 0.2 to 0.6 + 0.4 = 1.0 from the axis.
        Torus(
            const float             major_radius,
            const float             minor_radius,
            const std::uint64_t     resolution_u,
            const std::uint64_t     resolution_v)
          : m_ring_radius((major_radius + minor_radius) / 2.0f)
          , m_tube_radius((major_radius - minor_radius) / 2.0f)
          , m_delta_u(1.0f / (4.0f * static_cast<float>(resolution_u)))
          , m_delta_v(1.0f / (4.0f * static_cast<float>(resolution_v)))
        {
        }

        SurfacePoint evaluate(const float u, const float v) const override
        {
            const Vector3f p = position(u, v);
            const Vector3f du = position(u + m_delta_u, v) - p;
            const Vector3f dv = position(u, v + m_delta_v) - p;

            // The differences vanish when the tube has no thickness (equal radii) or the
            // steps are lost to rounding: the analytic directions stand in for them.
            const float theta = u * TwoPiF;
            const float phi = v * TwoPiF;
            const Vector3f outward(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi));
            const Vector3f around(-std::sin(theta), std::cos(theta), 0.0f);

            SurfacePoint point;
            point.m_position = p;
            // The order of the operands matters: du x dv points out of the tube, dv x du would
            // point into it.
            point.m_normal = normalize_or(cross(du, dv), outward);
            point.m_tangent = normalize_or(du, around);
            point.m_uv = Vector2f(u, v);
            return point;
        }

      private:
        const float m_ring_radius;
        // Zero when both radii are equal; the surface then collapses to a circle.
        const float m_tube_radius;
        const float m_delta_u;
        const float m_delta_v;

        Vector3f position(const float u, const float v) const
        {
            const float theta = u * TwoPiF;
            const float phi = v * TwoPiF;
            const float r = m_ring_radius + m_tube_radius * std::cos(phi);

            return Vector3f(r * std::cos(theta), r * std::sin(theta), m_tube_radius * std::sin(phi));
        }
    };

    // Tessellates the surface into (r_u + 1) x (r_v + 1) vertices placed by the
    // transform, and 2 r_u r_v triangles; the indices fit (check_primitive_mesh_parameters).
    auto_release_ptr<MeshObject> tessellate(
        const char*                 name,
        const ParamArray&           params,
        const ParametricSurface&    surface,
        const Transformf&           transform,
        const std::uint64_t         resolution_u,
        const std::uint64_t         resolution_v)
    {
        // The smart pointer owns the mesh while it is being filled, so a failed allocation further
        // down releases the partial mesh on its way to create_parametric_mesh.
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, params);

        const std::size_t ru = static_cast<std::size_t>(resolution_u);
        const std::size_t rv = static_cast<std::size_t>(resolution_v);
        // One more vertex than cells in each direction. Closed shapes thus have two vertices at
        // each point of their seam, one with u = 0 and one with u = 1, so that a texture does not
        // run backwards across the last cell.
        const std::size_t vertex_count = (ru + 1) * (rv + 1);

        mesh->reserve_vertices(vertex_count);
        mesh->reserve_vertex_normals(vertex_count);
        mesh->reserve_vertex_tangents(vertex_count);
        mesh->reserve_tex_coords(vertex_count);

        for (std::size_t j = 0; j <= rv; ++j)
        {
            // Dividing the index, instead of adding up a step, makes the last row land on exactly
            // 1.
            const float v = static_cast<float>(j) / static_cast<float>(rv);

            for (std::size_t i = 0; i <= ru; ++i)
            {
                const float u = static_cast<float>(i) / static_cast<float>(ru);
                const SurfacePoint point = surface.evaluate(u, v);

                // Each sample adds one element to all four channels, in the same order, so a
                // single index serves for the vertex, normal, tangent and texture coordinates. The
                // triangles below depend on it.
                mesh->push_vertex(transform.point_to_parent(point.m_position));
                mesh->push_vertex_normal(transform.normal_to_parent(point.m_normal));
                mesh->push_vertex_tangent(transform.vector_to_parent(point.m_tangent));
                mesh->push_tex_coords(point.m_uv);
            }
        }

        mesh->reserve_triangles(2 * ru * rv);

        for (std::size_t j = 0; j < rv; ++j)
        {
            for (std::size_t i = 0; i < ru; ++i)
            {
                // Rows hold ru + 1 vertices, so the vertex above a is ru + 1 further on. With ru =
                // 2, the cell i = 1, j = 0 has a = 1, b = 2, c = 4 and d = 5.
                const std::size_t a = j * (ru + 1) + i;
                const std::size_t b = a + 1;
                const std::size_t c = a + ru + 1;
                const std::size_t d = c + 1;

                // The two triangles share the diagonal from c to b and run around the cell in the
                // same direction; reordering one alone would make them face opposite ways. The
                // final 0 is the material slot.
                mesh->push_triangle(Triangle(c, b, a, c, b, a, c, b, a, 0));
                mesh->push_triangle(Triangle(c, d, b, c, d, b, c, d, b, 0));
            }
        }

        // The first slot pushed gets index 0, the one that the triangles name.
        mesh->push_material_slot("default");

        return mesh;
    }

    // Rotation by -pi/2 about X: the frame's XY plane becomes the XZ plane.
    Transformf make_flat_placement()
    {
        // Takes (x, y, z) to (x, z, -y), so the +Z normal of the flat shapes becomes +Y and they
        // lie on the ground plane.
        const Matrix4f m = Matrix4f::make_rotation_x(-HalfPi<float>());
        return Transformf(m, inverse(m, 1.0e-6f));
    }

    // Rotation by pi about X.
    Transformf make_sphere_placement()
    {
        // Negates Y and Z, which puts the v = 0 pole at the bottom and the v = 1 pole at the top.
        const Matrix4f m = Matrix4f::make_rotation_x(Pi<float>());
        return Transformf(m, inverse(m, 1.0e-6f));
    }

    bool is_positive(const float value)
    {
        // Written this way so that NaN fails it.
        return value > 0.0f;
    }

    // What the parameters of a primitive mesh describe, read once.
    struct PrimitiveShape
    {
        // Selects which of the fields below are meaningful; those that the primitive does not use
        // keep their zeros.
        std::string     m_primitive;
        std::uint64_t   m_resolution_u = 0;
        std::uint64_t   m_resolution_v = 0;
        float           m_width = 0.0f;         // grid
        float           m_height = 0.0f;
        float           m_radius = 0.0f;        // disk, sphere
        float           m_major_radius = 0.0f;  // torus
        float           m_minor_radius = 0.0f;
    };

    // False, after logging why, when the parameters describe no mesh.
    bool read_shape(const char* name, const ParamArray& params, PrimitiveShape& shape)
    {
        // No default is given here, unlike for the optional values below, so the parameters must
        // contain "primitive".
        shape.m_primitive = params.strings().get("primitive");
        const std::string& primitive = shape.m_primitive;

        // The cube has a fixed size and tessellation, so its resolution and dimensions are not
        // even read: a resolution of 0 is no error for it.
        if (primitive == "cube")
            return true;

        if (primitive != "grid" && primitive != "disk" && primitive != "sphere" && primitive != "torus")
        {
            LOG_ERROR(global_logger(), "unknown primitive type: %s", primitive.c_str());
            return false;
        }

        // Read as signed integers so that a negative resolution shows as one.
        const std::int64_t resolution_u = params.get_optional<std::int64_t>("resolution_u", 32);
        const std::int64_t resolution_v = params.get_optional<std::int64_t>("resolution_v", 32);

        // Zero must be refused as well: tessellate divides by both resolutions, and so do the
        // difference steps of the sphere and the torus.
        if (resolution_u <= 0 || resolution_v <= 0)
        {
            LOG_ERROR(global_logger(), "resolution must be greater than zero.");
            return false;
        }

        shape.m_resolution_u = static_cast<std::uint64_t>(resolution_u);
        shape.m_resolution_v = static_cast<std::uint64_t>(resolution_v);

        if (primitive == "grid")
        {
            shape.m_width = params.get_optional<float>("width", 1.0f);
            shape.m_height = params.get_optional<float>("height", 1.0f);

            if (!is_positive(shape.m_width) || !is_positive(shape.m_height))
            {
                LOG_ERROR(global_logger(), "width and height must be greater than zero.");
                return false;
            }
        }
        else if (primitive == "disk" || primitive == "sphere")
        {
            shape.m_radius = params.get_optional<float>("radius", 1.0f);

            if (!is_positive(shape.m_radius))
            {
                LOG_ERROR(global_logger(), "radius must be greater than zero.");
                return false;
            }
        }
        else
        {
            // The radii need not differ: equal ones pass, and Torus then falls back on its
            // analytic directions.
            shape.m_major_radius = params.get_optional<float>("major_radius", 1.0f);
            shape.m_minor_radius = params.get_optional<float>("minor_radius", 0.2f);

            if (!is_positive(shape.m_major_radius) || !is_positive(shape.m_minor_radius))
            {
                LOG_ERROR(global_logger(), "torus radii must be greater than zero.");
                return false;
            }
        }

        // The shape's own checks come first.
        if (shape.m_resolution_u + 1 > MaxVertexCount / (shape.m_resolution_v + 1))
        {
            // Comparing with a quotient avoids computing a product that could overflow 64 bits.
            // For 65535 x 65535, 65536 exceeds 4294967295 / 65536 = 65535, so the mesh is refused;
            // 65535 x 65534 passes. The highest vertex index therefore stays below the value that
            // means none.
            LOG_ERROR(
                global_logger(),
                "while generating mesh object \"%s\": resolution %s x %s is too large, a mesh holds at most %s vertices.",
                name,
                pretty_uint(shape.m_resolution_u).c_str(),
                pretty_uint(shape.m_resolution_v).c_str(),
                pretty_uint(MaxVertexCount).c_str());
            return false;
        }

        return true;
    }

    // Expects a shape accepted by read_shape. Since that function turns away unknown names and the
    // cube is handled elsewhere, whatever is not a grid, disk or sphere here is a torus.
    auto_release_ptr<MeshObject> create_parametric_mesh(
        const char*             name,
        const ParamArray&       params,
        const PrimitiveShape&   shape)
    {
        const std::uint64_t ru = shape.m_resolution_u;
        const std::uint64_t rv = shape.m_resolution_v;

        try
        {
            if (shape.m_primitive == "grid")
                return tessellate(name, params, Grid(shape.m_width, shape.m_height), make_flat_placement(), ru, rv);

            if (shape.m_primitive == "disk")
                return tessellate(name, params, Disk(shape.m_radius), make_flat_placement(), ru, rv);

            if (shape.m_primitive == "sphere")
                return tessellate(name, params, Sphere(shape.m_radius, ru), make_sphere_placement(), ru, rv);

            return
                tessellate(
                    name, params, Torus(shape.m_major_radius, shape.m_minor_radius, ru, rv), make_flat_placement(), ru, rv);
        }
        catch (const std::bad_alloc&)
        {
            // A resolution within the index limit can still need more memory than there is, so
            // running out is reported like a bad parameter instead of ending the program.
            LOG_ERROR(
                global_logger(),
                "while generating mesh object \"%s\": not enough memory for resolution %s x %s.",
                name,
                pretty_uint(ru).c_str(),
                pretty_uint(rv).c_str());
            return auto_release_ptr<MeshObject>();
        }
    }

    // Builds a cube of side 2 centred on the origin. Positions, normals and texture coordinates
    // are indexed separately, so the 8 corners are stored once although each belongs to three
    // faces. No tangents are added.
    auto_release_ptr<MeshObject> create_cube(
        const char*         name,
        const ParamArray&   params)
    {
        static const Vector3f Vertices[] =
        {
            Vector3f(-1.0f, -1.0f, 1.0f),
            Vector3f(1.0f, -1.0f, 1.0f),
            Vector3f(-1.0f, 1.0f, 1.0f),
            Vector3f(1.0f, 1.0f, 1.0f),
            Vector3f(-1.0f, 1.0f, -1.0f),
            Vector3f(1.0f, 1.0f, -1.0f),
            Vector3f(-1.0f, -1.0f, -1.0f),
            Vector3f(1.0f, -1.0f, -1.0f)
        };

        static const Vector3f Normals[] =
        {
            Vector3f(0.0f, 0.0f, 1.0f),
            Vector3f(0.0f, 1.0f, 0.0f),
            Vector3f(0.0f, 0.0f, -1.0f),
            Vector3f(0.0f, -1.0f, 0.0f),
            Vector3f(1.0f, 0.0f, 0.0f),
            Vector3f(-1.0f, 0.0f, 0.0f)
        };

        // The cube unfolded into a cross: four faces stacked along the second coordinate and one
        // on either side of the lowest. Corners on a cut edge need several entries, hence 14 for 8
        // corners: corner 0 uses entry 0 on the front face and entry 8 on the bottom one.
        static const Vector2f TexCoords[] =
        {
            Vector2f(0.375f, 0.0f),
            Vector2f(0.625f, 0.0f),
            Vector2f(0.375f, 0.25f),
            Vector2f(0.625f, 0.25f),
            Vector2f(0.375f, 0.5f),
            Vector2f(0.625f, 0.5f),
            Vector2f(0.375f, 0.75f),
            Vector2f(0.625f, 0.75f),
            Vector2f(0.375f, 1.0f),
            Vector2f(0.625f, 1.0f),
            Vector2f(0.875f, 0.0f),
            Vector2f(0.875f, 0.25f),
            Vector2f(0.125f, 0.0f),
            Vector2f(0.125f, 0.25f)
        };

        // Vertices, normal, texture coordinates; one normal per face.
        static const std::size_t Triangles[][7] =
        {
            { 0, 1, 2, 0, 0, 1, 2 },
            { 2, 1, 3, 0, 2, 1, 3 },
            { 2, 3, 4, 1, 2, 3, 4 },
            { 4, 3, 5, 1, 4, 3, 5 },
            { 4, 5, 6, 2, 4, 5, 6 },
            { 6, 5, 7, 2, 6, 5, 7 },
            { 6, 7, 0, 3, 6, 7, 8 },
            { 0, 7, 1, 3, 8, 7, 9 },
            { 1, 7, 3, 4, 1, 10, 3 },
            { 3, 7, 5, 4, 3, 10, 11 },
            { 6, 0, 4, 5, 12, 0, 13 },
            { 4, 0, 2, 5, 13, 0, 2 }
        };

        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, params);

        mesh->reserve_vertices(sizeof(Vertices) / sizeof(Vertices[0]));
        for (const Vector3f& vertex : Vertices)
            mesh->push_vertex(vertex);

        mesh->reserve_vertex_normals(sizeof(Normals) / sizeof(Normals[0]));
        for (const Vector3f& normal : Normals)
            mesh->push_vertex_normal(normal);

        mesh->reserve_tex_coords(sizeof(TexCoords) / sizeof(TexCoords[0]));
        for (const Vector2f& tex_coords : TexCoords)
            mesh->push_tex_coords(tex_coords);

        mesh->reserve_triangles(sizeof(Triangles) / sizeof(Triangles[0]));
        // Column 3 is repeated for the three corners, which keeps the faces flat and the edges
        // sharp.
        for (const auto& t : Triangles)
            mesh->push_triangle(Triangle(t[0], t[1], t[2], t[3], t[3], t[3], t[4], t[5], t[6], 0));

        mesh->push_material_slot("default");

        return mesh;
    }
}

// Returns an empty pointer, after logging the reason, when the parameters are refused or a sampled
// shape runs out of memory, so callers must test the result.
auto_release_ptr<MeshObject> create_primitive_mesh(
    const char*         name,
    const ParamArray&   params)
{
    PrimitiveShape shape;
    if (!read_shape(name, params, shape))
        return auto_release_ptr<MeshObject>();

    return shape.m_primitive == "cube" ? create_cube(name, params) : create_parametric_mesh(name, params, shape);
}

// Applies the same rules as creation and logs the same errors, but builds no mesh. True means that
// the parameters are valid, not that there is enough memory for the resolution.
bool check_primitive_mesh_parameters(
    const char*         name,
    const ParamArray&   params)
{
    PrimitiveShape shape;
    return read_shape(name, params, shape);
}

}   // namespace renderer
