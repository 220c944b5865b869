/*
 * Writes a small mesh through MeshObjectWriter::write, as OBJ and as binary mesh, and checks the
 * return value, the files and the log. make_mesh supplies the mesh, and output_path the file name,
 * after creating the directory. Binary files are read back through GenericMeshFileReader into a
 * builder that records its calls as text, while OBJ output is searched as text. The failure tests
 * start capturing the global log before they write, then look on disk for files that must not be
 * there.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectwriter.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/vector.h"
#include "foundation/mesh/genericmeshfilereader.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/meshtestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <fcntl.h>

#include <cstddef>
#include <iterator>
#include <string>

TEST_SUITE(Renderer_Modeling_Object_MeshObjectWriter)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    // A quad of two triangles, the first of slot 0, the second of slot 1 with normals and
    // texture coordinates, which the first has too unless it is partial; one motion
    // segment moves every vertex up.
    auto_release_ptr<MeshObject> make_mesh(const bool partial = false)
    {
        auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh("mesh", ParamArray());

        const Vector3f vertices[4] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
        for (const Vector3f& v : vertices)
            mesh->push_vertex(v);

        // The one normal and the one texture coordinate are shared, so index 0 is right for both
        // wherever a triangle has them.
        mesh->push_vertex_normal(Vector3f(0, 0, 1));
        mesh->push_tex_coords(Vector2f(0.5f, 0.25f));
        mesh->push_material_slot("front");
        mesh->push_material_slot("back");

        // The short form sets only the vertices and the material slot, which leaves the normal and
        // texture coordinate indices at NoIndex.
        mesh->push_triangle(partial ? Triangle(0, 1, 2, 0) : Triangle(0, 1, 2, 0, 0, 0, 0, 0, 0, 0));
        mesh->push_triangle(Triangle(0, 2, 3, 0, 0, 0, 0, 0, 0, 1));

        // The segment has to exist before its poses are set. The poses at z = 5 must not turn up
        // in the expected output, as only the base pose is written.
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
        // The name in the file comes from this argument, not from the object, which is called
        // "mesh".
        ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(), "written name", filename.c_str()));

        mesh_test::RecordingMeshBuilder builder;
        GenericMeshFileReader reader(filename.c_str());
        reader.read(builder);

        EXPECT_EQ(
            "mesh written name\n"
            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
            "vn 0 0 1\n"
            "vt 0.5 0.25\n"
            "material front\nmaterial back\n"
            "f 0 1 2\nfn 0 0 0\nft 0 0 0\nfm 0\n"
            "f 0 2 3\nfn 0 0 0\nft 0 0 0\nfm 1\n"
            "end\n",
            builder.calls());
    }

    // Given the descriptor of a new file, the writer writes there what it writes to a path,
    // and nothing beside it.
    TEST_CASE(Write_GivenDescriptorOfANewFile_WritesThereWhatItWritesToAPath)
    {
        for (const char* extension : { ".obj", ".binarymesh" })
        {
            const bf::path folder = bf::path(OutputDirectory) / "descriptor";
            // Starting from an empty folder makes the count of entries below exact and leaves both
            // names free for new files.
            bf::remove_all(folder);
            bf::create_directories(folder);
            const std::string by_path = (folder / (std::string("by path") + extension)).string();
            const std::string by_descriptor = (folder / (std::string("by descriptor") + extension)).string();

            ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(), "mesh", by_path.c_str()));
            // AT_FDCWD makes the relative path count from the working directory, as it does for
            // the write by path.
            const int fd = create_new_file(AT_FDCWD, by_descriptor.c_str());
            ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(), "mesh", by_descriptor.c_str(), fd));

            EXPECT_EQ(file_test::read_file(by_path), file_test::read_file(by_descriptor));
            // The two entries are the two outputs; a temporary file left beside them would make it
            // three.
            EXPECT_EQ(2, std::distance(bf::directory_iterator(folder), bf::directory_iterator()));
        }
    }

    TEST_CASE(Write_GivenTriangleWithoutNormals_ReportsNoNormalIndex)
    {
        // The OBJ writer numbers from 1: a corner without normal, reported as the largest
        // size_t, wraps around to 0.
        const std::string filename = output_path("mesh.obj");
        ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(true), "mesh", filename.c_str()));

        std::string text;
        load_text_file(filename, text);

        // Each corner is vertex/texture/normal. The partial triangle keeps its vertex numbers, 0 +
        // 1 = 1, and only the other two wrap to 0. The second triangle's vertices 0, 2 and 3
        // become 1, 3 and 4.
        EXPECT_TRUE(text.find("f 1/0/0 2/0/0 3/0/0\n") != std::string::npos);
        EXPECT_TRUE(text.find("f 1/1/1 3/1/1 4/1/1\n") != std::string::npos);
    }

    TEST_CASE(Write_GivenBinaryMeshOfTriangleWithoutNormals_ReadsBackWithoutNormalIndex)
    {
        // The binary mesh format stores the corner without normal as all bits set; a
        // mesh that has normals for its other triangles still reads.
        const std::string filename = output_path("partial.binarymesh");
        ASSERT_TRUE(MeshObjectWriter::write(*make_mesh(true), "mesh", filename.c_str()));

        mesh_test::RecordingMeshBuilder builder;
        GenericMeshFileReader reader(filename.c_str());
        reader.read(builder);

        // 4294967295 is 2^32 - 1, all 32 bits set. It comes back as it is and is not refused as an
        // index beyond the one normal in the file.
        EXPECT_EQ(
            "mesh mesh\n"
            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
            "vn 0 0 1\n"
            "vt 0.5 0.25\n"
            "material front\nmaterial back\n"
            "f 0 1 2\nfn 4294967295 4294967295 4294967295\nft 4294967295 4294967295 4294967295\nfm 0\n"
            "f 0 2 3\nfn 0 0 0\nft 0 0 0\nfm 1\n"
            "end\n",
            builder.calls());
    }

    TEST_CASE(Write_GivenTriangleIndexingPastTheMesh_FailsAndWritesNothing)
    {
        for (const char* filename : { "faces.obj", "faces.binarymesh" })
        {
            auto_release_ptr<MeshObject> mesh = make_mesh();
            // Valid vertices are 0 to 3. Spoiling the second triangle shows that the message
            // numbers triangles from 0, as it says "triangle 1".
            mesh->get_triangle(1).m_v2 = 123456;

            const std::string path = output_path(filename);
            const CapturedGlobalLog log;
            EXPECT_FALSE(MeshObjectWriter::write(*mesh, "mesh", path.c_str()));

            EXPECT_EQ(
                "error: failed to write mesh file " + path + ": triangle 1 names vertex 123456, but the mesh has 4 vertices.\n",
                log.text());
            // Both formats must refuse the mesh without leaving even a partial file. No other test
            // here writes to these two names, so a file found would come from this write.
            EXPECT_FALSE(bf::exists(path));
        }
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

        // With a directory in the target's place, the extension is a supported one and it is the
        // writing itself that fails.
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
