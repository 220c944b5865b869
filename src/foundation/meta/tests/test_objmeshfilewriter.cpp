/*
 * Sends small triangle meshes through an OBJ file and compares what comes back, then checks the
 * written text itself. A Mesh is shown to the writer through MeshWalker, and the reader hands the
 * file's content to MeshBuilder, which gathers it into Mesh objects again. The writer has to be
 * closed before the file is read. The second suite borrows the mesh types of the first and looks
 * at the file as plain text instead of parsing it.
 */
#include "foundation/math/vector.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/mesh/imeshwalker.h"
#include "foundation/mesh/objmeshfilereader.h"
#include "foundation/mesh/objmeshfilewriter.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Mesh_OBJMeshFileWriter)
{
    // Serves both as the input of a test and as the result read back. Faces hold zero-based
    // indices into m_vertices of the same mesh.
    struct Mesh
    {
        std::string                             m_name;
        std::vector<Vector3d>                   m_vertices;
        std::vector<std::vector<std::size_t>>   m_faces;
    };

    // Makes one right triangle in the plane z = 0, the smallest mesh that has both vertices and a
    // face.
    Mesh create_mesh(const std::string& name)
    {
        Mesh mesh;
        mesh.m_name = name;
        mesh.m_vertices.push_back(Vector3d(0.0, 0.0, 0.0));
        mesh.m_vertices.push_back(Vector3d(1.0, 0.0, 0.0));
        mesh.m_vertices.push_back(Vector3d(1.0, 1.0, 0.0));
        mesh.m_faces.push_back({ 0, 1, 2 });
        return mesh;
    }

    // Presents a Mesh to the writer as bare geometry: the counts of normals, texture coordinates
    // and material slots are 0, so their getters return placeholders.
    struct MeshWalker
      : public IMeshWalker
    {
        // Held by reference, so the mesh must outlive the walker. The tests pass a temporary
        // walker to write() and keep the mesh in a local variable.
        const Mesh& m_mesh;

        explicit MeshWalker(const Mesh& mesh)
          : m_mesh(mesh)
        {
        }

        const char* get_name() const override { return m_mesh.m_name.c_str(); }
        std::size_t get_vertex_count() const override { return m_mesh.m_vertices.size(); }
        Vector3d get_vertex(const std::size_t i) const override { return m_mesh.m_vertices[i]; }
        std::size_t get_vertex_normal_count() const override { return 0; }
        Vector3d get_vertex_normal(const std::size_t i) const override { return Vector3d(0.0, 0.0, 0.0); }
        std::size_t get_tex_coords_count() const override { return 0; }
        Vector2d get_tex_coords(const std::size_t i) const override { return Vector2d(0.0, 0.0); }
        std::size_t get_material_slot_count() const override { return 0; }
        const char* get_material_slot(const std::size_t i) const override { return nullptr; }
        std::size_t get_face_count() const override { return m_mesh.m_faces.size(); }
        // Fixed at 3, so each face in m_faces needs at least three indices, and further ones would
        // not be visited.
        std::size_t get_face_vertex_count(const std::size_t face) const override { return 3; }

        std::size_t get_face_vertex(const std::size_t face, const std::size_t vertex) const override
        {
            return m_mesh.m_faces[face][vertex];
        }

        std::size_t get_face_vertex_normal(const std::size_t face, const std::size_t vertex) const override
        {
            // There is no normal to point at, so this is the largest std::size_t; 0 would read as
            // the index of a first normal.
            return ~std::size_t(0);
        }

        std::size_t get_face_tex_coords(const std::size_t face, const std::size_t vertex) const override
        {
            return ~std::size_t(0);
        }

        std::size_t get_face_material(const std::size_t face) const override
        {
            return ~std::size_t(0);
        }
    };

    // Collects what the reader reports, one Mesh for each begin_mesh(). The other methods work on
    // the last mesh, so begin_mesh() has to come before them.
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
            // The index counts within the current mesh: the three vertices of a second mesh get 0,
            // 1 and 2 again, not 3, 4 and 5.
            return m_meshes.back().m_vertices.size() - 1;
        }

        // Normals, texture coordinates and material slots are dropped; the 0 returned only
        // satisfies the interface.
        std::size_t push_vertex_normal(const Vector3d& n) override { return 0; }
        std::size_t push_tex_coords(const Vector2d& uv) override { return 0; }
        std::size_t push_material_slot(const char* name) override { return 0; }

        void begin_face(const std::size_t vertex_count) override
        {
            // Makes room for a triangle whatever vertex_count says, so this builder suits triangle
            // meshes only. The zeros are overwritten by set_face_vertices(), which needs this
            // entry to exist.
            m_meshes.back().m_faces.push_back({ 0, 0, 0 });
        }

        void set_face_vertices(const std::size_t vertices[]) override
        {
            std::vector<std::size_t>& face = m_meshes.back().m_faces.back();
            face[0] = vertices[0];
            face[1] = vertices[1];
            face[2] = vertices[2];
        }

        void set_face_vertex_normals(const std::size_t vertex_normals[]) override {}
        void set_face_vertex_tex_coords(const std::size_t tex_coords[]) override {}
        void set_face_material(const std::size_t material) override {}
        void end_face() override {}
        void end_mesh() override {}
    };

    TEST_CASE(WriteOneObjectToFile)
    {
        const char* Filename = "unit tests/outputs/test_objmeshfilewriter_oneobject.obj";

        const Mesh mesh = create_mesh("mesh");

        OBJMeshFileWriter writer(Filename);
        writer.write(MeshWalker(mesh));
        // The writer is still in scope when the reader opens the same file, so its destructor
        // cannot be relied on to finish the file in time.
        writer.close();

        OBJMeshFileReader reader(Filename, 0);
        MeshBuilder builder;
        reader.read(builder);

        // Checked first because the lines below index m_meshes[0].
        ASSERT_EQ(1, builder.m_meshes.size());

        const Mesh& output_mesh = builder.m_meshes[0];
        EXPECT_EQ(mesh.m_name, output_mesh.m_name);
        // Only the numbers of vertices and faces are compared here; coordinates and face indices
        // are covered by the text comparison in the format suite.
        EXPECT_EQ(mesh.m_vertices.size(), output_mesh.m_vertices.size());
        EXPECT_EQ(mesh.m_faces.size(), output_mesh.m_faces.size());
    }

    TEST_CASE(WriteTwoObjectsToFile)
    {
        const char* Filename = "unit tests/outputs/test_objmeshfilewriter_twoobjects.obj";

        const Mesh mesh1 = create_mesh("mesh1");
        const Mesh mesh2 = create_mesh("mesh2");

        OBJMeshFileWriter writer(Filename);
        writer.write(MeshWalker(mesh1));
        // A second write() on the same writer adds another object to the file, which the reader
        // must report as a separate mesh, in the order written.
        writer.write(MeshWalker(mesh2));
        writer.close();

        OBJMeshFileReader reader(Filename, 0);
        MeshBuilder builder;
        reader.read(builder);

        ASSERT_EQ(2, builder.m_meshes.size());

        const Mesh& output_mesh1 = builder.m_meshes[0];
        EXPECT_EQ(mesh1.m_name, output_mesh1.m_name);
        EXPECT_EQ(mesh1.m_vertices.size(), output_mesh1.m_vertices.size());
        EXPECT_EQ(mesh1.m_faces.size(), output_mesh1.m_faces.size());

        const Mesh& output_mesh2 = builder.m_meshes[1];
        EXPECT_EQ(mesh2.m_name, output_mesh2.m_name);
        EXPECT_EQ(mesh2.m_vertices.size(), output_mesh2.m_vertices.size());
        EXPECT_EQ(mesh2.m_faces.size(), output_mesh2.m_faces.size());
    }
}

