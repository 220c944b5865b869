#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/aabb.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_MeshObjectPrimitives)
{
    // The single-precision cosine of -pi/2.
    const float Gamma = -4.371139e-08f;

    typedef std::vector<std::pair<const char*, const char*>> Parameters;

    ParamArray make_params(const char* primitive, const Parameters& parameters = Parameters())
    {
        ParamArray params;
        params.insert("primitive", primitive);
        for (const auto& p : parameters)
            params.insert(p.first, p.second);
        return params;
    }

    struct Generated
    {
        std::string                     log;
        auto_release_ptr<MeshObject>    mesh;
    };

    Generated generate(const ParamArray& params)
    {
        Generated result;
        result.log = global_log_test::logged([&]() { result.mesh = create_primitive_mesh("m", params); });
        return result;
    }

    bool is_finite(const Vector3f& v)
    {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

    TEST_CASE(CreatePrimitiveMesh_GivesCountsBoundsAndOneDefaultSlot)
    {
        struct Row
        {
            const char*     primitive;
            Parameters      parameters;
            std::size_t     expected_vertex_count;
            std::size_t     expected_tangent_count;
            std::size_t     expected_tex_coords_count;
            std::size_t     expected_triangle_count;
            AABB3f          expected_bbox;
        };

        const Row rows[] =
        {
            { "grid", {}, 1089, 1089, 1089, 2048,
              AABB3f(Vector3f(-0.5f, 0.0f, -0.5f), Vector3f(0.5f, 0.0f, 0.5f)) },
            { "grid", { { "resolution_u", "3" }, { "resolution_v", "2" }, { "width", "4" }, { "height", "2" } },
              12, 12, 12, 12, AABB3f(Vector3f(-2.0f, 0.0f, -1.0f), Vector3f(2.0f, 0.0f, 1.0f)) },
            { "disk", { { "radius", "2" } }, 1089, 1089, 1089, 2048,
              AABB3f(Vector3f(-2.0f, 0.0f, -2.0f), Vector3f(2.0f, 0.0f, 2.0f)) },
            { "sphere", { { "radius", "1.5" }, { "resolution_u", "16" }, { "resolution_v", "8" } }, 153, 153, 153, 256,
              AABB3f(Vector3f(-1.5f), Vector3f(1.5f)) },
            { "torus", {}, 1089, 1089, 1089, 2048,
              AABB3f(Vector3f(-1.0f, -0.4f, -1.0f), Vector3f(1.0f, 0.4f, 1.0f)) },
            { "cube", { { "resolution_u", "0" } }, 8, 0, 14, 12,
              AABB3f(Vector3f(-1.0f), Vector3f(1.0f)) },
        };

        for (const Row& row : rows)
        {
            const ParamArray params = make_params(row.primitive, row.parameters);
            const Generated generated = generate(params);

            EXPECT_EQ("", generated.log);
            ASSERT_TRUE(generated.mesh);

            const MeshObject& mesh = *generated.mesh;
            const std::size_t normal_count = std::string(row.primitive) == "cube" ? 6 : row.expected_vertex_count;

            EXPECT_EQ(std::string("m"), mesh.get_name());
            EXPECT_TRUE(mesh.get_parameters() == params);
            EXPECT_EQ(row.expected_vertex_count, mesh.get_vertex_count());
            EXPECT_EQ(normal_count, mesh.get_vertex_normal_count());
            EXPECT_EQ(row.expected_tangent_count, mesh.get_vertex_tangent_count());
            EXPECT_EQ(row.expected_tex_coords_count, mesh.get_tex_coords_count());
            EXPECT_EQ(row.expected_triangle_count, mesh.get_triangle_count());
            ASSERT_EQ(1, mesh.get_material_slot_count());
            EXPECT_EQ(std::string("default"), mesh.get_material_slot(0));
            EXPECT_FEQ_EPS(row.expected_bbox, mesh.compute_local_bbox(), 1.0e-5f);

            // Every index is in range, every vector finite, every normal and tangent unit length.
            for (std::size_t i = 0; i < mesh.get_triangle_count(); ++i)
            {
                const Triangle& t = mesh.get_triangle(i);
                EXPECT_TRUE(t.m_v0 < mesh.get_vertex_count() && t.m_v1 < mesh.get_vertex_count() && t.m_v2 < mesh.get_vertex_count());
                EXPECT_TRUE(t.m_n0 < normal_count && t.m_n1 < normal_count && t.m_n2 < normal_count);
                EXPECT_TRUE(t.has_vertex_attributes());
                EXPECT_TRUE(t.m_a0 < mesh.get_tex_coords_count() && t.m_a1 < mesh.get_tex_coords_count() && t.m_a2 < mesh.get_tex_coords_count());
                EXPECT_EQ(0, t.m_pa);
            }

            for (std::size_t i = 0; i < mesh.get_vertex_count(); ++i)
                EXPECT_TRUE(is_finite(mesh.get_vertex(i)));

            for (std::size_t i = 0; i < normal_count; ++i)
                EXPECT_FEQ_EPS(1.0f, norm(mesh.get_vertex_normal(i)), 1.0e-5f);

            for (std::size_t i = 0; i < mesh.get_vertex_tangent_count(); ++i)
                EXPECT_FEQ_EPS(1.0f, norm(mesh.get_vertex_tangent(i)), 1.0e-5f);
        }
    }

    TEST_CASE(CreatePrimitiveMesh_GivenInvalidParameters_LogsAndGivesNoMesh)
    {
        struct Row
        {
            const char*     primitive;
            Parameters      parameters;
            const char*     expected_log;
        };

        const Row rows[] =
        {
            { "cone",   {},                                                 "error: unknown primitive type: cone\n" },
            { "Grid",   {},                                                 "error: unknown primitive type: Grid\n" },
            { "grid",   { { "resolution_u", "0" }, { "width", "-1" } },    "error: resolution must be greater than zero.\n" },
            { "torus",  { { "resolution_v", "0" } },                        "error: resolution must be greater than zero.\n" },
            { "disk",   { { "resolution_v", "-4" } },                       "error: resolution must be greater than zero.\n" },
            { "grid",   { { "width", "0" } },                               "error: width and height must be greater than zero.\n" },
            { "grid",   { { "height", "-2" } },                             "error: width and height must be greater than zero.\n" },
            { "disk",   { { "radius", "0" } },                              "error: radius must be greater than zero.\n" },
            { "sphere", { { "radius", "-1" } },                             "error: radius must be greater than zero.\n" },
            { "torus",  { { "minor_radius", "0" } },                        "error: torus radii must be greater than zero.\n" },
            { "torus",  { { "major_radius", "-1" } },                       "error: torus radii must be greater than zero.\n" },
            { "sphere", { { "resolution_u", "65536" }, { "resolution_v", "65536" } },
              "error: while generating mesh object \"m\": resolution 65,536 x 65,536 is too large, "
              "a mesh holds at most 4,294,967,295 vertices.\n" },
            { "torus",  { { "resolution_u", "-1" }, { "resolution_v", "9223372036854775807" } },
              "error: resolution must be greater than zero.\n" },
            { "grid",   { { "resolution_u", "9223372036854775807" }, { "resolution_v", "9223372036854775807" } },
              "error: while generating mesh object \"m\": resolution 9,223,372,036,854,775,807 x "
              "9,223,372,036,854,775,807 is too large, a mesh holds at most 4,294,967,295 vertices.\n" },
            // The shape's own checks come first.
            { "disk",   { { "resolution_u", "65536" }, { "resolution_v", "65536" }, { "radius", "0" } },
              "error: radius must be greater than zero.\n" },
        };

        for (const Row& row : rows)
        {
            const Generated generated = generate(make_params(row.primitive, row.parameters));

            EXPECT_EQ(row.expected_log, generated.log);
            EXPECT_FALSE(generated.mesh);
        }
    }

    TEST_CASE(CreatePrimitiveMesh_GivenValueThatDoesNotConvert_UsesDefault)
    {
        const Generated generated = generate(make_params("grid", { { "resolution_u", "many" } }));

        EXPECT_EQ(
            "error: invalid value \"many\" for parameter \"resolution_u\"; continuing using value \"32\".\n",
            generated.log);
        ASSERT_TRUE(generated.mesh);
        EXPECT_EQ(1089, generated.mesh->get_vertex_count());
    }

    TEST_CASE(CreatePrimitiveMesh_GivenNoPrimitive_Throws)
    {
        EXPECT_EXCEPTION(ExceptionDictionaryKeyNotFound, { create_primitive_mesh("m", ParamArray()); });
    }

    TEST_CASE(Grid_IsRotatedIntoTheXZPlane)
    {
        const Generated generated = generate(make_params("grid"));
        const MeshObject& mesh = *generated.mesh;

        EXPECT_EQ(Vector3f(-0.5f, Gamma * -0.5f, 0.5f), mesh.get_vertex(0));
        EXPECT_EQ(Vector3f(0.5f, Gamma * 0.5f, -0.5f), mesh.get_vertex(1088));
        EXPECT_EQ(Vector2f(0.0f, 0.0f), mesh.get_tex_coords(0));
        EXPECT_EQ(Vector2f(1.0f, 1.0f), mesh.get_tex_coords(1088));

        for (std::size_t i = 0; i < mesh.get_vertex_normal_count(); ++i)
        {
            EXPECT_FEQ(Vector3f(0.0f, 1.0f, Gamma), mesh.get_vertex_normal(i));
            EXPECT_FEQ(Vector3f(1.0f, 0.0f, 0.0f), mesh.get_vertex_tangent(i));
        }
    }

    TEST_CASE(Grid_GivenResolutionOne_HasTwoTrianglesWithMatchingIndices)
    {
        const Generated generated = generate(make_params("grid", { { "resolution_u", "1" }, { "resolution_v", "1" } }));
        const MeshObject& mesh = *generated.mesh;

        ASSERT_EQ(4, mesh.get_vertex_count());
        ASSERT_EQ(2, mesh.get_triangle_count());

        const std::uint32_t expected[2][10] =
        {
            { 2, 1, 0, 2, 1, 0, 2, 1, 0, 0 },
            { 2, 3, 1, 2, 3, 1, 2, 3, 1, 0 },
        };

        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_SEQUENCE_EQ(10, expected[i], &mesh.get_triangle(i).m_v0);
    }

    TEST_CASE(Disk_HasItsFirstColumnAtTheCentre)
    {
        const Generated generated = generate(make_params("disk", { { "resolution_u", "4" }, { "resolution_v", "8" } }));
        const MeshObject& mesh = *generated.mesh;

        for (std::size_t j = 0; j <= 8; ++j)
        {
            const std::size_t centre = j * 5;
            EXPECT_EQ(Vector3f(0.0f), mesh.get_vertex(centre));
            EXPECT_EQ(Vector2f(0.5f, 0.5f), mesh.get_tex_coords(centre));
        }

        // The first triangle of each quad of the first column has two corners at the centre.
        for (std::size_t j = 0; j < 8; ++j)
        {
            const Triangle& t = mesh.get_triangle(j * 4 * 2);
            EXPECT_EQ(mesh.get_vertex(t.m_v0), mesh.get_vertex(t.m_v2));
        }
    }

    TEST_CASE(Sphere_HasItsFirstAndLastRowsAtThePoles)
    {
        const Generated generated = generate(make_params("sphere", { { "resolution_u", "6" }, { "resolution_v", "4" } }));
        const MeshObject& mesh = *generated.mesh;

        for (std::size_t i = 0; i <= 6; ++i)
        {
            EXPECT_FEQ(Vector3f(0.0f, -1.0f, 0.0f), mesh.get_vertex(i));
            EXPECT_FEQ(Vector3f(0.0f, 1.0f, 0.0f), mesh.get_vertex(4 * 7 + i));
            EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), mesh.get_vertex_tangent(i));
        }

        for (std::size_t i = 0; i < mesh.get_vertex_count(); ++i)
            EXPECT_FEQ_EPS(mesh.get_vertex(i), mesh.get_vertex_normal(i), 1.0e-5f);
    }

    TEST_CASE(Torus_SpansItsRadiiAroundTheYAxis)
    {
        struct Row
        {
            const char*     major_radius;
            const char*     minor_radius;
            float           expected_inner;
            float           expected_outer;
        };

        const Row rows[] =
        {
            { "1.0", "0.2", 0.2f, 1.0f },
            { "0.5", "2.0", 0.5f, 2.0f },
            // No tube thickness: a circle, still with unit normals.
            { "0.7", "0.7", 0.7f, 0.7f },
        };

        for (const Row& row : rows)
        {
            const Generated generated =
                generate(make_params("torus", { { "major_radius", row.major_radius }, { "minor_radius", row.minor_radius } }));
            const MeshObject& mesh = *generated.mesh;

            float inner = 1.0e9f, outer = 0.0f;

            for (std::size_t i = 0; i < mesh.get_vertex_count(); ++i)
            {
                const Vector3f& p = mesh.get_vertex(i);
                const float radial = std::sqrt(p.x * p.x + p.z * p.z);
                inner = std::min(inner, radial);
                outer = std::max(outer, radial);

                EXPECT_FEQ_EPS(1.0f, norm(mesh.get_vertex_normal(i)), 1.0e-5f);
                EXPECT_FEQ_EPS(1.0f, norm(mesh.get_vertex_tangent(i)), 1.0e-5f);
            }

            EXPECT_FEQ_EPS(row.expected_inner, inner, 1.0e-5f);
            EXPECT_FEQ_EPS(row.expected_outer, outer, 1.0e-5f);
        }
    }

    TEST_CASE(Cube_HasItsTabulatedGeometry)
    {
        const Generated generated = generate(make_params("cube"));
        const MeshObject& mesh = *generated.mesh;

        EXPECT_EQ(Vector3f(-1.0f, -1.0f, 1.0f), mesh.get_vertex(0));
        EXPECT_EQ(Vector3f(1.0f, -1.0f, -1.0f), mesh.get_vertex(7));
        EXPECT_EQ(Vector3f(-1.0f, 0.0f, 0.0f), mesh.get_vertex_normal(5));
        EXPECT_EQ(Vector2f(0.125f, 0.25f), mesh.get_tex_coords(13));

        const std::uint32_t expected_first[10] = { 0, 1, 2, 0, 0, 0, 0, 1, 2, 0 };
        const std::uint32_t expected_last[10] = { 4, 0, 2, 5, 5, 5, 13, 0, 2, 0 };
        EXPECT_SEQUENCE_EQ(10, expected_first, &mesh.get_triangle(0).m_v0);
        EXPECT_SEQUENCE_EQ(10, expected_last, &mesh.get_triangle(11).m_v0);

        // Every face's normal points out of the cube, away from its triangles' centre.
        for (std::size_t i = 0; i < mesh.get_triangle_count(); ++i)
        {
            const Triangle& t = mesh.get_triangle(i);
            const Vector3f centre = (mesh.get_vertex(t.m_v0) + mesh.get_vertex(t.m_v1) + mesh.get_vertex(t.m_v2)) / 3.0f;
            EXPECT_GT(0.0f, dot(centre, mesh.get_vertex_normal(t.m_n0)));
        }
    }
}
