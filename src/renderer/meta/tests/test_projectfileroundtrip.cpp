/*
 * Checks that a project built in memory survives being written to disk, read back and written
 * again. A fixture empties an output directory, reads a small base project from it and extends
 * that project in code; the first two tests then write it, read the result, write that second
 * project and compare the two outputs. The plain test also compares individual values with those
 * put in by the fixture, so the literals there and in populate() must change together. The packed
 * test unpacks both archives and compares them file by file. The last test needs no fixture: it
 * reads a stored file and expects the writer to reproduce it.
 */
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/edffactoryregistrar.h"
#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/objectfactoryregistrar.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/modeling/texture/itexturefactory.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/texture/texturefactoryregistrar.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstddef>
#include <set>
#include <string>

TEST_SUITE(Renderer_Modeling_Project_ProjectFileRoundTrip)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using project_file_test::Read;

    // Holds the characters that XML markup gives a meaning to, both kinds of quotes, a tab and a
    // space. It is used below as a parameter value, a mapping key and part of an entity name, so
    // each of those places has to escape and restore it.
    const char* const Special = "a&b<c>d\"e'f\tg h";

    // A key with dots names nested parameter sets.
    ParamArray params_of(const char* path, const char* value)
    {
        // For example, "visibility.shadow" with "false" gives a set "visibility" that holds
        // "shadow" = "false". A key that itself contains a dot can't be made this way.
        ParamArray params;
        params.insert_path(path, value);
        return params;
    }

    // Rotates about the axis (1, 2, 3) first and translates afterwards, because the rightmost
    // matrix applies first. The axis is normalized since a rotation matrix built from an axis
    // needs one of unit length. The oblique axis fills the matrix with values that have no short
    // decimal form, which makes rounding in the written file visible.
    Transformd make_transform(const double angle, const double x, const double y, const double z)
    {
        return Transformd(Matrix4d::make_translation(Vector3d(x, y, z)) * Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 3.0)), angle));
    }

    // A project that reads and renders, extended in code with entities of every kind
    // that has a registered model, in an output directory emptied first.
    struct Fixture
    {
        // Made absolute from the working directory, so the working directory must be the one that
        // "unit tests/" is relative to. All tests using this fixture share the directory, so they
        // can't run at the same time. There is no cleanup afterwards: the output stays until the
        // next fixture is built.
        const bf::path              m_directory;
        auto_release_ptr<Project>   m_project;

        Fixture()
          : m_directory(bf::absolute("unit tests/outputs/test_projectfileroundtrip"))
        {
            // Needed for more than tidiness: copy_file() below fails when its target already
            // exists, so a second run or a second test would stop there.
            bf::remove_all(m_directory);
            bf::create_directories(m_directory);

            const std::string base = (m_directory / "base.lanterrow").string();
            file_test::write_file(base, project_file_test::make_project(""));
            // Ownership passes from the temporary Read to the fixture, so the project outlives the
            // reading.
            m_project = Read(base, ProjectFileReader::Defaults).m_project;

            bf::copy_file("unit tests/inputs/test_projectfilewriter/object.obj", m_directory / "triangle.obj");
            // One triangle in the plane z = 1, used by populate() as the second pose of a moving
            // mesh. Its second vertex, (1, 0, 1), is the one looked up in the first test.
            file_test::write_file((m_directory / "raised.obj").string(), "v 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 2 3\n");
            bf::create_directory(m_directory / "textures");

            // Comes last because the project refers to the files and the "textures" directory made
            // above.
            populate(*m_project);
        }

        // Adds entities to a project that must already have a scene, a frame and a configuration
        // named "final". Insertion hands ownership to the container, so an entity is either
        // completed before it is inserted or fetched again by name afterwards.
        static void populate(Project& project)
        {
            project.search_paths().push_back_explicit_path("textures");
            // Two numbers in one string, so the space has to survive as part of the value.
            project.get_frame()->get_parameters().insert("tile_size", "16 16");

            auto_release_ptr<Configuration> custom = ConfigurationFactory::create("custom", params_of("pt.max_bounces", "3"));
            // push() opens a nested set by name; the first test reads the value back through the
            // dotted path "texture_controlled_pixel_renderer.file_path".
            custom->get_parameters().push("texture_controlled_pixel_renderer").insert("file_path", Special);
            // The base is a link to another configuration of the same project, so after reading it
            // must point into the new project and not just carry the name.
            custom->set_base(project.configurations().get_by_name("final"));
            project.configurations().insert(custom);

            Scene& scene = *project.get_scene();
            // Line breaks, leading spaces and a final "\r\n" are at risk in XML, where a parser
            // turns a literal "\r\n" into "\n" and turns line breaks within an attribute into
            // spaces.
            scene.get_parameters().insert("multi_line", "first line\n  second & <last> line\r\n");

            FloatArray values, alpha;
            values.push_back(0.1f);
            // One third needs more than six digits: written as 0.333333 it would read back as a
            // different float. In the same way, 1.0e-9 in fixed notation with six decimals would
            // become zero.
            values.push_back(1.0f / 3.0f);
            values.push_back(1.0e-9f);
            alpha.push_back(0.5f);
            scene.colors().insert(ColorEntityFactory::create("color", params_of("color_space", "linear_rgb"), values, alpha));

            scene.textures().insert(
                project.get_factory_registrar<Texture>().lookup("disk_texture_2d")->create(
                    "texture", params_of("filename", "texture.png").insert("color_space", "srgb"), project.search_paths()));
            scene.texture_instances().insert(
                TextureInstanceFactory::create(
                    "texture_inst", params_of("addressing_mode", "clamp"), "texture",
                    Transformf(Matrix4f::make_scaling(Vector3f(2.0f, 0.5f, 1.0f)))));

            auto_release_ptr<ShaderGroup> shader_group = ShaderGroupFactory::create("shader_group");
            shader_group->add_shader("shader", "noise", "noise_layer", params_of("scale", "float 2.5"));
            // The shader source contains "<", "&&" and ">", so it can't be placed in XML
            // unescaped.
            shader_group->add_source_shader("surface", "inline", "surface_layer", "shader inline(float a = 1) { if (a < 2 && a > 0) {} }", ParamArray());
            // The connection names the two layers added just above, so a renamed layer must be
            // renamed here too.
            shader_group->add_connection("noise_layer", "out", "surface_layer", "a");
            scene.shader_groups().insert(shader_group);

            scene.assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
            Assembly& assembly = *scene.assemblies().get_by_name("assembly");

            assembly.bsdfs().insert(
                project.get_factory_registrar<BSDF>().lookup("lambertian_brdf")->create(
                    "bsdf", params_of("reflectance", Special)));
            // Here the special characters, with a line break added, are in the entity's name. A
            // name is also the lookup key, so a single altered character makes the entity
            // impossible to find after reading.
            assembly.bsdfs().insert(
                project.get_factory_registrar<BSDF>().lookup("lambertian_brdf")->create(
                    (std::string(Special) + "\nline").c_str(), ParamArray()));
            assembly.edfs().insert(
                project.get_factory_registrar<EDF>().lookup("diffuse_edf")->create(
                    "edf", params_of("radiance", "1.0")));
            assembly.surface_shaders().insert(
                project.get_factory_registrar<SurfaceShader>().lookup("physical_surface_shader")->create(
                    "surface_shader", ParamArray()));

            // This mesh exists only in memory and has no "filename" parameter, unlike the next
            // two. After the round trip it is found as "cube.cube", and the instance that refers
            // to "cube" here must follow that name.
            auto_release_ptr<MeshObject> cube = MeshObjectFactory::create_mesh("cube", ParamArray());
            cube->push_vertex(Vector3f(0.0f, 0.0f, 0.0f));
            cube->push_vertex(Vector3f(1.0f, 0.0f, 0.0f));
            cube->push_vertex(Vector3f(0.0f, 1.0f, 0.0f));
            cube->push_material_slot("default");
            // The first three numbers index the vertices pushed above and the last one the
            // material slot "default".
            cube->push_triangle(Triangle(0, 1, 2, 0));
            assembly.objects().insert(auto_release_ptr<Object>(cube));

            assembly.objects().insert(MeshObjectFactory().create("triangle", params_of("filename", "triangle.obj")));

            // Key frames at times with a fractional part.
            ParamArray key_frames;
            // The times are keys with dots, so this set is built directly. Through params_of(),
            // "filename.0.25" would be split into "filename", "0" and "25" and the time would be
            // lost.
            key_frames.dictionaries().insert("filename", Dictionary().insert("0.25", "triangle.obj").insert("0.5", "raised.obj"));
            assembly.objects().insert(MeshObjectFactory().create("moving", key_frames));

            auto_release_ptr<CurveObject> curves = CurveObjectFactory::create_curves("curves", ParamArray());
            curves->push_basis(CurveBasis::Bezier);
            // Vector3f with a single argument sets all three components, so the third point is (1,
            // 1, 1), the one checked after reading.
            const Vector3f points[4] = { Vector3f(0.0f), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f), Vector3f(0.0f, 1.0f, 0.0f) };
            curves->push_curve3(BezierCurve3f(points, 0.01f, 1.0f, Color3f(0.2f, 0.0f, 0.7f)));
            assembly.objects().insert(auto_release_ptr<Object>(curves));

            assembly.objects().insert(
                project.get_factory_registrar<Object>().lookup("sphere_object")->create("sphere", params_of("radius", "0.5")));

            StringDictionary front, back;
            // The second entry has the special characters in its key, not its value. The front and
            // back sides get different materials for "default", so swapped sides would show up.
            front.insert("default", "material").insert(Special, "other material");
            back.insert("default", "back material");
            assembly.object_instances().insert(
                ObjectInstanceFactory::create("cube_inst", params_of("visibility.shadow", "false"), "cube", make_transform(0.3, 1.0, 2.0, 3.0), front, back));
            assembly.object_instances().insert(
                ObjectInstanceFactory::create("triangle_inst", ParamArray(), "triangle.0", Transformd::make_identity(), front, StringDictionary()));

            assembly.assemblies().insert(AssemblyFactory().create("inner", ParamArray()));
            auto_release_ptr<AssemblyInstance> inner_instance = AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner");
            inner_instance->transform_sequence().set_transform(0.0f, make_transform(0.1, 0.0, 0.0, 0.0));
            // A second key makes the transform move in time. The value 0.25 is exact in binary, so
            // the first test can compare the time for equality.
            inner_instance->transform_sequence().set_transform(0.25f, make_transform(0.2, 1.0, 0.0, 0.0));
            assembly.assembly_instances().insert(inner_instance);

            scene.assembly_instances().insert(AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly"));
        }

        bool write(Project& project, const char* filename) const
        {
            // Without the header comment, the output holds just the project's own content, which
            // is what the text comparisons are about.
            return ProjectFileWriter::write(project, (m_directory / filename).string().c_str(), ProjectFileWriter::OmitHeaderComment);
        }

        Read read(const char* filename) const
        {
            return Read((m_directory / filename).string(), ProjectFileReader::Defaults);
        }

        bool same_files(const bf::path& lhs, const bf::path& rhs) const
        {
            return compare_text_files(lhs.string(), rhs.string());
        }
    };

    // Equal files show that reading and writing are stable, but not that the first write was
    // right: a value rounded or dropped there would be missing from both files alike. One third
    // written as 0.333333 would be read and written again as 0.333333, and the files would match.
    // The checks after the comparison close that gap.
    TEST_CASE_F(Read_GivenWrittenProject_ReadsAProjectThatIsWrittenTheSame, Fixture)
    {
        ASSERT_TRUE(write(*m_project, "first.lanterrow"));

        const Read read_back = read("first.lanterrow");
        ASSERT_TRUE(read_back.m_project.get() != nullptr);
        EXPECT_EQ("", read_back.problems());

        ASSERT_TRUE(write(*read_back.m_project, "second.lanterrow"));
        EXPECT_TRUE(same_files(m_directory / "first.lanterrow", m_directory / "second.lanterrow"));

        // What the text comparison cannot tell: the values themselves.
        const Project& project = *read_back.m_project;
        const Scene& scene = *project.get_scene();
        const Assembly& assembly = *scene.assemblies().get_by_name("assembly");

        // The original project is still in memory, so its own value serves as the expected one.
        // Wrapping one side in std::string makes this a comparison of the characters and not of
        // two pointers.
        EXPECT_EQ(
            m_project->get_scene()->get_parameters().strings().get("multi_line"),
            std::string(scene.get_parameters().strings().get("multi_line")));
        EXPECT_EQ(std::string(Special), assembly.bsdfs().get_by_name("bsdf")->get_parameters().strings().get("reflectance"));
        EXPECT_TRUE(assembly.bsdfs().get_by_name((std::string(Special) + "\nline").c_str()) != nullptr);

        const ObjectInstance* cube_instance = assembly.object_instances().get_by_name("cube_inst");
        ASSERT_TRUE(cube_instance != nullptr);
        EXPECT_EQ(std::string("cube.cube"), cube_instance->get_object_name());
        // Built with the same arguments as in populate() and compared without a tolerance, so the
        // file must carry enough digits to restore each double.
        EXPECT_EQ(make_transform(0.3, 1.0, 2.0, 3.0).get_local_to_parent(), cube_instance->get_transform().get_local_to_parent());
        EXPECT_EQ(std::string("other material"), cube_instance->get_front_material_mappings().get(Special));
        EXPECT_EQ(std::string("back material"), cube_instance->get_back_material_mappings().get("default"));
        EXPECT_TRUE(assembly.objects().get_by_name("cube.cube") != nullptr);

        const TransformSequence& sequence = assembly.assembly_instances().get_by_name("inner_inst")->transform_sequence();
        ASSERT_EQ(2, sequence.size());
        float time;
        Transformd transform;
        // Index 1 is the later of the two keys, the one at time 0.25.
        sequence.get_transform(1, time, transform);
        EXPECT_EQ(0.25f, time);
        EXPECT_EQ(make_transform(0.2, 1.0, 0.0, 0.0).get_local_to_parent(), transform.get_local_to_parent());

        EXPECT_EQ(Matrix4f::make_scaling(Vector3f(2.0f, 0.5f, 1.0f)), scene.texture_instances().get_by_name("texture_inst")->get_transform().get_local_to_parent());

        const ColorEntity* color = scene.colors().get_by_name("color");
        ASSERT_EQ(3, color->get_values().size());
        EXPECT_EQ(1.0f / 3.0f, color->get_values()[1]);
        EXPECT_EQ(1.0e-9f, color->get_values()[2]);

        const Configuration* custom = project.configurations().get_by_name("custom");
        ASSERT_TRUE(custom != nullptr);
        // Both sides come from the project that was read, so this checks that the base was
        // resolved to that project's own "final" configuration.
        EXPECT_EQ(project.configurations().get_by_name("final"), custom->get_base());
        EXPECT_EQ(std::string(Special), custom->get_parameters().get_path("texture_controlled_pixel_renderer.file_path"));

        // populate() adds only "textures", which is expected at index 1, after a path that comes
        // from elsewhere.
        ASSERT_EQ(2, project.search_paths().get_explicit_path_count());
        EXPECT_EQ(std::string("textures"), project.search_paths().get_explicit_path(1));

        const MeshObject* moving = static_cast<const MeshObject*>(assembly.objects().get_by_name("moving.0"));
        ASSERT_TRUE(moving != nullptr);
        // Two key frames span one motion segment. Pose 0 of vertex 1 is then its position in
        // raised.obj, at z = 1.
        EXPECT_EQ(1, moving->get_motion_segment_count());
        EXPECT_EQ(Vector3f(1.0f, 0.0f, 1.0f), moving->get_vertex_pose(1, 0));

        const CurveObject* curves = static_cast<const CurveObject*>(assembly.objects().get_by_name("curves"));
        ASSERT_EQ(1, curves->get_curve3_count());
        EXPECT_EQ(Vector3f(1.0f), curves->get_curve3(0).m_ctrl_pts[2]);
    }

    TEST_CASE_F(Read_GivenWrittenPackedProject_ReadsAProjectThatIsPackedTheSame, Fixture)
    {
        // A packed project keeps only relative search paths.
        m_project->search_paths().clear_explicit_paths();

        // No option is passed here, so the header comment is written too and takes part in the
        // comparison below.
        ASSERT_TRUE(ProjectFileWriter::write(*m_project, (m_directory / "first.lanterrowz").string().c_str()));

        const Read read_back = read("first.lanterrowz");
        ASSERT_TRUE(read_back.m_project.get() != nullptr);
        EXPECT_EQ("", read_back.problems());

        ASSERT_TRUE(ProjectFileWriter::write(*read_back.m_project, (m_directory / "second.lanterrowz").string().c_str()));

        unzip((m_directory / "first.lanterrowz").string(), (m_directory / "first").string());
        unzip((m_directory / "second.lanterrowz").string(), (m_directory / "second").string());

        std::set<std::string> first_files = recursive_ls(m_directory / "first");
        std::set<std::string> second_files = recursive_ls(m_directory / "second");
        // The project file inside each archive is named after the archive, so the two names differ
        // and must be removed before the sets can be equal. erase() returns the number of names
        // removed, so a result of 1 also shows that the file was there, at the top of the archive.
        EXPECT_EQ(1, first_files.erase("first.lanterrow"));
        EXPECT_EQ(1, second_files.erase("second.lanterrow"));
        EXPECT_TRUE(first_files == second_files);

        // The generator comment names the same library in both.
        EXPECT_TRUE(same_files(m_directory / "first/first.lanterrow", m_directory / "second/second.lanterrow"));

        // What remains are the files packed along with the project; their names are relative to
        // the directory, so the same name works on both sides.
        for (const std::string& file : first_files)
            EXPECT_TRUE(same_files(m_directory / "first" / file, m_directory / "second" / file));
    }

    // The input must already be laid out exactly as the writer lays out a project, and without a
    // header comment, since the comparison is on text. A change to the writer's formatting
    // therefore means a change to the input file as well.
    TEST_CASE(Write_GivenProjectReadFromTheWritersForm_ReproducesTheFile)
    {
        const char* input = "unit tests/inputs/test_projectfilereader_configurationblocks.lanterrow";
        const char* output = "unit tests/outputs/test_projectfileroundtrip_configurationblocks.lanterrow";

        // The update step is left out so that the project is written back as it was read, not as a
        // version brought up to a newer format.
        auto_release_ptr<Project> project(
            ProjectFileReader().read(input, "../../../schemas/project.xsd", ProjectFileReader::OmitProjectFileUpdate));
        ASSERT_TRUE(project.get() != nullptr);

        const bool success = ProjectFileWriter::write(*project, output, ProjectFileWriter::OmitHeaderComment);
        ASSERT_TRUE(success);

        const bool identical = compare_text_files(input, output);
        EXPECT_TRUE(identical);
    }
}
