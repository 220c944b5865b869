/*
 * Checks compute_smooth_vertex_normals and compute_smooth_vertex_tangents on meshes small enough
 * to work out by hand. build turns plain lists of vertices, texture coordinates and triangles into
 * a MeshObject, the function under test adds one vector per vertex, and the tests compare these
 * with the expected ones. Motion poses have to be set between build and the computation, which
 * derives vectors for them as well. Vertices without a usable triangle are expected to end up with
 * (1, 0, 0).
 */
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_MeshObjectSmoothing)
{
    struct MeshDefinition
    {
        std::vector<Vector3f>   vertices;
        std::vector<Vector2f>   tex_coords;
        std::vector<Triangle>   triangles;
    };

    // The mesh starts without normals, since one that already has them is left as it is. Nothing
    // here checks the indices, which lets the tables hold a triangle that names vertex 99.
    auto_release_ptr<MeshObject> build(const MeshDefinition& definition)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("mesh", ParamArray());

        for (const Vector3f& v : definition.vertices)
            mesh->push_vertex(v);
        for (const Vector2f& t : definition.tex_coords)
            mesh->push_tex_coords(t);
        for (const Triangle& t : definition.triangles)
            mesh->push_triangle(t);

        return mesh;
    }

    // A triangle whose texture coordinate indices are its vertex indices.
    Triangle textured(const std::size_t v0, const std::size_t v1, const std::size_t v2)
    {
        // The arguments are three vertex, three normal and three texture coordinate indices, then
        // the material slot. NoIndex marks the corners as having no normal.
        return Triangle(v0, v1, v2, Triangle::NoIndex, Triangle::NoIndex, Triangle::NoIndex, v0, v1, v2, 0);
    }

    // S is each component of the unit vector along (1, 1, 1), H each nonzero component of the
    // normalized mean of two perpendicular axes.
    const float S = 1.0f / std::sqrt(3.0f);
    const float H = 1.0f / std::sqrt(2.0f);

    TEST_CASE(ComputeSmoothVertexNormals_GivesEveryVertexTheMeanOfItsFaceNormals)
    {
        struct Row
        {
            const char*             description;
            MeshDefinition          mesh;
            std::vector<Vector3f>   expected;
        };

        // In the first row both triangles lie in the plane x + y + z = 1 and face the same side,
        // so every used vertex gets (S, S, S). In the second the faces have areas 50 and 0.005 and
        // normals x and z: the shared vertices 0 and 1 get (H, 0, H), where weights by area would
        // give almost pure x. In the third, vertices 0, 1 and 3 lie on one line, so vertex 3 has
        // no usable face and gets (1, 0, 0).
        const Row rows[] =
        {
            {
                "two coplanar triangles sharing an edge, and a vertex no triangle uses",
                {
                    { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f),
                      Vector3f(1.0f, 1.0f, -1.0f), Vector3f(7.0f, 7.0f, 7.0f) },
                    {},
                    { Triangle(0, 1, 2), Triangle(1, 0, 3) }
                },
                { Vector3f(S), Vector3f(S), Vector3f(S), Vector3f(S), Vector3f(1.0f, 0.0f, 0.0f) }
            },
            {
                "faces of very different areas count the same",
                {
                    { Vector3f(0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 100.0f),
                      Vector3f(0.01f, 0.0f, 0.0f) },
                    {},
                    { Triangle(0, 1, 2), Triangle(0, 3, 1) }
                },
                { Vector3f(H, 0.0f, H), Vector3f(H, 0.0f, H), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) }
            },
            {
                "a face without area and one with an index out of range count for nothing",
                {
                    { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f) },
                    {},
                    { Triangle(0, 1, 2), Triangle(0, 1, 3), Triangle(0, 1, 99) }
                },
                { Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f) }
            },
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<MeshObject> mesh = build(row.mesh);
            compute_smooth_vertex_normals(*mesh);

            ASSERT_EQ(row.expected.size(), mesh->get_vertex_normal_count());

            for (std::size_t i = 0; i < row.expected.size(); ++i)
                EXPECT_FEQ(row.expected[i], mesh->get_vertex_normal(i));

            for (std::size_t i = 0; i < mesh->get_triangle_count(); ++i)
            {
                // The normals are numbered like the vertices, and skipped triangles are renumbered
                // too: the one that names vertex 99 gets 99 as its normal index.
                const Triangle& t = mesh->get_triangle(i);
                EXPECT_EQ(t.m_v0, t.m_n0);
                EXPECT_EQ(t.m_v1, t.m_n1);
                EXPECT_EQ(t.m_v2, t.m_n2);
            }
        }
    }

    TEST_CASE(ComputeSmoothVertexNormals_FillsNormalPosesOfEverySegment)
    {
        MeshDefinition definition;
        definition.vertices = { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) };
        definition.triangles = { Triangle(0, 1, 2) };

        auto_release_ptr<MeshObject> mesh = build(definition);

        // Segment 0 turns the triangle into the YZ plane, segment 1 into the XZ plane.
        mesh->set_motion_segment_count(2);
        // Ordered by segment, then vertex, whereas set_vertex_pose takes the vertex first. The
        // edges from vertex 0 give y cross z = x in segment 0 and z cross x = y in segment 1,
        // while the base pose gives z.
        const Vector3f poses[2][3] =
        {
            { Vector3f(0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) },
            { Vector3f(0.0f), Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 0.0f, 0.0f) },
        };
        for (std::size_t p = 0; p < 2; ++p)
        {
            for (std::size_t i = 0; i < 3; ++i)
                mesh->set_vertex_pose(i, p, poses[p][i]);
        }

        // Has to run after the poses are in place, because the normal poses are computed from
        // them.
        compute_smooth_vertex_normals(*mesh);

        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_FEQ(Vector3f(0.0f, 0.0f, 1.0f), mesh->get_vertex_normal(i));
            EXPECT_FEQ(Vector3f(1.0f, 0.0f, 0.0f), mesh->get_vertex_normal_pose(i, 0));
            EXPECT_FEQ(Vector3f(0.0f, 1.0f, 0.0f), mesh->get_vertex_normal_pose(i, 1));
        }
    }

    TEST_CASE(ComputeSmoothVertexNormals_GivenMeshWithNormals_KeepsThem)
    {
        MeshDefinition definition;
        definition.vertices = { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) };
        definition.triangles = { Triangle(0, 1, 2, 0, 0, 0, 0) };

        auto_release_ptr<MeshObject> mesh = build(definition);
        // Points along -y while the face normal is z, so a recomputation would show. It would also
        // change m_n2, from the shared index 0 to 2.
        mesh->push_vertex_normal(Vector3f(0.0f, -1.0f, 0.0f));

        compute_smooth_vertex_normals(*mesh);

        ASSERT_EQ(1, mesh->get_vertex_normal_count());
        EXPECT_EQ(Vector3f(0.0f, -1.0f, 0.0f), mesh->get_vertex_normal(0));
        EXPECT_EQ(0, mesh->get_triangle(0).m_n2);
    }

    TEST_CASE(ComputeSmoothVertexTangents_FollowsTextureCoordinatesAndSkipsUnusableTriangles)
    {
        struct Row
        {
            const char*             description;
            MeshDefinition          mesh;
            std::vector<Vector3f>   expected;
        };

        // In the second row u grows along y and v along x. With edges x and y and v steps 1 and 0,
        // the tangent is x * 0 - y * 1 = (0, -1, 0); dividing by the determinant, -1, would turn
        // it round. In the third row only the first triangle counts, so vertices 3 and 4 fall back
        // to (1, 0, 0). In the last the triangle lies in the YZ plane, so (1, 0, 0) can only be
        // the fallback, not a direction within it.
        const Row rows[] =
        {
            {
                "u along x",
                {
                    { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
                    { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f) },
                    { textured(0, 1, 2) }
                },
                { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) }
            },
            {
                "u along y, mirrored: the orientation's sign does not enter",
                {
                    { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) },
                    { Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 0.0f) },
                    { textured(0, 1, 2) }
                },
                { Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f) }
            },
            {
                "no texture coordinates, collinear ones, an index out of range",
                {
                    { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                      Vector3f(0.0f, 0.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f) },
                    { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f),
                      Vector2f(0.5f, 0.5f), Vector2f(1.0f, 1.0f) },
                    { textured(0, 1, 2), Triangle(0, 1, 3), textured(0, 3, 4),
                      Triangle(0, 1, 4, 0, 0, 0, 0, 1, 99, 0) }
                },
                { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),
                  Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) }
            },
            {
                "a vertex touched only by skipped triangles",
                {
                    { Vector3f(0.0f), Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f) },
                    { Vector2f(0.0f, 0.0f), Vector2f(0.5f, 0.5f), Vector2f(1.0f, 1.0f) },
                    { textured(0, 1, 2) }
                },
                { Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f) }
            },
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<MeshObject> mesh = build(row.mesh);
            compute_smooth_vertex_tangents(*mesh);

            ASSERT_EQ(row.expected.size(), mesh->get_vertex_tangent_count());

            for (std::size_t i = 0; i < row.expected.size(); ++i)
                EXPECT_FEQ(row.expected[i], mesh->get_vertex_tangent(i));
        }
    }

    TEST_CASE(ComputeSmoothVertexTangents_FillsTangentPosesOfEverySegment)
    {
        MeshDefinition definition;
        definition.vertices = { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f) };
        // Set once, these serve the base mesh and the segment alike. u grows along the edge from
        // vertex 0 to vertex 1, so the tangent follows that edge from x to z.
        definition.tex_coords = { Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f) };
        definition.triangles = { textured(0, 1, 2) };

        auto_release_ptr<MeshObject> mesh = build(definition);

        // The pose swaps x and z.
        mesh->set_motion_segment_count(1);
        mesh->set_vertex_pose(0, 0, Vector3f(0.0f));
        mesh->set_vertex_pose(1, 0, Vector3f(0.0f, 0.0f, 1.0f));
        mesh->set_vertex_pose(2, 0, Vector3f(0.0f, 1.0f, 0.0f));

        compute_smooth_vertex_tangents(*mesh);

        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_FEQ(Vector3f(1.0f, 0.0f, 0.0f), mesh->get_vertex_tangent(i));
            EXPECT_FEQ(Vector3f(0.0f, 0.0f, 1.0f), mesh->get_vertex_tangent_pose(i, 0));
        }
    }
}
