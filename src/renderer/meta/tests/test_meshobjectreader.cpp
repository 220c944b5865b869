/*
 * Reads small mesh files through MeshObjectReader::read and checks the success flag, the meshes
 * and the log that come back. A test writes its files into one output directory and names them in
 * a ParamArray by bare name, which the fixture's search paths resolve to a full path. The fixture
 * runs the read while the global log is captured and returns everything as one owning value.
 * Failures and warnings are checked by their log text, so a message changed in the reader has to
 * be changed here too. Where the filename is a group of key frame times, the files become poses of
 * one mesh.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectreader.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <boost/filesystem/operations.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Object_MeshObjectReader)
{
    namespace bf = boost::filesystem;

    const char* const Directory = "unit tests/outputs/test_meshobjectreader";

    // The meshes read, owned, with the log of the read.
    struct Read
    {
        bool                                    m_success = false;
        std::vector<auto_release_ptr<MeshObject>> m_objects;
        std::string                             m_log;

        const MeshObject& operator[](const std::size_t i) const { return *m_objects[i]; }
    };

    // The files are written under the directory, which is the search paths' root.
    struct Fixture
    {
        SearchPaths m_search_paths;

        Fixture()
        {
            bf::create_directories(Directory);
            m_search_paths.set_root_path(bf::absolute(Directory).string().c_str());
        }

        // Returns the bare name, not the path, so that the result can go straight into a filename
        // parameter and has to be resolved through the search paths.
        std::string write(const char* filename, const std::string& contents) const
        {
            file_test::write_file(std::string(Directory) + "/" + filename, contents);
            return filename;
        }

        std::string path_of(const char* filename) const
        {
            return bf::absolute(std::string(Directory) + "/" + filename).string();
        }

        Read read(const ParamArray& params, const char* name = "obj") const
        {
            Read result;
            MeshObjectArray objects;
            result.m_log = global_log_test::logged([&]()
            {
                result.m_success = MeshObjectReader::read(m_search_paths, name, params, objects);
            });

            // The array hands out raw pointers; wrapping each one here makes the result their
            // owner, whether the read succeeded or not.
            for (std::size_t i = 0; i < objects.size(); ++i)
                result.m_objects.emplace_back(objects[i]);

            return result;
        }

        Read read_file(const char* filename, const std::string& contents, ParamArray params = ParamArray()) const
        {
            return read(params.insert("filename", write(filename, contents)));
        }
    };

    using global_log_test::problems;

    // One object named "quad" with a single four-sided face, read as 4 vertices and 2 triangles.
    // It ends in a newline so that more lines can be appended; those belong to the same object,
    // and their vertices count on from 5.
    const char* const Quad =
        "o quad\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
        "f 1 2 3 4\n";

    TEST_CASE_F(Read_WithoutFilename_SucceedsWithoutObjects, Fixture)
    {
        const Read result = read(ParamArray());

        EXPECT_TRUE(result.m_success);
        EXPECT_EQ(0, result.m_objects.size());
        EXPECT_EQ("", result.m_log);
    }

    TEST_CASE_F(Read_NamesEachMeshAfterTheObjectAndGivesItTheBaseObjectName, Fixture)
    {
        const Read result =
            read_file(
                "names.obj",
                "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                "f 1 2 3\n"
                "o a\nf 1 2 3\n"
                "o b\nf 1 2 3\n"
                "o a\nf 1 2 3\n");

        ASSERT_TRUE(result.m_success);
        ASSERT_EQ(4, result.m_objects.size());

        // The face before the first o line belongs to a mesh without a name, which gets a number
        // instead. A name already taken gets a number appended, so the second "a" becomes
        // "obj.a.0" and the names stay distinct.
        const char* const expected[] = { "obj.0", "obj.a", "obj.b", "obj.a.0" };
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(std::string(expected[i]), result[i].get_name());
            EXPECT_EQ(std::string("obj"), result[i].get_parameters().strings().get("__base_object_name"));
            EXPECT_EQ(std::string("names.obj"), result[i].get_parameters().strings().get("filename"));
        }

        // The file has 3 vertices, but each object gets its own copies of those it uses: 4 objects
        // times 3 make 12. The line goes on with the time taken, which varies, so only its start
        // is compared.
        EXPECT_TRUE(result.m_log.find("info: loaded mesh file " + path_of("names.obj") + " (4 objects, 12 vertices, 4 triangles) in ") == 0);
    }

    TEST_CASE_F(Read_TriangulatesPolygonsAndKeepsSlotsOfThoseThatCannotBe, Fixture)
    {
        // A convex quad, then a bow tie, whose halves have opposite orientations.
        const Read result =
            read_file(
                "polygons.obj",
                std::string(Quad) +
                "v 0 0 0\nv 1 1 0\nv 1 0 0\nv 0 1 0\n"
                "f 5 6 7 8\n");

        ASSERT_TRUE(result.m_success);
        ASSERT_EQ(1, result.m_objects.size());

        const MeshObject& mesh = result[0];
        // Both faces have four corners and take 2 triangles each, whether or not the triangulation
        // works, which gives 4.
        ASSERT_EQ(4, mesh.get_triangle_count());

        // Two triangles of positive area cover the quad.
        for (std::size_t i = 0; i < 2; ++i)
        {
            const Triangle& t = mesh.get_triangle(i);
            // The cross product of two edges is twice the triangle's area long: half of the unit
            // square gives 2 * 0.5 = 1. Only the length is tested, so either diagonal would pass.
            const Vector3f n = cross(mesh.get_vertex(t.m_v1) - mesh.get_vertex(t.m_v0), mesh.get_vertex(t.m_v2) - mesh.get_vertex(t.m_v0));
            EXPECT_FEQ(1.0f, norm(n));
        }

        // The bow tie keeps its two slots, on its first vertex.
        for (std::size_t i = 2; i < 4; ++i)
        {
            const Triangle& t = mesh.get_triangle(i);
            // Corner 5 of the file is vertex 4 here, since OBJ indices start at 1. One vertex for
            // all three corners keeps the indices valid and the area zero.
            EXPECT_EQ(4, t.m_v0);
            EXPECT_EQ(4, t.m_v1);
            EXPECT_EQ(4, t.m_v2);
        }

        // problems drops the info line that a successful read also logs, which leaves the warnings
        // and errors to compare.
        EXPECT_EQ(
            "warning: while loading mesh object \"/obj.quad\": 1 polygonal face (out of 2) could not be triangulated "
            "and have been replaced by zero-area triangles.\n",
            problems(result.m_log));
    }

    TEST_CASE_F(Read_GivesNormalIndicesOnlyToFacesWithNormalsUnlessIgnored, Fixture)
    {
        const std::string contents =
            "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
            "vn 0 0 2\nvn 0 0 0\n"
            "f 1//1 2//1 3//2\n"
            "f 1 2 3\n";

        for (const bool ignore : { false, true })
        {
            const Read result =
                read_file("normals.obj", contents, ParamArray().insert("ignore_vertex_normals", ignore));

            ASSERT_TRUE(result.m_success);
            const MeshObject& mesh = result[0];

            // The normals are stored either way, unit length, the null one replaced.
            ASSERT_EQ(2, mesh.get_vertex_normal_count());
            // (0, 0, 2) divided by its length 2 gives (0, 0, 1). (0, 0, 0) has no direction, and
            // putting (1, 0, 0) in its place keeps the numbering of the normals as in the file.
            EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), mesh.get_vertex_normal(0));
            EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), mesh.get_vertex_normal(1));

            // The third corner reads "3//2", which is index 1 when counted from 0. Ignoring
            // normals removes the index from the face, not the normal from the mesh.
            EXPECT_EQ(ignore ? std::uint32_t(Triangle::NoIndex) : 1u, mesh.get_triangle(0).m_n2);
            EXPECT_EQ(std::uint32_t(Triangle::NoIndex), mesh.get_triangle(1).m_n0);

            EXPECT_EQ(
                "warning: while loading mesh object \"/obj.0\": 1 normal vector (out of 2) were null "
                "and have been replaced by arbitrary unit-length vectors.\n",
                problems(result.m_log));
        }
    }

    TEST_CASE_F(Read_GivenBrokenFilesOrParameters_FailsWithItsMessage, Fixture)
    {
        write("quad.obj", Quad);
        write("parse.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n");
        write("face.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n");
        write("index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 99\n");

        // Opened for reading, FIFOs without a writer would block the read.
        const file_test::TransientFifo obj_pipe(path_of("pipe.obj"));
        const file_test::TransientFifo binarymesh_pipe(path_of("pipe.binarymesh"));
        ASSERT_TRUE(obj_pipe.made() && binarymesh_pipe.made());

        // A regular file of size 0 whose first read fails.
        for (const char* name : { "mem.obj", "mem.binarymesh" })
        {
            // A link left by an earlier run would make create_symlink fail. remove takes away the
            // link itself, not its target, and accepts a missing file.
            bf::remove(path_of(name));
            // Reading this file from its start means reading address 0 of the process, which is
            // normally not mapped, hence the input/output error.
            bf::create_symlink("/proc/self/mem", path_of(name));
        }

        struct Row
        {
            ParamArray      params;
            std::string     expected;
        };

        // Strings and groups are kept apart, so the second insert does not replace the first and
        // both stay under the same key.
        ParamArray both;
        both.insert("filename", "quad.obj");
        both.insert("filename", Dictionary().insert("0", "quad.obj"));

        // Where a text ends in ": ", the reason after it is left open. The last rows concern the
        // key frame group: it must not be empty, the number of poses must be a power of two, so 3
        // are refused although quad.obj itself is good, and among several keys each must be a
        // number, which "late" is not.
        const Row rows[] =
        {
            { ParamArray().insert("filename", "missing.obj"),
              "error: failed to load mesh file " + path_of("missing.obj") + ": " },
            { ParamArray().insert("filename", "parse.obj"),
              "error: failed to load mesh file " + path_of("parse.obj") + ": parse error on line 4: malformed index \"x\".\n" },
            { ParamArray().insert("filename", "face.obj"),
              "error: failed to load mesh file " + path_of("face.obj") +
              ": invalid face definition on line 4: fewer than 3 vertices.\n" },
            { ParamArray().insert("filename", "index.obj"),
              "error: failed to load mesh file " + path_of("index.obj") +
              ": parse error on line 5: position index 99 out of range (3 read so far).\n" },
            { ParamArray().insert("filename", "quad.txt"),
              "error: failed to load mesh file " + path_of("quad.txt") + ": " },
            { ParamArray().insert("filename", "pipe.obj"),
              "error: failed to load mesh file " + path_of("pipe.obj") + ": \"" + path_of("pipe.obj") + "\" is not a regular file.\n" },
            { ParamArray().insert("filename", "pipe.binarymesh"),
              "error: failed to load mesh file " + path_of("pipe.binarymesh") + ": \"" + path_of("pipe.binarymesh") +
              "\" is not a regular file.\n" },
            { ParamArray().insert("filename", "mem.obj"),
              "error: failed to load mesh file " + path_of("mem.obj") + ": the file cannot be read: Input/output error.\n" },
            { ParamArray().insert("filename", "mem.binarymesh"),
              "error: failed to load mesh file " + path_of("mem.binarymesh") + ": the file cannot be read: Input/output error.\n" },
            { both,
              "error: while reading geometry for object \"obj\": conflicting presence of both a \"filename\" parameter "
              "and a \"filename\" parameter group.\n" },
            { ParamArray().insert("filename", Dictionary()),
              "error: while reading geometry for object \"obj\": no pose defined (the \"filename\" parameter group is empty).\n" },
            { ParamArray().insert("filename", Dictionary().insert("0", "quad.obj").insert("1", "quad.obj").insert("2", "quad.obj")),
              "error: while reading geometry for object \"obj\": the number of poses must be a power of two, "
              "but 3 poses were defined.\n" },
            { ParamArray().insert("filename", Dictionary().insert("0", "quad.obj").insert("late", "quad.obj")),
              "error: while reading geometry for object \"obj\": invalid key frame time \"late\".\n" },
        };

        for (const Row& row : rows)
        {
            const Read result = read(row.params);

            EXPECT_FALSE(result.m_success);
            EXPECT_EQ(0, result.m_objects.size());
            // The log is cut to the length of the expected text, which makes this a comparison of
            // prefixes and lets the open reasons pass.
            EXPECT_EQ(row.expected, problems(result.m_log).substr(0, row.expected.size()));
        }
    }

    TEST_CASE_F(Read_WarnsOfAnUnknownParsingModeAndParsesFast, Fixture)
    {
        const Read result =
            read_file("mode.obj", Quad, ParamArray().insert("obj_parsing_mode", "accurate"));

        EXPECT_TRUE(result.m_success);
        EXPECT_EQ(
            "warning: while reading geometry for object \"obj\" from mesh file " + path_of("mode.obj") +
            ": invalid OBJ parsing mode: \"accurate\"; valid values are \"precise\" and \"fast\", using default value \"fast\".\n",
            problems(result.m_log));
    }

    // With a single key frame there is nothing to order, so its key need not be a number: "any" is
    // accepted here, while "late" next to "0" fails in the table above.
    TEST_CASE_F(Read_GivenOneKeyFrame_ReadsItsFileWhateverItsKey, Fixture)
    {
        write("quad.obj", Quad);

        const Read result = read(ParamArray().insert("filename", Dictionary().insert("any", "quad.obj")));

        ASSERT_TRUE(result.m_success);
        ASSERT_EQ(1, result.m_objects.size());
        EXPECT_EQ(0, result[0].get_motion_segment_count());
    }

    TEST_CASE_F(Read_GivenKeyFrames_StoresTheLaterOnesAsPosesInTimeOrder, Fixture)
    {
        write("early.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n");
        write("late.obj", "v 0 0 5\nv 1 0 5\nv 0 1 5\nvn 0 1 0\nf 1//1 2//1 3//1\n");

        // The later key frame is inserted first, so insertion order would give the wrong base
        // pose: 0.25 has to become the mesh itself and 0.5 its pose in segment 0.
        const Read result =
            read(ParamArray().insert("filename", Dictionary().insert("0.5", "late.obj").insert("0.25", "early.obj")));

        ASSERT_TRUE(result.m_success);
        const MeshObject& mesh = result[0];

        ASSERT_EQ(1, mesh.get_motion_segment_count());
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), mesh.get_vertex(0));
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 5.0f), mesh.get_vertex_pose(0, 0));

        // The normals are unshared, three per triangle, each with its pose.
        ASSERT_EQ(3, mesh.get_vertex_normal_count());
        // Each file has one normal that all three corners use; stored once per corner, it has
        // index 2 at the last corner instead of 0.
        EXPECT_EQ(2, mesh.get_triangle(0).m_n2);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), mesh.get_vertex_normal(2));
        EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), mesh.get_vertex_normal_pose(2, 0));
    }

    TEST_CASE_F(Read_GivenKeyFramesOfAnotherTopology_Fails, Fixture)
    {
        // more.obj differs from tri.obj in both vertices and triangles, and its expected message
        // shows that vertices are compared first. fan.obj has the same 3 vertices and only a
        // second triangle.
        write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        write("more.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
        write("two.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no other\nf 1 2 3\n");
        write("fan.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 3 2\n");

        struct Row
        {
            const char* second;
            const char* expected;
        };

        // A wrong number of meshes is reported for the object, "obj", a mismatch within a mesh for
        // that mesh, "/obj.0". These messages give the file name as it stands in the parameter,
        // not the resolved path.
        const Row rows[] =
        {
            { "more.obj", "error: while reading key frame for object \"/obj.0\" from mesh file more.obj: expected 3 vertices, got 4.\n" },
            { "two.obj", "error: while reading key frame for object \"obj\" from mesh file two.obj: expected 1 object, got 2.\n" },
            { "fan.obj", "error: while reading key frame for object \"/obj.0\" from mesh file fan.obj: expected 1 triangle, got 2.\n" },
        };

        for (const Row& row : rows)
        {
            const Read result = read(ParamArray().insert("filename", Dictionary().insert("0", "tri.obj").insert("1", row.second)));

            EXPECT_FALSE(result.m_success);
            EXPECT_EQ(0, result.m_objects.size());
            EXPECT_EQ(row.expected, problems(result.m_log));
        }
    }

    TEST_CASE_F(Read_GivenIdenticalKeyFrames_CollapsesToAStaticMesh, Fixture)
    {
        write("quad.obj", Quad);

        // Two equal poses hold no motion, so the segment is dropped after loading; the log line
        // still gives the counts from before, with 1 motion segment.
        const Read result = read(ParamArray().insert("filename", Dictionary().insert("0", "quad.obj").insert("1", "quad.obj")));

        ASSERT_TRUE(result.m_success);
        EXPECT_EQ(0, result[0].get_motion_segment_count());
        EXPECT_TRUE(
            result.m_log.find(
                "info: collapsing mesh object \"/obj.quad\" (4 vertices, 2 triangles, 1 motion segment) to static mesh.\n") !=
            std::string::npos);
    }

    TEST_CASE_F(Read_ComputesSmoothNormalsAndTangentsOfTheMeshesTheExpressionsMatch, Fixture)
    {
        const std::string contents =
            "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\nvt 1 0\nvt 0 1\n"
            "o plain\nf 1 2 3\n"
            "o shaded\nf 1//1 2//1 3//1\n"
            "o mapped\nf 1/1 2/2 3/3\n";

        const Read result =
            read_file(
                "smooth.obj",
                contents,
                ParamArray()
                    .insert("compute_smooth_normals", "plain|shaded")
                    .insert("compute_smooth_tangents", "plain|mapped"));

        ASSERT_TRUE(result.m_success);
        ASSERT_EQ(3, result.m_objects.size());

        // plain gets a computed normal for each of its 3 vertices but no tangents, as these need
        // texture coordinates. shaded keeps the one normal from the file. mapped does not match
        // the expression for normals and gets tangents alone.
        EXPECT_EQ(3, result[0].get_vertex_normal_count());
        EXPECT_EQ(0, result[0].get_vertex_tangent_count());
        EXPECT_EQ(1, result[1].get_vertex_normal_count());
        EXPECT_EQ(0, result[2].get_vertex_normal_count());
        EXPECT_EQ(3, result[2].get_vertex_tangent_count());

        // plain comes before shaded in the file, yet its warning comes second: normals are handled
        // for all the meshes before tangents are.
        EXPECT_EQ(
            "warning: skipping computation of smooth normal vectors for mesh object \"/obj.shaded\" because it already has normal vectors.\n"
            "warning: cannot compute smooth tangent vectors for mesh object \"/obj.plain\" because it lacks texture coordinates.\n",
            problems(result.m_log));

        // An expression that matches nothing changes nothing.
        const Read untouched = read_file("smooth.obj", contents, ParamArray().insert("compute_smooth_normals", "^none$"));
        EXPECT_EQ(0, untouched[0].get_vertex_normal_count());
    }
}