// The text the OBJ writer produces.
TEST_SUITE(Foundation_Mesh_OBJMeshFileWriter_Format)
{
    using Mesh = TestSuiteFoundation_Mesh_OBJMeshFileWriter::Mesh;
    using MeshWalker = TestSuiteFoundation_Mesh_OBJMeshFileWriter::MeshWalker;

    // Shared by the tests of this suite, which relies on a new writer replacing the earlier
    // content instead of adding to it.
    const char* Filename = "unit tests/outputs/test_objmeshfilewriter_format.obj";

    // The file without its first line (the header names the library version).
    std::string load_body()
    {
        const std::string contents = file_test::read_file(Filename);
        // Without a line break, find() gives npos, and npos + 1 wraps to 0, so the whole text is
        // returned.
        return contents.substr(contents.find('\n') + 1);
    }

    TEST_CASE(Write_GivenTwoTriangles_WritesCommentedElementsAndNumbersAfterEarlierMeshes)
    {
        const Mesh mesh = TestSuiteFoundation_Mesh_OBJMeshFileWriter::create_mesh("tri");

        OBJMeshFileWriter writer(Filename);
        writer.write(MeshWalker(mesh));
        writer.write(MeshWalker(mesh));
        writer.close();

        const std::string Triangle =
            "# 3 vertices.\n"
            "v 0.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "v 1.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "v 1.00000000000000000 1.00000000000000000 0.00000000000000000\n"
            "# 1 face.\n";

        // OBJ numbers vertices from 1 through the whole file. The second triangle's indices 0, 1,
        // 2 therefore become 4, 5, 6: three earlier vertices plus one.
        EXPECT_EQ(
            "o tri\n" + Triangle + "f 1 2 3\n" +
            "o tri\n" + Triangle + "f 4 5 6\n",
            load_body());
    }

    TEST_CASE(Write_GivenManyVertices_GroupsCountByThousands)
    {
        Mesh mesh;
        mesh.m_name = "points";
        // More than 999 vertices are needed for a separator to appear: 1500 is written as 1,500.
        // No faces are added.
        mesh.m_vertices.resize(1500, Vector3d(0.0, 0.0, 0.0));

        OBJMeshFileWriter writer(Filename);
        writer.write(MeshWalker(mesh));
        writer.close();

        const std::string body = load_body();
        // A position of 0 means that the body starts with this text.
        EXPECT_EQ(0, body.find("o points\n# 1,500 vertices.\n"));
        // A count of zero takes the singular word. The line follows the 1500 vertex lines, so it
        // is searched for anywhere in the body.
        EXPECT_TRUE(body.find("# 0 face.\n") != std::string::npos);
    }

    TEST_CASE(Write_GivenHeader_NamesGeneratingLibrary)
    {
        const Mesh mesh = TestSuiteFoundation_Mesh_OBJMeshFileWriter::create_mesh("tri");

        OBJMeshFileWriter writer(Filename);
        writer.write(MeshWalker(mesh));
        writer.close();

        // Reads the whole file, since load_body() drops the very line tested here.
        EXPECT_EQ(0, file_test::read_file(Filename).find("# File generated by "));
    }
}
