#include "foundation/math/vector.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Mesh_OBJMeshFileReader)
{
    struct Face
    {
        std::vector<std::size_t> m_vertices;
    };

    struct Mesh
    {
        std::string             m_name;
        std::vector<Vector3d>   m_vertices;
        std::vector<Vector3d>   m_vertex_normals;
        std::vector<Vector2d>   m_tex_coords;
        std::vector<Face>       m_faces;
    };

    struct MeshBuilder
      : public IMeshBuilder
    {
        std::vector<Mesh> m_meshes;

        void begin_mesh(const char* name) override
        {
            m_meshes.push_back(Mesh());
            m_meshes.back().m_name = name;
        }

        std::size_t push_vertex(const Vector3d& v) override
        {
            m_meshes.back().m_vertices.push_back(v);
            return m_meshes.back().m_vertices.size() - 1;
        }

        std::size_t push_vertex_normal(const Vector3d& n) override
        {
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);

            Vector3d unit = n;
            if (length > 0.0)
            {
                const double rcp_length = 1.0 / length;
                unit[0] *= rcp_length;
                unit[1] *= rcp_length;
                unit[2] *= rcp_length;
            }
            else unit[0] = 1.0;

            m_meshes.back().m_vertex_normals.push_back(unit);
            return m_meshes.back().m_vertex_normals.size() - 1;
        }

        std::size_t push_tex_coords(const Vector2d& uv) override
        {
            m_meshes.back().m_tex_coords.push_back(uv);
            return m_meshes.back().m_tex_coords.size() - 1;
        }

        std::size_t push_material_slot(const char* name) override
        {
            return 0;
        }

        void begin_face(const std::size_t vertex_count) override
        {
            Face face;
            face.m_vertices.resize(vertex_count, 0);
            m_meshes.back().m_faces.push_back(face);
        }

        void set_face_vertices(const std::size_t vertices[]) override
        {
            Face& face = m_meshes.back().m_faces.back();
            for (std::size_t i = 0; i < face.m_vertices.size(); ++i)
                face.m_vertices[i] = vertices[i];
        }

        void set_face_vertex_normals(const std::size_t vertex_normals[]) override {}
        void set_face_vertex_tex_coords(const std::size_t tex_coords[]) override {}
        void set_face_material(const std::size_t material) override {}
        void end_face() override {}
        void end_mesh() override {}
    };

    TEST_CASE(ReadCubeMeshFile)
    {
        OBJMeshFileReader reader("unit tests/inputs/test_objmeshfilereader_cube.obj", 0);
        MeshBuilder builder;
        reader.read(builder);

        EXPECT_EQ(1, builder.m_meshes.size());

        // The checks below read the first mesh.
        if (builder.m_meshes.empty())
            return;

        const Mesh& mesh = builder.m_meshes[0];
        EXPECT_EQ("", mesh.m_name);
        EXPECT_EQ(20, mesh.m_vertices.size());
        EXPECT_EQ(6, mesh.m_vertex_normals.size());
        EXPECT_EQ(20, mesh.m_tex_coords.size());
        EXPECT_EQ(12, mesh.m_faces.size());
    }

    TEST_CASE(ReadQuadMeshFile)
    {
        OBJMeshFileReader reader("unit tests/inputs/test_objmeshfilereader_quad.obj", 0);
        MeshBuilder builder;
        reader.read(builder);

        EXPECT_EQ(1, builder.m_meshes.size());

        // The checks below read the first mesh.
        if (builder.m_meshes.empty())
            return;

        const Mesh& mesh = builder.m_meshes[0];
        EXPECT_EQ("quad", mesh.m_name);
        EXPECT_EQ(4, mesh.m_vertices.size());
        EXPECT_EQ(0, mesh.m_vertex_normals.size());
        EXPECT_EQ(4, mesh.m_tex_coords.size());
        EXPECT_EQ(1, mesh.m_faces.size());
    }
}
