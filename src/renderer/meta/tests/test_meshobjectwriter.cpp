#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/mesh/genericmeshfilereader.h"
#include "foundation/mesh/imeshbuilder.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/tostringvector.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_Object_MeshObjectWriter)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    // What a mesh file holds, as text lines: "mesh <name>", "v x y z", "vn x y z",
    // "vt u v", "slot <name>", "f v0/n0/t0 v1/n1/t1 v2/n2/t2 material".
    struct RecordingBuilder
      : public IMeshBuilder
    {
        std::vector<std::string>    m_lines;
        std::string                 m_face;

        void begin_mesh(const char* name) override { m_lines.push_back(std::string("mesh ") + name); }
        std::size_t push_vertex(const Vector3d& v) override { return push("v", v[0], v[1], v[2]); }
        std::size_t push_vertex_normal(const Vector3d& n) override { return push("vn", n[0], n[1], n[2]); }
        std::size_t push_tex_coords(const Vector2d& t) override { return push("vt", t[0], t[1]); }
        std::size_t push_material_slot(const char* name) override { m_lines.push_back(std::string("slot ") + name); return 0; }
        void begin_face(const std::size_t count) override { m_face = "f"; m_corners.assign(count, std::string()); }
        void set_face_vertices(const std::size_t v[]) override { append(v); }
        void set_face_vertex_normals(const std::size_t n[]) override { append(n); }
        void set_face_vertex_tex_coords(const std::size_t t[]) override { append(t); }
        void set_face_material(const std::size_t material) override { m_material = std::to_string(material); }
        void end_face() override
        {
            for (const std::string& corner : m_corners)
                m_face += " " + corner;
            m_lines.push_back(m_face + " " + m_material);
        }
        void end_mesh() override {}

      private:
        std::vector<std::string>    m_corners;
        std::string                 m_material;

        std::size_t push(const char* kind, const double a, const double b, const double c = -1.0)
        {
            m_lines.push_back(std::string(kind) + " " + to_string(a) + " " + to_string(b) + (c != -1.0 ? " " + to_string(c) : ""));
            return 0;
        }

        void append(const std::size_t indices[])
        {
            for (std::size_t i = 0; i < m_corners.size(); ++i)
                m_corners[i] += (m_corners[i].empty() ? "" : "/") + std::to_string(indices[i]);
        }
    };

    // A quad of two triangles, the first of slot 0, the second of slot 1 with normals and
    // texture coordinates, which the first has too unless it is partial; one motion
    // segment moves every vertex up.
    auto_release_ptr<MeshObject> make_mesh(const bool partial = false)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("mesh", ParamArray());

        const Vector3f vertices[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
        for (const Vector3f& v : vertices)
            mesh->push_vertex(v);

        mesh->push_vertex_normal(Vector3f(0, 0, 1));
        mesh->push_tex_coords(Vector2f(0.5f, 0.25f));
        mesh->push_material_slot("front");
        mesh->push_material_slot("back");

        mesh->push_triangle(partial ? Triangle(0, 1, 2, 0) : Triangle(0, 1, 2, 0, 0, 0, 0, 0, 0, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0, 0, 0, 0, 0, 0, 1));

        mesh->set_motion_segment_count(1);
        for (std::size_t i = 0; i < 4; ++i)
            mesh->set_vertex_pose(i, 0, vertices[i] + Vector3f(0, 0, 5));

        return mesh;
    }

    const char* OutputDirectory = "unit tests/outputs/test_meshobjectwriter";

    std::string output_path(const char* filename)
    {
        bf::create_directories(OutputDirectory);
        return (bf::path(OutputDirectory) / filename).string();
    }

    TEST_CASE(Write_GivenBinaryMeshFile_WritesTheBasePoseAsOneMesh)
    {
        const std::string filename = output_path("mesh.binarymesh");
        ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(), "written name", filename.c_str()));

        RecordingBuilder builder;
        GenericMeshFileReader reader(filename.c_str());
        reader.read(builder);

        EXPECT_EQ(
            (std::vector<std::string>{
                "mesh written name",
                "v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0",
                "vn 0 0 1",
                "vt 0.5 0.25",
                "slot front", "slot back",
                "f 0/0/0 1/0/0 2/0/0 0",
                "f 0/0/0 2/0/0 3/0/0 1" }),
            builder.m_lines);
    }

    TEST_CASE(Write_GivenTriangleWithoutNormals_ReportsNoNormalIndex)
    {
        // The OBJ writer numbers from 1: a corner without normal, reported as the largest
        // size_t, wraps around to 0.
        const std::string filename = output_path("mesh.obj");
        ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(true), "mesh", filename.c_str()));

        std::string text;
        load_text_file(filename, text);

        EXPECT_TRUE(text.find("f 1/0/0 2/0/0 3/0/0\n") != std::string::npos);
        EXPECT_TRUE(text.find("f 1/1/1 3/1/1 4/1/1\n") != std::string::npos);
    }

    TEST_CASE(Write_GivenFileThatCannotBeWritten_FailsWithTheReasonAndKeepsWhatWasThere)
    {
        struct Row
        {
            const char* filename;
            const char* reason;
        };

        const Row rows[] =
        {
            { "mesh.txt",           "could not determine the format of this file, or this format is unsupported" },
            { "directory.obj",      "" }
        };

        bf::create_directories(output_path("directory.obj"));

        for (const Row& row : rows)
        {
            const std::string filename = output_path(row.filename);

            const CapturedGlobalLog log;
            EXPECT_FALSE(MeshObjectWriter::write(*make_mesh(), "mesh", filename.c_str()));

            EXPECT_TRUE(log.contains("error: failed to write mesh file " + filename + ": " + row.reason));
            EXPECT_FALSE(log.contains("wrote mesh file"));
        }

        EXPECT_FALSE(bf::exists(output_path("mesh.txt")));
        EXPECT_TRUE(bf::is_directory(output_path("directory.obj")));

        // No temporary file is left behind.
        for (bf::directory_iterator i(OutputDirectory), e; i != e; ++i)
            EXPECT_EQ(std::string::npos, i->path().filename().string().find(".tmp"));
    }
}
