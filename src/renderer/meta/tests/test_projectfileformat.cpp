#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Project_ProjectFileFormat)
{
    using project_file_test::Read;
    using project_file_test::make_project;

    const char* const Directory = "test_projectfileformat";
    const std::string Path = std::string("unit tests/outputs/") + Directory + "/project.lanterrow";

    Read read(const std::string& contents, const int options = ProjectFileReader::Defaults)
    {
        return project_file_test::write_and_read(Directory, "project.lanterrow", contents, options);
    }

    // The scene's assembly "assembly", holding the content.
    Read read_assembly(const std::string& content, const int options = ProjectFileReader::Defaults)
    {
        return read(make_project("        <assembly name=\"assembly\">\n" + content + "        </assembly>\n"), options);
    }

    const Assembly& assembly_of(const Read& read)
    {
        return *read.m_project->get_scene()->assemblies().get_by_name("assembly");
    }

    // The keys of the sequence, each as its time and where it carries the point.
    std::vector<std::pair<float, Vector3d>> carry(const TransformSequence& sequence, const Vector3d& point)
    {
        std::vector<std::pair<float, Vector3d>> keys;

        for (std::size_t i = 0; i < sequence.size(); ++i)
        {
            float time;
            Transformd transform;
            sequence.get_transform(i, time, transform);
            keys.emplace_back(time, transform.point_to_parent(point));
        }

        return keys;
    }

    // The keys of the scene's assembly instance "instance", made of the content, each
    // as its time and where it carries the point; none when the read failed.
    std::vector<std::pair<float, Vector3d>> read_instance_keys(const std::string& content, const Vector3d& point)
    {
        const Read result =
            read(
                make_project(
                    "        <assembly_instance name=\"instance\" assembly=\"assembly\">\n" +
                    content +
                    "        </assembly_instance>\n"));

        if (result.m_project.get() == nullptr)
            return std::vector<std::pair<float, Vector3d>>();

        const AssemblyInstance* instance = result.m_project->get_scene()->assembly_instances().get_by_name("instance");
        return carry(instance->transform_sequence(), point);
    }

    TEST_CASE(Parameters_NestIntoTheEntitysParameters)
    {
        const Read result =
            read_assembly(
                "            <parameter name=\"a.b\" value=\"1\" />\n"
                "            <parameter name=\"spaced\">  1.5  </parameter>\n"
                "            <parameter name=\"multiline\">one\ntwo</parameter>\n"
                "            <parameters name=\"c\">\n"
                "                <parameter name=\"d\" value=\"2\" />\n"
                "                <parameters name=\"e\">\n"
                "                    <parameter name=\"f\" value=\"3\" />\n"
                "                </parameters>\n"
                "            </parameters>\n"
                "            <parameter name=\"g.h\" value=\"x\" />\n"
                "            <parameters name=\"g\">\n"
                "                <parameter name=\"i\" value=\"y\" />\n"
                "            </parameters>\n"
                "            <parameters name=\"j.k\">\n"
                "                <parameter name=\"l\" value=\"z\" />\n"
                "            </parameters>\n");

        ASSERT_NEQ(nullptr, result.m_project.get());
        const ParamArray& params = assembly_of(result).get_parameters();

        EXPECT_EQ(std::string("1"), params.get_path("a.b"));
        EXPECT_EQ(std::string("  1.5  "), params.get_path("spaced"));
        EXPECT_EQ(std::string("one\ntwo"), params.get_path("multiline"));
        EXPECT_EQ(std::string("2"), params.get_path("c.d"));
        EXPECT_EQ(std::string("3"), params.get_path("c.e.f"));

        // A set replaces the sub-dictionary of its name whole.
        EXPECT_EQ(std::string("y"), params.get_path("g.i"));
        EXPECT_FALSE(params.exist_path("g.h"));

        // The name of a set is not split at dots.
        EXPECT_TRUE(params.dictionaries().exist("j.k"));
    }

    TEST_CASE(Values_AreSplitAtAnyBlanks)
    {
        const Read result =
            read_assembly(
                "            <color name=\"color\">\n"
                "                <parameter name=\"color_space\" value=\"linear_rgb\" />\n"
                "                <values>0.25\t0.5 1\n</values>\n"
                "                <alpha>\n  0.5  \n</alpha>\n"
                "            </color>\n");

        ASSERT_NEQ(nullptr, result.m_project.get());
        const ColorEntity* color = assembly_of(result).colors().get_by_name("color");

        ASSERT_EQ(3, color->get_values().size());
        EXPECT_EQ(0.25f, color->get_values()[0]);
        EXPECT_EQ(0.5f, color->get_values()[1]);
        EXPECT_EQ(1.0f, color->get_values()[2]);
        ASSERT_EQ(1, color->get_alpha().size());
        EXPECT_EQ(0.5f, color->get_alpha()[0]);
    }

    TEST_CASE(Transform_AppliesItsChildrenInDocumentOrder)
    {
        struct Row
        {
            const char*     children;
            Vector3d        point;
            Vector3d        expected;
        };

        const Row rows[] =
        {
            { "<translation value=\"2\" />", Vector3d(0.0), Vector3d(2.0) },
            { "<translation value=\"1 2 3 4\" />", Vector3d(0.0), Vector3d(1.0, 2.0, 3.0) },
            { "<scaling value=\"1 2 3\" />", Vector3d(1.0), Vector3d(1.0, 2.0, 3.0) },
            { "<rotation axis=\"0 0 1\" angle=\"90\" />", Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 1.0, 0.0) },
            { "<translation value=\"1 0 0\" /><rotation axis=\"0 0 2\" angle=\"90\" />", Vector3d(1.0, 0.0, 0.0), Vector3d(0.0, 2.0, 0.0) },
            { "<matrix>1 0 0 5\n0 1 0 0\n0 0 1 0\n0 0 0 1</matrix>", Vector3d(0.0), Vector3d(5.0, 0.0, 0.0) },
            { "<look_at origin=\"0 0 5\" target=\"0 0 0\" up=\"0 1 0\" />", Vector3d(0.0, 0.0, -1.0), Vector3d(0.0, 0.0, 4.0) },
        };

        for (const Row& row : rows)
        {
            const auto keys = read_instance_keys("<transform>" + std::string(row.children) + "</transform>\n", row.point);

            ASSERT_EQ(1, keys.size());
            EXPECT_EQ(0.0f, keys[0].first);
            EXPECT_FEQ(row.expected, keys[0].second);
        }
    }

    TEST_CASE(Transforms_OfTheSameMatrixAtEveryTimeBecomeOneKeyAtTimeZero)
    {
        const std::string moved = "<translation value=\"1 0 0\" />";

        struct Row
        {
            std::string                 transforms;
            std::vector<float>          expected_times;
        };

        const Row rows[] =
        {
            { "<transform time=\"0\">" + moved + "</transform>"
              "<transform time=\"0.5\">" + moved + "</transform>"
              "<transform time=\"1\">" + moved + "</transform>", { 0.0f } },
            { "<transform time=\"0\" /><transform time=\"1\">" + moved + "</transform>", { 0.0f, 1.0f } },
            { "<transform time=\"0.5\">" + moved + "</transform>", { 0.5f } },
            { "", { 0.0f } },
        };

        for (const Row& row : rows)
        {
            const auto keys = read_instance_keys(row.transforms, Vector3d(0.0));

            std::vector<float> times;
            for (const auto& key : keys)
                times.push_back(key.first);

            EXPECT_EQ(row.expected_times, times);
        }

        // A camera without transform has the identity at time 0.
        const Read result = read(make_project(""));
        ASSERT_NEQ(nullptr, result.m_project.get());
        const auto keys = carry(result.m_project->get_scene()->cameras().get_by_name("camera")->get_transform_sequence(), Vector3d(1.0));
        ASSERT_EQ(1, keys.size());
        EXPECT_EQ(0.0f, keys[0].first);
        EXPECT_EQ(Vector3d(1.0), keys[0].second);
    }

    TEST_CASE(ObjectInstance_TakesTheEarliestTransformAndItsMaterialAssignments)
    {
        const Read result =
            read_assembly(
                "            <object_instance name=\"instance\" object=\"object\">\n"
                "                <transform time=\"1\"><translation value=\"9\" /></transform>\n"
                "                <transform time=\"0\"><translation value=\"1\" /></transform>\n"
                "                <assign_material slot=\"a\" material=\"default\" />\n"
                "                <assign_material slot=\"b\" side=\"back\" material=\"back\" />\n"
                "                <assign_material slot=\"c\" side=\"both\" material=\"first\" />\n"
                "                <assign_material slot=\"c\" side=\"both\" material=\"both\" />\n"
                "            </object_instance>\n");

        ASSERT_NEQ(nullptr, result.m_project.get());
        const ObjectInstance* instance = assembly_of(result).object_instances().get_by_name("instance");

        EXPECT_FEQ(Vector3d(1.0), instance->get_transform().point_to_parent(Vector3d(0.0)));
        EXPECT_EQ(std::string("default"), instance->get_front_material_mappings().get("a"));
        EXPECT_EQ(std::string("both"), instance->get_front_material_mappings().get("c"));
        EXPECT_EQ(std::string("back"), instance->get_back_material_mappings().get("b"));
        EXPECT_EQ(std::string("both"), instance->get_back_material_mappings().get("c"));
        EXPECT_EQ(2, instance->get_front_material_mappings().size());
        EXPECT_EQ(2, instance->get_back_material_mappings().size());
    }

    TEST_CASE(Object_GivesOneObjectPerMeshOfItsFile)
    {
        file_test::write_file(
            std::string("unit tests/outputs/") + Directory + "/three.obj",
            "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 1 2 3\no c\nf 1 2 3\n");

        const std::string object =
            "            <object name=\"mesh\" model=\"mesh_object\">\n"
            "                <parameter name=\"filename\" value=\"three.obj\" />\n"
            "            </object>\n";

        const Read result = read_assembly(object);
        ASSERT_NEQ(nullptr, result.m_project.get());

        std::vector<std::string> names;
        for (const Object& o : assembly_of(result).objects())
            names.push_back(o.get_name());
        EXPECT_EQ((std::vector<std::string>{ "mesh.a", "mesh.b", "mesh.c" }), names);

        // Without reading the file, the object is one empty mesh.
        const Read unread = read_assembly(object, ProjectFileReader::OmitReadingMeshFiles);
        ASSERT_NEQ(nullptr, unread.m_project.get());
        ASSERT_EQ(1, assembly_of(unread).objects().size());
        EXPECT_EQ(0, static_cast<const MeshObject*>(assembly_of(unread).objects().get_by_name("mesh"))->get_vertex_count());
    }

    TEST_CASE(ShaderGroup_GetsItsShadersAndConnectionsInDocumentOrder)
    {
        const Read result =
            read_assembly(
                "            <shader_group name=\"group\">\n"
                "                <shader type=\"shader\" name=\"compiled\" layer=\"first\">\n"
                "                    <parameter name=\"gain\" value=\"float 0.5\" />\n"
                "                </shader>\n"
                "                <shader type=\"surface\" name=\"source\" layer=\"second\">\n"
                "                    <osl_code>\n"
                "                        surface s() { Ci = 0 &lt; 1 ? emission() : 0; }\n"
                "                    </osl_code>\n"
                "                </shader>\n"
                "                <connect_shaders src_layer=\"first\" src_param=\"out\" dst_layer=\"second\" dst_param=\"in\" />\n"
                "            </shader_group>\n");

        ASSERT_NEQ(nullptr, result.m_project.get());
        const ShaderGroup* group = assembly_of(result).shader_groups().get_by_name("group");

        ASSERT_EQ(2, group->shaders().size());
        EXPECT_EQ(std::string("first"), group->shaders().get_by_index(0)->get_layer());
        EXPECT_EQ(1, group->shaders().get_by_index(0)->shader_params().size());
        EXPECT_EQ(nullptr, group->shaders().get_by_index(0)->get_source_code());
        EXPECT_EQ(
            std::string("surface s() { Ci = 0 < 1 ? emission() : 0; }"),
            group->shaders().get_by_index(1)->get_source_code());

        ASSERT_EQ(1, group->shader_connections().size());
        EXPECT_EQ(std::string("in"), group->shader_connections().get_by_index(0)->get_dst_param());
    }

    TEST_CASE(Scene_KeepsCamerasOfTheSameNameAndDropsUnknownElements)
    {
        const Read result =
            read(
                make_project(
                    "        <camera name=\"camera\" model=\"pinhole_camera\" />\n"
                    "        <unknown name=\"u\">\n"
                    "            <color name=\"lost\">\n"
                    "                <parameter name=\"color_space\" value=\"linear_rgb\" />\n"
                    "                <values>0.5</values>\n"
                    "            </color>\n"
                    "        </unknown>\n"),
                ProjectFileReader::OmitProjectSchemaValidation);

        ASSERT_NEQ(nullptr, result.m_project.get());
        const Scene& scene = *result.m_project->get_scene();

        EXPECT_EQ(2, scene.cameras().size());
        EXPECT_EQ(0, scene.colors().size());
    }

    TEST_CASE(Project_TakesItsSearchPathsAndDisplay)
    {
        const Read result =
            read(
                make_project(
                    "",
                    "    <search_paths>\n"
                    "        <search_path>\n"
                    "            textures\n"
                    "        </search_path>\n"
                    "        <search_path>   </search_path>\n"
                    "    </search_paths>\n"
                    "    <display name=\"display\">\n"
                    "        <parameter name=\"plugin_name\" value=\"none\" />\n"
                    "    </display>\n"));

        ASSERT_NEQ(nullptr, result.m_project.get());

        const SearchPaths& search_paths = result.m_project->search_paths();
        ASSERT_EQ(2, search_paths.get_explicit_path_count());
        EXPECT_EQ(std::string("textures"), search_paths.get_explicit_path(1));

        const Display* display = result.m_project->get_display();
        ASSERT_NEQ(nullptr, display);
        EXPECT_EQ(std::string("none"), display->get_parameters().get_path("plugin_name"));
    }

    TEST_CASE(Elements_InError_AreReportedWhereTheyStandAndFailTheLoad)
    {
        const std::string at = "error: while reading " + Path + ", at line ";

        struct Row
        {
            std::string     scene_content;
            std::string     project_content;
            int             options;
            std::string     expected;
        };

        const Row rows[] =
        {
            { "        <assembly name=\"a\">\n"
              "            <bsdf name=\"paint\" model=\"lambertian_brdf\" />\n"
              "            <bsdf name=\"paint\" model=\"lambertian_brdf\" />\n"
              "        </assembly>\n", "", ProjectFileReader::Defaults,
              at + "10: an entity with the path \"/scene/a/paint\" already exists; this second one is dropped.\n" },
            { "        <assembly name=\"a\">\n"
              "            <parameter name=\"p\" value=\"1\">2</parameter>\n"
              "        </assembly>\n", "", ProjectFileReader::Defaults,
              at + "9, in assembly \"a\": while defining <parameter> element: value specified multiple times.\n" },
            // An empty name and an absent one are the same name.
            { "        <assembly name=\"\" />\n"
              "        <assembly />\n", "", ProjectFileReader::OmitProjectSchemaValidation,
              at + "9: an entity with the path \"/scene/\" already exists; this second one is dropped.\n" },
            { "        <environment name=\"first\" model=\"generic_environment\" />\n"
              "        <environment name=\"second\" model=\"generic_environment\" />\n", "", ProjectFileReader::Defaults,
              at + "9: cannot define multiple environments.\n" },
            { "        <environment name=\"sky\" model=\"other_environment\" />\n", "", ProjectFileReader::Defaults,
              at + "8: while defining environment \"sky\": invalid model \"other_environment\"; "
                   "the environment models are \"generic_environment\".\n" },
            { "        <assembly name=\"a\" model=\"other_assembly\" />\n", "", ProjectFileReader::Defaults,
              at + "8: while defining assembly \"a\": invalid model \"other_assembly\"; the assembly models are \"" },
            { "        <texture name=\"t\" model=\"other_texture\" />\n", "", ProjectFileReader::Defaults,
              at + "8: while defining texture \"t\": invalid model \"other_texture\"; the texture models are \"" },
            { "        <assembly name=\"a\">\n"
              "            <object name=\"o\" model=\"other_object\" />\n"
              "        </assembly>\n", "", ProjectFileReader::Defaults,
              at + "9: while defining object \"o\": invalid model \"other_object\" (did you mean \"sphere_object\"?); the object models are \"" },
            { "        <assembly name=\"a\">\n"
              "            <object_instance name=\"i\" object=\"o\">\n"
              "                <assign_material slot=\"s\" side=\"inside\" material=\"m\" />\n"
              "            </object_instance>\n"
              "        </assembly>\n", "", ProjectFileReader::OmitProjectSchemaValidation,
              at + "10, in object instance \"i\": while assigning material: side must be \"front\", \"back\" or \"both\", got \"inside\".\n" },
            { "        <assembly_instance name=\"i\" assembly=\"a\">\n"
              "            <transform time=\"soon\"><translation value=\"1 2\" /><scaling value=\"0\" /></transform>\n"
              "        </assembly_instance>\n", "", ProjectFileReader::Defaults,
              at + "9, in assembly instance \"i\": expected scalar value, got \"soon\".\n" +
              at + "9, in assembly instance \"i\": invalid vector format.\n" +
              at + "9, in assembly instance \"i\": while defining <transform> element: the transformation matrix is singular.\n" },
            { "        <assembly_instance name=\"i\" assembly=\"a\">\n"
              "            <transform>\n"
              "                <rotation axis=\"0 0 0\" angle=\"90\" />\n"
              "                <matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0</matrix>\n"
              "                <look_at origin=\"1 2 3\" target=\"1 2 3\" up=\"0 1 0\" />\n"
              "            </transform>\n"
              "        </assembly_instance>\n", "", ProjectFileReader::Defaults,
              at + "10, in assembly instance \"i\": while defining <rotation> element: the rotation axis cannot be null.\n" +
              at + "11, in assembly instance \"i\": while defining <matrix> element: expected 16 scalar coefficients, got 15.\n" +
              at + "12, in assembly instance \"i\": while defining <look_at> element: the vectors\n"
              "error:   origin  (1.000000, 2.000000, 3.000000)\n"
              "error:   target  (1.000000, 2.000000, 3.000000)\n"
              "error:   up      (0.000000, 1.000000, 0.000000)\n"
              "error: form a singular transformation matrix.\n" },
            { "", "    <configurations>\n"
                  "        <configuration name=\"early\" base=\"late\" />\n"
                  "        <configuration name=\"late\" />\n"
                  "    </configurations>\n", ProjectFileReader::Defaults,
              at + "20: while defining configuration \"/early\": the configuration \"late\" does not exist.\n" },
            { "", "    <output>\n"
                  "        <frame name=\"f\">\n"
                  "            <aovs>\n"
                  "                <aov model=\"other_aov\" />\n"
                  "            </aovs>\n"
                  "        </frame>\n"
                  "    </output>\n", ProjectFileReader::Defaults,
              at + "22: while defining aov: invalid model \"other_aov\"; the aov models are \"albedo_aov\", " },
            { "", "    <output>\n"
                  "        <frame name=\"f\">\n"
                  "            <aovs>\n"
                  "                <aov model=\"albedo_aov\" />\n"
                  "                <aov model=\"albedo_aov\" />\n"
                  "            </aovs>\n"
                  "        </frame>\n"
                  "    </output>\n", ProjectFileReader::Defaults,
              at + "23: an aov with the path \"/f/albedo\" already exists; this second one is dropped.\n" },
        };

        for (const Row& row : rows)
        {
            const Read result = read(make_project(row.scene_content, row.project_content), row.options);

            EXPECT_EQ(nullptr, result.m_project.get());
            EXPECT_EQ(row.expected, result.problems().substr(0, row.expected.size()));
        }
    }
}
