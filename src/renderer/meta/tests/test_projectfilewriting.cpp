#include "renderer/global/globallogger.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/xmltestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/curveobject.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/postprocessingstage/colormappostprocessingstage.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/archiveassembly.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/lanterrow.h"
#include "foundation/curve/curvebasis.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/math/beziercurve.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/fileopentestutils.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/countof.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/ilogtarget.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

TEST_SUITE(Renderer_Modeling_Project_ProjectFileWriting)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;
    using scene_test::Modeled;
    using xml_test::XMLNode;

    template <typename Base, typename... Args>
    foundation::auto_release_ptr<Base> make_entity(const char* model, Args&&... args)
    {
        return foundation::auto_release_ptr<Base>(new Modeled<Base>(model, std::forward<Args>(args)...));
    }

    ParamArray params_of(const char* key, const char* value)
    {
        ParamArray params;
        params.insert(key, value);
        return params;
    }

    Transformd translation(const double x, const double y, const double z)
    {
        return Transformd(Matrix4d::make_translation(Vector3d(x, y, z)));
    }

    std::vector<std::string> list_files(const bf::path& directory)
    {
        std::vector<std::string> names;
        for (bf::directory_iterator i(directory), e; i != e; ++i)
            names.push_back(i->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A project with a scene, written into an output directory emptied first.
    struct Fixture
    {
        const bf::path              m_directory;
        const bf::path              m_filepath;
        auto_release_ptr<Project>   m_project;

        Fixture()
          : m_directory(bf::absolute("unit tests/outputs/test_projectfilewriting/"))
          , m_filepath(m_directory / "project.lanterrow")
          , m_project(ProjectFactory::create("project"))
        {
            bf::remove_all(m_directory);
            bf::create_directories(m_directory);

            m_project->set_scene(SceneFactory::create());
            m_project->set_path(m_filepath.string().c_str());
            m_project->search_paths().set_root_path(m_directory.string().c_str());
        }

        Scene& scene() const
        {
            return *m_project->get_scene();
        }

        static Assembly& add_assembly(BaseGroup& group, const char* name)
        {
            group.assemblies().insert(AssemblyFactory().create(name, ParamArray()));
            return *group.assemblies().get_by_name(name);
        }

        static MeshObject& add_mesh(Assembly& assembly, const char* name, const ParamArray& params = ParamArray())
        {
            auto_release_ptr<MeshObject> mesh = MeshObjectFactory::create_mesh(name, params);
            mesh->push_vertex(Vector3f(0.0f, 0.0f, 0.0f));
            mesh->push_vertex(Vector3f(1.0f, 0.0f, 0.0f));
            mesh->push_vertex(Vector3f(0.0f, 1.0f, 0.0f));
            mesh->push_triangle(Triangle(0, 1, 2, 0));
            mesh->push_material_slot("default");
            MeshObject& result = *mesh;
            assembly.objects().insert(auto_release_ptr<Object>(mesh));
            return result;
        }

        static void add_instance(Assembly& assembly, const char* name, const char* object_name)
        {
            assembly.object_instances().insert(
                ObjectInstanceFactory::create(
                    name, ParamArray(), object_name, Transformd::make_identity(), StringDictionary(), StringDictionary()));
        }

        // A camera, a frame and the configurations, without which the project file does
        // not open.
        static void make_openable(Project& project)
        {
            project.get_scene()->cameras().insert(PinholeCameraFactory().create("camera", ParamArray()));
            project.set_frame(FrameFactory::create("beauty", params_of("camera", "camera").insert("resolution", "4 4")));
            project.add_default_configurations();
        }

        bool write(const int options = ProjectFileWriter::OmitHeaderComment, const char* comments = nullptr) const
        {
            return ProjectFileWriter::write(*m_project, m_filepath.string().c_str(), options, comments);
        }

        std::string written_text() const
        {
            return file_test::read_file(m_filepath.string());
        }

        // The document written with the options, or an empty document when it does not parse.
        XMLNode written_document(const int options = ProjectFileWriter::OmitHeaderComment)
        {
            XMLNode root;
            std::string error;

            if (!write(options) || !xml_test::parse_xml_file(m_filepath.string(), root, error))
                return XMLNode();

            return root;
        }
    };

    const char* Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    TEST_CASE_F(Write_GivenProjectWithoutContent_WritesEmptyOutputAndConfigurations, Fixture)
    {
        m_project->set_scene(auto_release_ptr<Scene>());

        ASSERT_TRUE(write());

        EXPECT_EQ(
            std::string(Declaration) +
            "<project format_revision=\"31\">\n"
            "    <output />\n"
            "    <configurations />\n"
            "</project>\n",
            written_text());
    }

    TEST_CASE_F(Write_GivenHeaderOptions_WritesTheCommentsAsked, Fixture)
    {
        struct Row
        {
            int         options;
            const char* comments;
            bool        header;
            const char* extra;
        };

        const Row rows[] =
        {
            { ProjectFileWriter::Defaults,          nullptr,                false,  "" },
            { ProjectFileWriter::Defaults,          "first\n\nsecond",      false,  "<!-- first -->\n<!-- second -->\n" },
            { ProjectFileWriter::Defaults,          "a--b---c-",            false,  "<!-- a- -b- - -c- -->\n" },
            { ProjectFileWriter::OmitHeaderComment, "first\n\nsecond",      true,   "" }
        };

        for (const Row& row : rows)
        {
            ASSERT_TRUE(write(row.options, row.comments));

            const std::string text = written_text();
            const std::string header = "<!-- File generated by " + std::string(Lanterrow::get_synthetic_version_string()) + ". -->\n";
            const std::string expected_start = std::string(Declaration) + (row.header ? "" : header) + row.extra + "<project ";

            EXPECT_EQ(expected_start, text.substr(0, expected_start.size()));

            XMLNode root;
            std::string error;
            EXPECT_TRUE(xml_test::parse_xml_file(m_filepath.string(), root, error));
        }
    }

    TEST_CASE_F(Write_GivenEntitiesOfEveryKind_WritesTheirElementsInOrder, Fixture)
    {
        m_project->search_paths().push_back_explicit_path("textures");
        m_project->search_paths().push_back_explicit_path("/absolute/meshes");
        m_project->set_display(DisplayFactory::create("display", params_of("plugin_name", "viewer")));

        m_project->configurations().insert(ConfigurationFactory::create("z_custom"));
        m_project->configurations().insert(ConfigurationFactory::create("interactive"));
        auto_release_ptr<Configuration> final_configuration = ConfigurationFactory::create("final", params_of("passes", "4"));
        final_configuration->set_base(m_project->configurations().get_by_name("base_final"));
        m_project->configurations().insert(final_configuration);

        ParamArray frame_params;
        frame_params.insert("camera", "camera");
        frame_params.insert("resolution", "4 4");
        m_project->set_frame(FrameFactory::create("beauty", frame_params));
        m_project->get_frame()->aovs().insert(auto_release_ptr<AOV>(new aov_test::TestAOV<ColorAOV>("test_aov", ParamArray())));
        m_project->get_frame()->post_processing_stages().insert(make_entity<scene_test::InertPostProcessingStage>("test_stage", "stage", params_of("order", "1")));

        Scene& s = scene();
        s.get_parameters().insert("scene_parameter", "1");

        s.cameras().insert(auto_release_ptr<Camera>(new scene_test::PinholeCamera("b_camera", ParamArray())));
        auto_release_ptr<Camera> camera(new scene_test::PinholeCamera("a_camera", params_of("film_width", "0.025")));
        camera->get_transform_sequence().set_transform(0.0f, Transformd::make_identity());
        camera->get_transform_sequence().set_transform(1.0f, Transformd::make_identity());
        s.cameras().insert(camera);

        FloatArray values;
        for (int i = 0; i < 9; ++i)
            values.push_back(0.5f);
        s.colors().insert(ColorEntityFactory::create("color", params_of("color_space", "spectral"), values, FloatArray()));

        s.textures().insert(DiskTexture2dFactory().create("texture", params_of("filename", "texture.exr"), SearchPaths()));
        s.texture_instances().insert(TextureInstanceFactory::create("texture_inst", ParamArray(), "texture", Transformf::make_identity()));

        auto_release_ptr<EnvironmentEDF> environment_edf = make_entity<scene_test::InertEnvironmentEDF>("test_environment_edf", "environment_edf", ParamArray());
        environment_edf->get_transform_sequence().set_transform(0.5f, translation(1.0, 2.0, 3.0));
        s.environment_edfs().insert(environment_edf);
        s.environment_shaders().insert(make_entity<scene_test::InertEnvironmentShader>("test_environment_shader", "environment_shader", ParamArray()));
        s.set_environment(EnvironmentFactory::create("environment", params_of("environment_edf", "environment_edf")));

        auto_release_ptr<ShaderGroup> shader_group = ShaderGroupFactory::create("shader_group");
        shader_group->add_shader("shader", "noise", "b_layer", params_of("scale", "float 2"));
        shader_group->add_source_shader("surface", "inline", "a_layer", "shader inline() {}", ParamArray());
        shader_group->add_connection("b_layer", "out", "a_layer", "in");
        s.shader_groups().insert(shader_group);

        Assembly& assembly = add_assembly(s, "assembly");
        assembly.get_parameters().insert("flushable", "true");
        assembly.bsdfs().insert(auto_release_ptr<BSDF>(new Modeled<scene_test::InertBSDF>("test_brdf", "bsdf", BSDF::Reflective, 1, params_of("reflectance", "color"))));
        assembly.edfs().insert(auto_release_ptr<EDF>(new Modeled<scene_test::InertEDF>("test_edf", "edf", ParamArray())));
        assembly.surface_shaders().insert(make_entity<scene_test::InertSurfaceShader>("test_surface_shader", "surface_shader", ParamArray()));
        assembly.materials().insert(make_entity<Material>("test_material", "material", params_of("bsdf", "bsdf")));

        auto_release_ptr<Light> light = make_entity<scene_test::InertLight>("test_light", "light", ParamArray());
        light->set_transform(translation(0.0, 0.0, 1.0));
        assembly.lights().insert(light);

        add_mesh(assembly, "mesh", params_of("filename", "mesh.obj"));
        add_mesh(assembly, "primitive", params_of("primitive", "cube"));

        StringDictionary front, back;
        front.insert("default", "material");
        back.insert("default", "material").insert("another", "material");
        assembly.object_instances().insert(
            ObjectInstanceFactory::create("mesh_inst", ParamArray(), "mesh", translation(1.0, 0.0, 0.0), front, back));

        assembly.volumes().insert(auto_release_ptr<Volume>(new Modeled<scene_test::InertVolume>("test_volume", "volume", ParamArray())));

        add_assembly(assembly, "inner");
        assembly.assembly_instances().insert(AssemblyInstanceFactory::create("inner_inst", ParamArray(), "inner"));

        auto_release_ptr<AssemblyInstance> assembly_instance = AssemblyInstanceFactory::create("assembly_inst", ParamArray(), "assembly");
        assembly_instance->transform_sequence().set_transform(0.0f, translation(0.0, 0.0, 0.0));
        s.assembly_instances().insert(assembly_instance);

        ASSERT_TRUE(write(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::OmitHandlingAssetFiles));

        EXPECT_EQ(
            std::string(Declaration) +
            "<project format_revision=\"31\">\n"
            "    <search_paths>\n"
            "        <search_path>\n"
            "            textures\n"
            "        </search_path>\n"
            "        <search_path>\n"
            "            /absolute/meshes\n"
            "        </search_path>\n"
            "    </search_paths>\n"
            "    <display name=\"display\">\n"
            "        <parameter name=\"plugin_name\" value=\"viewer\" />\n"
            "    </display>\n"
            "    <scene>\n"
            "        <parameter name=\"scene_parameter\" value=\"1\" />\n"
            "        <camera name=\"a_camera\" model=\"test_pinhole_camera\">\n"
            "            <parameter name=\"film_width\" value=\"0.025\" />\n"
            "            <transform time=\"0\">\n"
            "                <matrix>\n"
            "                    1.00000000000000000 0.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                    0.00000000000000000 1.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                    0.00000000000000000 0.00000000000000000 1.00000000000000000 0.00000000000000000\n"
            "                    0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                </matrix>\n"
            "            </transform>\n"
            "            <transform time=\"1\">\n"
            "                <matrix>\n"
            "                    1.00000000000000000 0.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                    0.00000000000000000 1.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                    0.00000000000000000 0.00000000000000000 1.00000000000000000 0.00000000000000000\n"
            "                    0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                </matrix>\n"
            "            </transform>\n"
            "        </camera>\n"
            "        <camera name=\"b_camera\" model=\"test_pinhole_camera\">\n"
            "        </camera>\n"
            "        <color name=\"color\">\n"
            "            <parameter name=\"color_space\" value=\"spectral\" />\n"
            "            <values>\n"
            "                0.500000000 0.500000000 0.500000000 0.500000000 0.500000000 0.500000000 0.500000000 0.500000000\n"
            "                0.500000000\n"
            "            </values>\n"
            "            <alpha>\n"
            "            </alpha>\n"
            "        </color>\n"
            "        <texture name=\"texture\" model=\"disk_texture_2d\">\n"
            "            <parameter name=\"filename\" value=\"texture.exr\" />\n"
            "        </texture>\n"
            "        <texture_instance name=\"texture_inst\" texture=\"texture\">\n"
            "        </texture_instance>\n"
            "        <environment_edf name=\"environment_edf\" model=\"test_environment_edf\">\n"
            "            <transform time=\"0.5\">\n"
            "                <matrix>\n"
            "                    1.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                    0.00000000000000000 1.00000000000000000 0.00000000000000000 2.00000000000000000\n"
            "                    0.00000000000000000 0.00000000000000000 1.00000000000000000 3.00000000000000000\n"
            "                    0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                </matrix>\n"
            "            </transform>\n"
            "        </environment_edf>\n"
            "        <environment_shader name=\"environment_shader\" model=\"test_environment_shader\" />\n"
            "        <environment name=\"environment\" model=\"generic_environment\">\n"
            "            <parameter name=\"environment_edf\" value=\"environment_edf\" />\n"
            "        </environment>\n"
            "        <shader_group name=\"shader_group\">\n"
            "            <shader type=\"shader\" name=\"noise\" layer=\"b_layer\">\n"
            "                <parameter name=\"scale\" value=\"float 2\" />\n"
            "            </shader>\n"
            "            <shader type=\"surface\" name=\"inline\" layer=\"a_layer\">\n"
            "                <osl_code>\n"
            "shader inline() {}\n"
            "                </osl_code>\n"
            "            </shader>\n"
            "            <connect_shaders src_layer=\"b_layer\" src_param=\"out\" dst_layer=\"a_layer\" dst_param=\"in\" />\n"
            "        </shader_group>\n"
            "        <assembly name=\"assembly\">\n"
            "            <parameter name=\"flushable\" value=\"true\" />\n"
            "            <bsdf name=\"bsdf\" model=\"test_brdf\">\n"
            "                <parameter name=\"reflectance\" value=\"color\" />\n"
            "            </bsdf>\n"
            "            <edf name=\"edf\" model=\"test_edf\" />\n"
            "            <surface_shader name=\"surface_shader\" model=\"test_surface_shader\" />\n"
            "            <material name=\"material\" model=\"test_material\">\n"
            "                <parameter name=\"bsdf\" value=\"bsdf\" />\n"
            "            </material>\n"
            "            <light name=\"light\" model=\"test_light\">\n"
            "                <transform>\n"
            "                    <matrix>\n"
            "                        1.00000000000000000 0.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                        0.00000000000000000 1.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                        0.00000000000000000 0.00000000000000000 1.00000000000000000 1.00000000000000000\n"
            "                        0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                    </matrix>\n"
            "                </transform>\n"
            "            </light>\n"
            "            <object name=\"mesh\" model=\"mesh_object\">\n"
            "                <parameter name=\"filename\" value=\"mesh.obj\" />\n"
            "            </object>\n"
            "            <object name=\"primitive\" model=\"mesh_object\">\n"
            "                <parameter name=\"primitive\" value=\"cube\" />\n"
            "            </object>\n"
            "            <object_instance name=\"mesh_inst\" object=\"mesh\">\n"
            "                <transform>\n"
            "                    <matrix>\n"
            "                        1.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                        0.00000000000000000 1.00000000000000000 0.00000000000000000 0.00000000000000000\n"
            "                        0.00000000000000000 0.00000000000000000 1.00000000000000000 0.00000000000000000\n"
            "                        0.00000000000000000 0.00000000000000000 0.00000000000000000 1.00000000000000000\n"
            "                    </matrix>\n"
            "                </transform>\n"
            "                <assign_material slot=\"default\" side=\"front\" material=\"material\" />\n"
            "                <assign_material slot=\"another\" side=\"back\" material=\"material\" />\n"
            "                <assign_material slot=\"default\" side=\"back\" material=\"material\" />\n"
            "            </object_instance>\n"
            "            <volume name=\"volume\" model=\"test_volume\" />\n"
            "            <assembly name=\"inner\" />\n"
            "            <assembly_instance name=\"inner_inst\" assembly=\"inner\">\n"
            "            </assembly_instance>\n"
            "        </assembly>\n"
            "        <assembly_instance name=\"assembly_inst\" assembly=\"assembly\">\n"
            "        </assembly_instance>\n"
            "    </scene>\n"
            "    <output>\n"
            "        <frame name=\"beauty\">\n"
            "            <parameter name=\"camera\" value=\"camera\" />\n"
            "            <parameter name=\"resolution\" value=\"4 4\" />\n"
            "            <aovs>\n"
            "                <aov model=\"test_aov\" />\n"
            "            </aovs>\n"
            "            <post_processing_stages>\n"
            "                <post_processing_stage name=\"stage\" model=\"test_stage\">\n"
            "                    <parameter name=\"order\" value=\"1\" />\n"
            "                </post_processing_stage>\n"
            "            </post_processing_stages>\n"
            "        </frame>\n"
            "    </output>\n"
            "    <configurations>\n"
            "        <configuration name=\"final\" base=\"base_final\">\n"
            "            <parameter name=\"passes\" value=\"4\" />\n"
            "        </configuration>\n"
            "        <configuration name=\"interactive\" />\n"
            "        <configuration name=\"z_custom\" />\n"
            "    </configurations>\n"
            "</project>\n",
            written_text());
    }

    TEST_CASE_F(Write_GivenProceduralAssembly_WritesOnlyItsParameters, Fixture)
    {
        scene().assemblies().insert(ArchiveAssemblyFactory().create("archive", params_of("filename", "other.lanterrow")));
        Assembly& archive = *scene().assemblies().get_by_name("archive");
        add_mesh(archive, "generated");
        archive.bsdfs().insert(auto_release_ptr<BSDF>(new Modeled<scene_test::InertBSDF>("test_brdf", "bsdf", BSDF::Reflective, 1, ParamArray())));

        ASSERT_TRUE(write(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::OmitHandlingAssetFiles));

        EXPECT_EQ(
            std::string(Declaration) +
            "<project format_revision=\"31\">\n"
            "    <scene>\n"
            "        <assembly name=\"archive\" model=\"archive_assembly\">\n"
            "            <parameter name=\"filename\" value=\"other.lanterrow\" />\n"
            "        </assembly>\n"
            "    </scene>\n"
            "    <output />\n"
            "    <configurations />\n"
            "</project>\n",
            written_text());

        EXPECT_EQ((std::vector<std::string>{ "project.lanterrow" }), list_files(m_directory));
    }

    TEST_CASE_F(Write_GivenConfigurationsDerivedFromOthers_WritesEachAfterItsBase, Fixture)
    {
        ConfigurationContainer& configurations = m_project->configurations();
        configurations.insert(ConfigurationFactory::create("a"));
        configurations.insert(ConfigurationFactory::create("b"));
        configurations.insert(ConfigurationFactory::create("c"));
        configurations.insert(ConfigurationFactory::create("final"));
        configurations.insert(ConfigurationFactory::create("interactive"));

        configurations.get_by_name("a")->set_base(configurations.get_by_name("c"));
        configurations.get_by_name("c")->set_base(configurations.get_by_name("base_interactive"));
        configurations.get_by_name("b")->set_base(configurations.get_by_name("a"));
        configurations.get_by_name("final")->set_base(configurations.get_by_name("b"));

        const XMLNode root = written_document();

        std::vector<std::string> written;
        for (const XMLNode* configuration : root.find_all("configuration"))
            written.push_back(configuration->attribute("name") + ":" + configuration->attribute("base"));

        EXPECT_EQ((std::vector<std::string>{ "c:base_interactive", "a:c", "b:a", "final:b", "interactive:" }), written);
    }

    TEST_CASE_F(Write_GivenCharactersSpecialToXML_WritesThemSoThatTheyReadBackTheSame, Fixture)
    {
        const std::string texts[] =
        {
            "a&b<c>d\"e'f",
            " leading and trailing blanks ",
            "tab\there",
            "line\nfeed and\r\ncarriage return",
            "caf\xC3\xA9 \xE2\x82\xAC",
            "]]> -- <!-- -->"
        };

        Assembly& assembly = add_assembly(scene(), "assembly");

        for (std::size_t i = 0; i < countof(texts); ++i)
        {
            const std::string name = texts[i] + std::to_string(i);

            ParamArray params;
            params.insert("value", texts[i]);
            params.push("nested").insert("value", texts[i]);
            assembly.materials().insert(make_entity<Material>(texts[i].c_str(), name.c_str(), params));

            m_project->search_paths().push_back_explicit_path(("path" + texts[i]).c_str());
        }

        auto_release_ptr<ShaderGroup> shader_group = ShaderGroupFactory::create("group & <co>");
        shader_group->add_source_shader("surface", "s", "layer", "if (a < b && c > d) { s = \"x\"; }", ParamArray());
        assembly.shader_groups().insert(shader_group);

        ASSERT_TRUE(write(ProjectFileWriter::Defaults, "a comment -- with hyphens -"));

        XMLNode root;
        std::string error;
        ASSERT_TRUE(xml_test::parse_xml_file(m_filepath.string(), root, error));

        for (std::size_t i = 0; i < countof(texts); ++i)
        {
            const std::string name = texts[i] + std::to_string(i);
            const XMLNode* material = root.find("material", "name", name);
            ASSERT_TRUE(material != nullptr);

            EXPECT_EQ(texts[i], material->attribute("model"));

            const XMLNode* value = material->find("parameter", "name", "value");
            ASSERT_TRUE(value != nullptr);

            // A value with a line feed is the element's text.
            EXPECT_EQ(texts[i], value->has_attribute("value") ? value->attribute("value") : value->m_text);

            const std::vector<const XMLNode*> paths = root.find_all("search_path");
            ASSERT_EQ(countof(texts), paths.size());

            // The reader trims search paths: only their blanks at either end may differ.
            EXPECT_EQ(trim_both("path" + texts[i]), trim_both(paths[i]->m_text));
        }

        const std::vector<const XMLNode*> code = root.find_all("osl_code");
        ASSERT_EQ(1, code.size());
        EXPECT_EQ("if (a < b && c > d) { s = \"x\"; }", trim_both(code[0]->m_text));
        EXPECT_TRUE(root.find("shader_group", "name", "group & <co>") != nullptr);
    }

    TEST_CASE_F(Write_GivenTextXMLCannotHold_FailsAndKeepsThePreviousFile, Fixture)
    {
        enum Place { EntityName, ParameterValue, ParameterName, SearchPath, Comment };

        const Place places[] = { EntityName, ParameterValue, ParameterName, SearchPath, Comment };
        const std::string bad_texts[] = { "bell\x07", "cut\xC3", "\xEF\xBF\xBE" };

        for (const Place place : places)
        {
            for (const std::string& bad_text : bad_texts)
            {
                Fixture fixture;
                ASSERT_TRUE(fixture.write());
                const std::string previous_text = fixture.written_text();

                Assembly& assembly = fixture.add_assembly(fixture.scene(), "assembly");
                const char* comment = nullptr;

                switch (place)
                {
                  case EntityName: fixture.add_mesh(assembly, bad_text.c_str(), params_of("primitive", "cube")); break;
                  case ParameterValue: assembly.get_parameters().insert("name", bad_text); break;
                  case ParameterName: assembly.get_parameters().push("child").insert(bad_text.c_str(), "value"); break;
                  case SearchPath: fixture.m_project->search_paths().push_back_explicit_path(bad_text.c_str()); break;
                  case Comment: comment = bad_text.c_str(); break;
                }

                const CapturedGlobalLog log;
                EXPECT_FALSE(fixture.write(ProjectFileWriter::Defaults, comment));

                EXPECT_TRUE(log.contains("holds characters that XML cannot represent"));
                EXPECT_FALSE(log.contains("wrote project file"));
                EXPECT_EQ(previous_text, fixture.written_text());
                EXPECT_EQ(std::vector<std::string>{ "project.lanterrow" }, list_files(fixture.m_directory));
            }
        }
    }

    TEST_CASE_F(Write_GivenParameterNameWithAnEmptyPart_FailsAndKeepsThePreviousFile, Fixture)
    {
        // The reader would refuse such a name, and with it the whole file.
        const char* names[] = { "", ".a", "a.", "a..b" };

        for (const char* name : names)
        {
            for (const bool nested : { false, true })
            {
                Fixture fixture;
                ASSERT_TRUE(fixture.write());
                const std::string previous_text = fixture.written_text();

                ParamArray& params = fixture.add_assembly(fixture.scene(), "assembly").get_parameters();
                (nested ? params.push("child") : params).strings().insert(name, "value");

                const CapturedGlobalLog log;
                EXPECT_FALSE(fixture.write());

                EXPECT_TRUE(log.contains("the parameter name \"" + std::string(name) + "\" has an empty part"));
                EXPECT_FALSE(log.contains("wrote project file"));
                EXPECT_EQ(previous_text, fixture.written_text());
            }
        }
    }

    TEST_CASE_F(Write_GivenWhatTheReaderWouldRefuse_FailsAndKeepsThePreviousFile, Fixture)
    {
        // The reader refuses elements nested more than 256 deep: the project's, the scene's,
        // then at most 254 levels of assemblies, or the configurations', the
        // configuration's and 253 levels of parameters.
        struct Row
        {
            std::size_t     m_assembly_depth;
            bool            m_innermost_instance;   // the innermost assembly holds an object instance
            std::size_t     m_parameter_depth;      // of the final configuration's parameter
            bool            m_cycle;                // the outermost assembly instances itself
            const char*     m_expected;             // empty: written, and read back
        };

        // The first assembly nested too deep.
        std::string a254 = "/scene";
        for (std::size_t i = 0; i <= 254; ++i)
            a254 += "/a" + std::to_string(i);
        const std::string too_deep = "assembly \"" + a254 + "\" is nested more than 254 deep, which no project file can hold";

        const Row rows[] =
        {
            { 254, false, 253, false, "" },
            { 255, false, 1, false, too_deep.c_str() },
            { 300, false, 1, false, too_deep.c_str() },
            { 254, true, 1, false, "element <object_instance name=\"i\"> would be nested 257 deep, but the reader refuses elements nested more than 256 deep" },
            { 1, false, 254, false, "element <parameter name=\"p253\"> would be nested 257 deep, but the reader refuses elements nested more than 256 deep" },
            { 1, false, 1, true, "assembly \"/scene/a0\" instances itself through assembly instance \"/scene/a0/self\": /scene/a0 -> /scene/a0, which the reader refuses" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            ASSERT_TRUE(fixture.write());
            const std::string previous_text = fixture.written_text();

            BaseGroup* group = &fixture.scene();
            for (std::size_t i = 0; i < row.m_assembly_depth; ++i)
                group = &fixture.add_assembly(*group, ("a" + std::to_string(i)).c_str());
            Assembly& innermost = static_cast<Assembly&>(*group);
            if (row.m_innermost_instance)
                fixture.add_instance(innermost, "i", "mesh");
            if (row.m_cycle)
                innermost.assembly_instances().insert(AssemblyInstanceFactory::create("self", ParamArray(), "a0"));

            // What the reader needs to read the project back.
            fixture.scene().cameras().insert(PinholeCameraFactory().create("camera", ParamArray()));
            fixture.m_project->set_frame(FrameFactory::create("beauty", params_of("camera", "camera").insert("resolution", "8 8")));
            fixture.m_project->add_default_configurations();
            ParamArray& final_params = fixture.m_project->configurations().get_by_name("final")->get_parameters();
            std::string parameter_path = "p0";
            for (std::size_t i = 1; i < row.m_parameter_depth; ++i)
                parameter_path += ".p" + std::to_string(i);
            final_params.insert_path(parameter_path.c_str(), "1");

            const CapturedGlobalLog log;
            const bool written = fixture.write();

            if (*row.m_expected == '\0')
            {
                EXPECT_TRUE(written);
                EXPECT_TRUE(
                    ProjectFileReader().read(
                        fixture.m_filepath.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation).get() != nullptr);
                continue;
            }

            EXPECT_FALSE(written);
            EXPECT_TRUE(log.contains("error: failed to write project file " + fixture.m_filepath.string() + ": " + row.m_expected + ".\n"));
            EXPECT_EQ(previous_text, fixture.written_text());
            EXPECT_EQ(std::vector<std::string>{ "project.lanterrow" }, list_files(fixture.m_directory));
        }
    }

    // A render reports each message of the parameters it reads once: a save while it runs,
    // which reads the frame and the colours as the reader would, still tells every time.
    TEST_CASE_F(Write_DuringARenderGivenFrameOrColorTheReaderWouldRefuse_FailsEveryTime, Fixture)
    {
        struct Row
        {
            bool            m_frame;        // else a colour
            const char*     m_name;
            const char*     m_value;
            const char*     m_expected;
        };

        const Row rows[] =
        {
            { true, "resolution", "four four", "frame \"/beauty\" holds what the reader refuses: invalid value \"four four\" for parameter \"resolution\"; continuing using value \"512 512\"" },
            { false, "multiplier", "bright", "color \"/scene/color\" holds what the reader refuses: invalid value \"bright\" for parameter \"multiplier\"; continuing using value \"1\"" }
        };

        for (const Row& row : rows)
        {
            Fixture fixture;
            fixture.make_openable(*fixture.m_project);
            ASSERT_TRUE(fixture.write());
            const std::string previous_text = fixture.written_text();

            const ParamArray::ReportOnceScope render;
            const CapturedGlobalLog creation_log;
            if (row.m_frame)
                fixture.m_project->set_frame(FrameFactory::create("beauty", params_of("camera", "camera").insert(row.m_name, row.m_value)));
            else
            {
                const float value = 0.5f;
                fixture.scene().colors().insert(ColorEntityFactory::create("color", params_of(row.m_name, row.m_value), FloatArray(1, &value)));
            }

            for (int save = 0; save < 2; ++save)
            {
                const CapturedGlobalLog log;
                EXPECT_FALSE(fixture.write());
                EXPECT_TRUE(log.contains("error: failed to write project file " + fixture.m_filepath.string() + ": " + row.m_expected + ".\n"));
                EXPECT_EQ(previous_text, fixture.written_text());
            }
        }
    }

    TEST_CASE_F(Write_GivenConfigurationsTheReaderWouldRefuse_FailsAndKeepsThePreviousFile, Fixture)
    {
        // Changes to an openable project; kept holds a configuration that the project
        // does not.
        typedef void (*Change)(ConfigurationContainer& configurations, auto_release_ptr<Configuration>& kept);

        struct Row
        {
            const char*     m_case;
            Change          m_change;
            const char*     m_expected;     // empty: written, and read back
            const char*     m_read_base;    // of "final" when read back, empty for none
        };

        const Row rows[] =
        {
            {
                "final renamed",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>&) { c.rename(c.get_by_name("final"), "final2"); },
                "the project must define a \"final\" configuration", ""
            },
            {
                "final removed",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept) { kept = c.remove(c.get_by_name("final")); },
                "the project must define a \"final\" configuration", ""
            },
            {
                "final removed, interactive renamed final",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept)
                {
                    kept = c.remove(c.get_by_name("final"));
                    c.rename(c.get_by_name("interactive"), "final");
                },
                "the project must define an \"interactive\" configuration", ""
            },
            {
                "both renamed",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>&)
                {
                    c.rename(c.get_by_name("final"), "f");
                    c.rename(c.get_by_name("interactive"), "i");
                },
                "the project must define a \"final\" configuration; the project must define an \"interactive\" configuration", ""
            },
            {
                "final based on a configuration of no project",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept)
                {
                    kept = ConfigurationFactory::create("other");
                    c.get_by_name("final")->set_base(kept.get());
                },
                "configuration \"final\" is based on a configuration \"other\" that the project does not hold, which the reader refuses", ""
            },
            {
                "final based on another configuration of the name of one the project holds",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept)
                {
                    kept = ConfigurationFactory::create("interactive");
                    c.get_by_name("final")->set_base(kept.get());
                },
                "configuration \"final\" is based on a configuration \"interactive\" that the project does not hold, which the reader refuses", ""
            },
            {
                "custom removed, final still based on it",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept)
                {
                    c.insert(ConfigurationFactory::create("custom"));
                    c.get_by_name("final")->set_base(c.get_by_name("custom"));
                    kept = c.remove(c.get_by_name("custom"));
                },
                "configuration \"final\" is based on a configuration \"custom\" that the project does not hold, which the reader refuses", ""
            },
            {
                "final based on itself",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>&) { c.get_by_name("final")->set_base(c.get_by_name("final")); },
                "the bases of configuration \"final\" lead back to it: final -> final, which the reader refuses", ""
            },
            {
                "final and interactive based on each other",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>&)
                {
                    c.get_by_name("final")->set_base(c.get_by_name("interactive"));
                    c.get_by_name("interactive")->set_base(c.get_by_name("final"));
                },
                "the bases of configuration \"interactive\" lead back to it: interactive -> final -> interactive, which the reader refuses", ""
            },
            {
                "unchanged",
                [](ConfigurationContainer&, auto_release_ptr<Configuration>&) {},
                "", "base_final"
            },
            {
                "final based on a custom configuration, based on base_interactive",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>&)
                {
                    c.insert(ConfigurationFactory::create("custom"));
                    c.get_by_name("custom")->set_base(c.get_by_name("base_interactive"));
                    c.get_by_name("final")->set_base(c.get_by_name("custom"));
                },
                "", "custom"
            },
            {
                // The reader makes the built-in bases itself.
                "base_final removed, final still based on it",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept) { kept = c.remove(c.get_by_name("base_final")); },
                "", "base_final"
            },
            {
                "final based on a built-in base of no project",
                [](ConfigurationContainer& c, auto_release_ptr<Configuration>& kept)
                {
                    kept = BaseConfigurationFactory::create_base_interactive();
                    c.get_by_name("final")->set_base(kept.get());
                },
                "", "base_interactive"
            }
        };

        for (const Row& row : rows)
        {
            for (const char* filename : { "project.lanterrow", "project.lanterrowz" })
            {
                Fixture fixture;
                make_openable(*fixture.m_project);
                const std::string filepath = (fixture.m_directory / filename).string();
                ASSERT_TRUE(ProjectFileWriter::write(*fixture.m_project, filepath.c_str()));
                const std::string previous_text = file_test::read_file(filepath);

                auto_release_ptr<Configuration> kept;
                row.m_change(fixture.m_project->configurations(), kept);

                const CapturedGlobalLog log;
                const bool written = ProjectFileWriter::write(*fixture.m_project, filepath.c_str());

                if (*row.m_expected != '\0')
                {
                    EXPECT_FALSE(written);
                    EXPECT_TRUE(log.contains("error: failed to write project file " + filepath + ": " + row.m_expected + ".\n"));
                    EXPECT_EQ(previous_text, file_test::read_file(filepath));
                    EXPECT_EQ(std::vector<std::string>{ filename }, list_files(fixture.m_directory));
                }
                else if (bf::path(filename).extension() == ".lanterrow")
                {
                    EXPECT_TRUE(written);

                    const auto_release_ptr<Project> read =
                        ProjectFileReader().read(filepath.c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
                    ASSERT_TRUE(read.get() != nullptr);
                    const Configuration* base = read->configurations().get_by_name("final")->get_base();
                    EXPECT_EQ(std::string(row.m_read_base), base != nullptr ? std::string(base->get_name()) : std::string());
                }
                else EXPECT_TRUE(written);
            }
        }
    }

    TEST_CASE_F(Write_GivenNumbers_WritesTextsThatReadBackExactly, Fixture)
    {
        // Times and colour values of the usual forms keep them; others get the digits
        // that make them exact.
        const float times[] = { 0.0f, 0.5f, 2.0f, 1.0e-7f, 1.0f / 3.0f };
        const char* time_texts[] = { "0", "0.5", "2", "1e-07", "0.33333334" };

        const double elements[] = { 0.1, 1.0e-20, -2.5, 123456.0 };
        const float values[] = { 0.5f, 1.0e-12f, 3.0e10f };

        Assembly& assembly = add_assembly(scene(), "assembly");
        auto_release_ptr<AssemblyInstance> instance = AssemblyInstanceFactory::create("instance", ParamArray(), "assembly");

        for (std::size_t i = 0; i < countof(times); ++i)
        {
            Matrix4d matrix = Matrix4d::make_identity();
            matrix[3] = elements[i % countof(elements)];
            instance->transform_sequence().set_transform(times[i], Transformd(matrix));
        }

        scene().assembly_instances().insert(instance);

        FloatArray color_values;
        for (const float value : values)
            color_values.push_back(value);
        assembly.colors().insert(ColorEntityFactory::create("color", ParamArray(), color_values, FloatArray()));

        const XMLNode root = written_document();

        const std::vector<const XMLNode*> transforms = root.find_all("transform");
        ASSERT_EQ(countof(times), transforms.size());

        for (std::size_t i = 0; i < countof(times); ++i)
        {
            EXPECT_EQ(time_texts[i], transforms[i]->attribute("time"));

            const std::vector<const XMLNode*> matrix = transforms[i]->find_all("matrix");
            ASSERT_EQ(1, matrix.size());

            std::vector<double> numbers;
            tokenize(matrix[0]->m_text, Blanks, numbers);
            ASSERT_EQ(16, numbers.size());
            EXPECT_EQ(elements[i % countof(elements)], numbers[3]);
        }

        const std::vector<const XMLNode*> color = root.find_all("values");
        ASSERT_EQ(1, color.size());

        std::vector<std::string> texts;
        tokenize(color[0]->m_text, Blanks, texts);
        ASSERT_EQ(countof(values), texts.size());
        EXPECT_EQ("0.500000000", texts[0]);

        for (std::size_t i = 0; i < countof(values); ++i)
            EXPECT_EQ(values[i], from_string<float>(texts[i]));
    }

    TEST_CASE_F(Write_GivenMeshWithoutFile_WritesItsGeometryAndRefersInstancesToTheMeshRead, Fixture)
    {
        const bool omit_geometry[] = { false, true };

        for (const bool omit : omit_geometry)
        {
            Fixture fixture;
            Assembly& assembly = fixture.add_assembly(fixture.scene(), "assembly");
            fixture.add_mesh(assembly, "cube");
            fixture.add_instance(assembly, "cube_inst", "cube");

            // An instance in an inner assembly sees the object of the enclosing one.
            Assembly& inner = fixture.add_assembly(assembly, "inner");
            fixture.add_instance(inner, "inner_cube_inst", "cube");

            const XMLNode root =
                fixture.written_document(
                    ProjectFileWriter::OmitHeaderComment |
                    (omit ? ProjectFileWriter::OmitWritingGeometryFiles : 0));

            EXPECT_EQ(!omit, bf::exists(fixture.m_directory / "cube.binarymesh"));

            const XMLNode* object = root.find("object", "name", "cube");
            ASSERT_TRUE(object != nullptr);
            ASSERT_TRUE(object->find("parameter", "name", "filename") != nullptr);
            EXPECT_EQ("cube.binarymesh", object->find("parameter", "name", "filename")->attribute("value"));

            EXPECT_EQ("cube.cube", root.find("object_instance", "name", "cube_inst")->attribute("object"));
            EXPECT_EQ("cube.cube", root.find("object_instance", "name", "inner_cube_inst")->attribute("object"));
            EXPECT_FALSE(assembly.objects().get_by_name("cube")->get_parameters().strings().exist("filename"));
        }
    }

    TEST_CASE_F(Write_GivenGeneratedGeometryNamesThatCollide_WritesDistinctSafeFiles, Fixture)
    {
        Assembly& first = add_assembly(scene(), "first");
        add_mesh(first, "cube");
        add_instance(first, "cube_inst", "cube");

        Assembly& second = add_assembly(scene(), "second");
        add_mesh(second, "cube");
        add_instance(second, "cube_inst", "cube");

        // An object of that name that has a file is no generated mesh.
        Assembly& third = add_assembly(scene(), "third");
        add_mesh(third, "cube", params_of("filename", "cube-1.binarymesh"));
        add_instance(third, "cube_inst", "cube");

        // Names that would leave the directory, or clash once made safe.
        add_mesh(first, "../escape/x");
        add_mesh(first, ".._escape_x");

        const XMLNode root = written_document();

        std::vector<std::string> filenames;
        for (const XMLNode* parameter : root.find_all("parameter"))
        {
            if (parameter->attribute("name") == "filename")
                filenames.push_back(parameter->attribute("value"));
        }

        // In document order: first, second, third.
        EXPECT_EQ(
            (std::vector<std::string>{ ".._escape_x.binarymesh", ".._escape_x-1.binarymesh", "cube.binarymesh", "cube-2.binarymesh", "cube-1.binarymesh" }),
            filenames);

        EXPECT_EQ(
            (std::vector<std::string>{ ".._escape_x-1.binarymesh", ".._escape_x.binarymesh", "cube-2.binarymesh", "cube.binarymesh", "project.lanterrow" }),
            list_files(m_directory));

        const std::vector<const XMLNode*> instances = root.find_all("object_instance");
        ASSERT_EQ(3, instances.size());
        EXPECT_EQ("cube.cube", instances[0]->attribute("object"));
        EXPECT_EQ("cube.cube", instances[1]->attribute("object"));
        EXPECT_EQ("cube", instances[2]->attribute("object"));
    }

    TEST_CASE_F(Write_GivenCurvesWithoutFileSavedElsewhereTwice_WritesTheirFileBesideEachProject, Fixture)
    {
        // The project lives in its directory; copies of it go to two others, as a script
        // or a "save a copy" would write them.
        auto_release_ptr<CurveObject> curves = CurveObjectFactory::create_curves("curves", ParamArray());
        curves->push_basis(CurveBasis::Linear);
        const Vector3f points[2] = { Vector3f(0.0f), Vector3f(1.0f) };
        curves->push_curve1(BezierCurve1f(points, 0.1f, 1.0f, Color3f(1.0f)));
        add_assembly(scene(), "assembly").objects().insert(auto_release_ptr<Object>(curves));

        for (const char* directory : { "first", "second" })
        {
            const bf::path copy = m_directory / directory / "copy.lanterrow";
            bf::create_directories(copy.parent_path());
            ASSERT_TRUE(ProjectFileWriter::write(*m_project, copy.string().c_str(), ProjectFileWriter::OmitHeaderComment));

            EXPECT_TRUE(bf::exists(copy.parent_path() / "curves.binarycurve"));
            EXPECT_NEQ(std::string::npos, file_test::read_file(copy.string()).find("<parameter name=\"filepath\" value=\"curves.binarycurve\" />"));
        }

        // The project refers to no file that lies in another directory than its own.
        EXPECT_FALSE(scene().assemblies().get_by_name("assembly")->objects().get_by_name("curves")->get_parameters().strings().exist("filepath"));
    }

    TEST_CASE_F(Write_GivenMeshesOfOneFile_WritesOneObjectElementPerAssembly, Fixture)
    {
        ParamArray params;
        params.insert("filename", "car.obj");
        params.insert("__base_object_name", "car");

        Assembly& first = add_assembly(scene(), "first");
        add_mesh(first, "car.wheel", params.insert("color", "red"));
        add_mesh(first, "car.body", params.insert("color", "blue"));

        Assembly& second = add_assembly(scene(), "second");
        add_mesh(second, "car.body", params);

        const XMLNode root = written_document(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::OmitHandlingAssetFiles);

        const std::vector<const XMLNode*> objects = root.find_all("object");
        ASSERT_EQ(2, objects.size());

        // The first object in name order gives the parameters.
        EXPECT_EQ("car", objects[0]->attribute("name"));
        EXPECT_EQ("blue", objects[0]->find("parameter", "name", "color")->attribute("value"));
        EXPECT_TRUE(objects[0]->find("parameter", "name", "__base_object_name") == nullptr);
        EXPECT_EQ("car", objects[1]->attribute("name"));

        EXPECT_EQ(std::string("car"), first.objects().get_by_name("car.wheel")->get_parameters().strings().get("__base_object_name"));
    }

    // What stands where a generated mesh file would go beside the project file: only a
    // file that the project file being replaced names is replaced (a link by a file, its
    // target untouched); anything else stays, and the mesh gets the next free name.
    TEST_CASE_F(Write_GivenPlacesTakenBesideTheProjectFile_ReplacesOnlyWhatTheReplacedProjectFileNames, Fixture)
    {
        const bf::path outside = m_directory / "outside";
        bf::create_directories(outside);
        file_test::write_file((outside / "victim").string(), "victim");

        struct Row
        {
            const char* mesh;
            const char* planted;    // "file", "folder", "link", "dangling link", or "" for nothing
            bool        named;      // by the project file being replaced
            const char* written;
        };

        const Row rows[] =
        {
            { "a", "",              false,  "a.binarymesh" },
            { "b", "file",          true,   "b.binarymesh" },
            { "c", "link",          true,   "c.binarymesh" },
            { "d", "file",          false,  "d-1.binarymesh" },
            { "e", "folder",        false,  "e-1.binarymesh" },
            { "f", "folder",        true,   "f-1.binarymesh" },
            { "g", "link",          false,  "g-1.binarymesh" },
            { "h", "dangling link", false,  "h-1.binarymesh" }
        };

        // The project file being replaced uses the files of the rows so marked as its meshes'.
        std::string named;
        for (const Row& row : rows)
        {
            if (row.named)
            {
                named +=
                    std::string("<object name=\"") + row.mesh + "\" model=\"mesh_object\">"
                    "<parameter name=\"filename\" value=\"" + row.mesh + ".binarymesh\" /></object>";
            }
        }
        file_test::write_file(
            m_filepath.string(),
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">" + named + "</assembly></scene></project>\n");

        Assembly& assembly = add_assembly(scene(), "assembly");
        for (const Row& row : rows)
        {
            add_mesh(assembly, row.mesh);

            const bf::path place = m_directory / (std::string(row.mesh) + ".binarymesh");
            const std::string planted = row.planted;
            if (planted == "file")
                file_test::write_file(place.string(), "planted");
            else if (planted == "folder")
                bf::create_directory(place);
            else if (planted == "link")
                bf::create_symlink(outside / "victim", place);
            else if (planted == "dangling link")
                bf::create_symlink(outside / "missing", place);
        }

        const XMLNode root = written_document();
        const std::string text = written_text();

        for (const Row& row : rows)
        {
            const XMLNode* object = root.find("object", "name", row.mesh);
            ASSERT_TRUE(object != nullptr);
            EXPECT_EQ(row.written, object->find("parameter", "name", "filename")->attribute("value"));

            const bf::path written = m_directory / row.written;
            EXPECT_TRUE(bf::is_regular_file(bf::symlink_status(written)));

            const bf::path place = m_directory / (std::string(row.mesh) + ".binarymesh");
            const std::string planted = row.planted;
            if (planted == "file" && !row.named)
                EXPECT_EQ("planted", file_test::read_file(place.string()));
            else if (planted == "folder")
                EXPECT_TRUE(bf::is_directory(bf::symlink_status(place)));
            else if ((planted == "link" || planted == "dangling link") && !row.named)
                EXPECT_TRUE(bf::is_symlink(bf::symlink_status(place)));
        }

        EXPECT_EQ("victim", file_test::read_file((outside / "victim").string()));
        EXPECT_FALSE(bf::exists(outside / "missing"));

        // Saved over itself, the project keeps its files' names.
        ASSERT_TRUE(write());
        EXPECT_EQ(text, written_text());
    }

    // Two projects saved into one folder, each with a generated mesh of the same name: the
    // second gets a file of its own, and each reads back its own mesh. With no project file
    // where the second goes, no existing file is replaced.
    TEST_CASE_F(Write_GivenFolderHoldingAnotherProject_KeepsItsGeneratedFiles, Fixture)
    {
        // A project whose generated mesh "mesh" has the vertex count given.
        const auto save = [](const bf::path& filepath, const std::size_t vertex_count)
        {
            auto_release_ptr<Project> project = ProjectFactory::create("project");
            project->set_scene(SceneFactory::create());
            make_openable(*project);
            MeshObject& mesh = add_mesh(add_assembly(*project->get_scene(), "assembly"), "mesh");
            while (mesh.get_vertex_count() < vertex_count)
                mesh.push_vertex(Vector3f(1.0f, 1.0f, 1.0f));
            return ProjectFileWriter::write(*project, filepath.string().c_str(), ProjectFileWriter::OmitHeaderComment);
        };

        const bf::path first = m_directory / "first.lanterrow";
        const bf::path second = m_directory / "second.lanterrow";
        ASSERT_TRUE(save(first, 5));
        ASSERT_TRUE(save(second, 3));

        EXPECT_NEQ(std::string::npos, file_test::read_file(second.string()).find("value=\"mesh-1.binarymesh\""));
        EXPECT_EQ(
            (std::vector<std::string>{ "first.lanterrow", "mesh-1.binarymesh", "mesh.binarymesh", "second.lanterrow" }),
            list_files(m_directory));

        for (const auto& project : { std::make_pair(first, std::size_t(5)), std::make_pair(second, std::size_t(3)) })
        {
            const CapturedGlobalLog log;
            const auto_release_ptr<Project> read =
                ProjectFileReader().read(project.first.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
            ASSERT_TRUE(read.get() != nullptr);
            const Object* object = read->get_scene()->assemblies().get_by_name("assembly")->objects().get_by_name("mesh.mesh");
            ASSERT_TRUE(object != nullptr);
            EXPECT_EQ(project.second, static_cast<const MeshObject*>(object)->get_vertex_count());
        }

        // Saved over itself, the second keeps its name.
        ASSERT_TRUE(save(second, 3));
        EXPECT_NEQ(std::string::npos, file_test::read_file(second.string()).find("value=\"mesh-1.binarymesh\""));
        EXPECT_EQ(4, list_files(m_directory).size());
    }

    TEST_CASE_F(Write_GivenStreamThatFails_FailsWithIOErrorAndKeepsThePreviousFile, Fixture)
    {
        ASSERT_TRUE(write());
        const std::string previous_text = written_text();

        // More than a file may grow to while the limit below holds.
        scene().get_parameters().insert("large", std::string(1 << 20, 'x'));

        struct rlimit saved_limit;
        getrlimit(RLIMIT_FSIZE, &saved_limit);
        const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);

        struct rlimit limit = saved_limit;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);

        bool success;
        std::string log_text;
        {
            const CapturedGlobalLog log;
            success = write();
            log_text = log.text();
        }

        setrlimit(RLIMIT_FSIZE, &saved_limit);
        std::signal(SIGXFSZ, saved_handler);

        EXPECT_FALSE(success);
        EXPECT_TRUE(log_text.find("failed to write project file " + m_filepath.string() + ": File too large.") != std::string::npos);
        EXPECT_TRUE(log_text.find("wrote project file") == std::string::npos);
        EXPECT_EQ(previous_text, written_text());
        EXPECT_EQ(std::vector<std::string>{ "project.lanterrow" }, list_files(m_directory));
    }

    // A save that fails says why, naming the file: a missing folder, a full disk and a
    // read-only file system, both mounted for a child process alone, and a full disk met
    // by a generated mesh's file. Where no file system may be mounted (neither root nor
    // user namespaces), those rows are passed by.
    TEST_CASE(Write_WhenAFileCannotBeWritten_LogsTheReasonNamingTheFile)
    {
        struct Row
        {
            const char*     m_case;
            const char*     m_options;      // of the file system mounted, or none
            unsigned long   m_flags;
            const char*     m_folder;
            bool            m_large_mesh;   // a generated mesh larger than the file system
            const char*     m_error;        // how the message begins, after the directory
            const char*     m_reason;
        };

        const Row rows[] =
        {
            { "missing folder", nullptr, 0, "missing", false, "failed to write project file ", "No such file or directory" },
            { "full disk", "size=64k", 0, "", false, "failed to write project file ", "No space left on device" },
            { "read-only file system", "size=64k", MS_RDONLY, "", false, "failed to write project file ", "Read-only file system" },
            { "full disk, at a mesh", "size=64k", 0, "", true, "failed to write mesh file ", "No space left on device" },
        };

        for (const Row& row : rows)
        {
            const Fixture fixture;
            if (row.m_large_mesh)
            {
                // Vertices that do not compress.
                MeshObject& mesh = fixture.add_mesh(fixture.add_assembly(fixture.scene(), "assembly"), "mesh");
                std::uint32_t x = 1;
                for (std::size_t i = 0; i < 3 * 20000; ++i)
                {
                    x = x * 1664525u + 1013904223u;
                    mesh.push_vertex(Vector3f(static_cast<float>(x >> 8), static_cast<float>(x >> 12), static_cast<float>(x >> 16)));
                }
            }
            else fixture.scene().get_parameters().insert("large", std::string(1 << 20, 'x'));

            const bf::path directory = fixture.m_directory / "target";
            bf::create_directories(directory);
            const std::string filepath = (directory / row.m_folder / "project.lanterrow").string();

            const auto write = [&fixture, &filepath]()
            {
                const CapturedGlobalLog log;
                const bool success = ProjectFileWriter::write(*fixture.m_project, filepath.c_str());
                return std::string(success ? "written" : "failed") + "\n" + log.text();
            };

            const std::string report =
                row.m_options != nullptr
                    ? file_test::run_on_own_file_system(directory.string(), row.m_flags, row.m_options, write)
                    : write();
            if (starts_with(report, "cannot mount"))
                continue;

            // The message's line, from its beginning to its reason: the project file's whole,
            // the mesh file's below the staging folder.
            const std::string error = row.m_error + directory.string() + "/";
            const std::size_t begin = report.find(error);
            const std::string line = begin != std::string::npos ? report.substr(begin, report.find('\n', begin) - begin) : report;
            const std::string reason = std::string(": ") + row.m_reason + ".";

            EXPECT_TRUE(starts_with(report, "failed\n"));
            if (row.m_large_mesh)
                EXPECT_TRUE(starts_with(line, error) && ends_with(line, ".binarymesh" + reason));
            else EXPECT_EQ(row.m_error + filepath + reason, line);
            EXPECT_EQ(std::string::npos, report.find("i/o error"));
        }
    }

    // Writes a project of three generated meshes, keeping the names and contents of its
    // files, then changes it so that every file changes and one grows past 64 KB: the
    // project file, or the file of the mesh "b". False when the first write failed.
    bool write_then_change(
        Fixture&                    fixture,
        const bool                  large_project_file,
        std::vector<std::string>&   filenames,
        std::vector<std::string>&   previous_contents)
    {
        Assembly& assembly = fixture.add_assembly(fixture.scene(), "assembly");
        std::vector<MeshObject*> meshes;
        for (const char* name : { "a", "b", "c" })
            meshes.push_back(&fixture.add_mesh(assembly, name));

        if (!fixture.write())
            return false;

        filenames = list_files(fixture.m_directory);
        for (const std::string& filename : filenames)
            previous_contents.push_back(file_test::read_file((fixture.m_directory / filename).string()));

        for (MeshObject* mesh : meshes)
            mesh->push_vertex(Vector3f(2.0f, 2.0f, 2.0f));

        if (large_project_file)
            fixture.scene().get_parameters().insert("large", std::string(1 << 20, 'x'));
        else
        {
            // Vertices that do not compress: far more than 64 KB in the file of "b".
            std::uint32_t x = 1;
            for (std::size_t i = 0; i < 3 * 20000; ++i)
            {
                x = x * 1664525u + 1013904223u;
                meshes[1]->push_vertex(Vector3f(static_cast<float>(x >> 8), static_cast<float>(x >> 12), static_cast<float>(x >> 16)));
            }
        }

        return true;
    }

    // Saving over a project, with a write that fails part way (a full disk, as a file
    // size limit) at the second of three generated meshes or at the project file: the
    // previous project stays whole, every one of its files as it was, and no temporary
    // file is left behind.
    TEST_CASE_F(Write_OverAProjectWhenAWriteFailsPartWay_LeavesThePreviousProjectWhole, Fixture)
    {
        for (const bool large_project_file : { false, true })
        {
            Fixture fixture;
            std::vector<std::string> filenames, previous_contents;
            ASSERT_TRUE(write_then_change(fixture, large_project_file, filenames, previous_contents));
            ASSERT_EQ(4, filenames.size());

            {
                const file_test::FileSizeLimit limit(64 * 1024);
                const CapturedGlobalLog log;
                EXPECT_FALSE(fixture.write());
            }

            EXPECT_EQ(filenames, list_files(fixture.m_directory));

            for (std::size_t i = 0; i < filenames.size(); ++i)
                EXPECT_EQ(previous_contents[i], file_test::read_file((fixture.m_directory / filenames[i]).string()));
        }
    }

    // Saving over a project in a process that dies part way, as under kill -9 (no
    // destructor runs: the file size limit's signal ends the child process), at the
    // second of three generated meshes or at the project file: the previous project stays
    // whole, and what is left beside it is one folder named after the project file.
    TEST_CASE_F(Write_OverAProjectWhenTheProcessDiesPartWay_LeavesThePreviousProjectAndOneFolder, Fixture)
    {
        for (const bool large_project_file : { false, true })
        {
            Fixture fixture;
            std::vector<std::string> filenames, previous_contents;
            ASSERT_TRUE(write_then_change(fixture, large_project_file, filenames, previous_contents));
            ASSERT_EQ(4, filenames.size());

            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0)
            {
                const rlimit no_core = { 0, 0 };
                setrlimit(RLIMIT_CORE, &no_core);
                rlimit limit;
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = std::min<rlim_t>(64 * 1024, limit.rlim_max);
                setrlimit(RLIMIT_FSIZE, &limit);
                std::signal(SIGXFSZ, SIG_DFL);

                const CapturedGlobalLog log;
                fixture.write();
                _exit(0);
            }

            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);

            for (std::size_t i = 0; i < filenames.size(); ++i)
                EXPECT_EQ(previous_contents[i], file_test::read_file((fixture.m_directory / filenames[i]).string()));

            std::vector<std::string> left;
            for (const std::string& filename : list_files(fixture.m_directory))
            {
                if (std::find(filenames.begin(), filenames.end(), filename) == filenames.end())
                    left.push_back(filename);
            }

            ASSERT_EQ(1, left.size());
            EXPECT_TRUE(bf::is_directory(fixture.m_directory / left[0]));
            EXPECT_TRUE(starts_with(left[0], "project.lanterrow."));
            EXPECT_TRUE(ends_with(left[0], ".unfinished-save"));
        }
    }

    // The files of a directory (no folder), by name.
    std::map<std::string, std::string> read_files(const bf::path& directory)
    {
        std::map<std::string, std::string> files;
        for (const std::string& name : list_files(directory))
        {
            if (bf::is_regular_file(directory / name))
                files[name] = file_test::read_file((directory / name).string());
        }
        return files;
    }

    void replace_files(const bf::path& directory, const std::map<std::string, std::string>& files)
    {
        bf::remove_all(directory);
        bf::create_directories(directory);
        for (const auto& file : files)
            file_test::write_file((directory / file.first).string(), file.second);
    }

    // Everything below the directory, links not followed, by relative path: the contents
    // of a file, the target of a link, "<folder>" for a folder, the type of anything else.
    std::map<std::string, std::string> read_tree(const bf::path& directory)
    {
        std::map<std::string, std::string> tree;
        for (bf::recursive_directory_iterator i(directory), e; i != e; ++i)
        {
            const bf::path& path = i->path();
            const bf::file_status status = i->symlink_status();
            tree[path.lexically_relative(directory).generic_string()] =
                bf::is_symlink(status) ? "-> " + bf::read_symlink(path).string() :
                bf::is_directory(status) ? std::string("<folder>") :
                bf::is_regular_file(status) ? file_test::read_file(path.string()) :
                "<file of type " + std::to_string(status.type()) + ">";
        }
        return tree;
    }

    // Marks the folder as the program marks the folders it makes; true when it did.
    bool mark_as_own(const bf::path& folder)
    {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        const bool marked = fd >= 0 && mark_own_folder(fd);
        close(fd);
        return marked;
    }

    // Runs the save in a child process stopped before its system call of that rank (from
    // 1) and killed there, as under kill -9. True when the save ended before that call;
    // the count of calls it made is then given.
    template <typename Save>
    bool save_killed_before_call(const Save& save, const std::size_t rank, std::size_t& call_count)
    {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0)
        {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            raise(SIGSTOP);
            const CapturedGlobalLog log;
            save();
            _exit(0);
        }

        int status = 0;
        waitpid(pid, &status, 0);
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));

        // Stops alternate between the entry into a call and the return from it.
        std::size_t stops = 0;
        int signal = 0;
        while (true)
        {
            ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(signal)));
            waitpid(pid, &status, 0);
            signal = 0;

            if (WIFEXITED(status) || WIFSIGNALED(status))
            {
                call_count = (stops + 1) / 2;
                return true;
            }

            if (WSTOPSIG(status) != (SIGTRAP | 0x80))
            {
                signal = WSTOPSIG(status);
                continue;
            }

            if (++stops % 2 == 1 && (stops + 1) / 2 == rank)
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return false;
            }
        }
    }

    // The version that the project file of the directory names, when all its files are
    // there, whole: "old", "new", or "new (interim)" while it names the staged files;
    // otherwise what is wrong. The versions are given by their files beside the project
    // file, at their relative paths.
    std::string get_whole_version(
        const bf::path&                             filepath,
        const std::map<std::string, std::string>&   old_files,
        const std::map<std::string, std::string>&   new_files)
    {
        const bf::path directory = filepath.parent_path();
        const std::string filename = filepath.filename().string();
        const std::string text = file_test::read_file(filepath.string());

        // The interim file names the staged files in the folder of the save.
        std::string prefix;
        for (const std::string& name : list_files(directory))
        {
            if (bf::is_directory(directory / name) && text.find(name + "/files/") != std::string::npos)
                prefix = name + "/files/";
        }

        std::string plain_text = text;
        if (!prefix.empty())
        {
            for (std::size_t at; (at = plain_text.find(prefix)) != std::string::npos; )
                plain_text.erase(at, prefix.size());
        }

        for (const auto* version : { &old_files, &new_files })
        {
            if (plain_text != version->at(filename))
                continue;

            const bool whole =
                std::all_of(version->begin(), version->end(), [&](const std::pair<const std::string, std::string>& file)
                {
                    const bf::path path = directory / (prefix + file.first);
                    return
                        file.first == filename ||
                        (bf::is_regular_file(path) && file_test::read_file(path.string()) == file.second);
                });

            if (whole)
                return version == &old_files ? "old" : prefix.empty() ? "new" : "new (interim)";
        }

        return "a project file that names files of neither version";
    }

    // What is wrong when the project file is opened: empty when it opens by itself and
    // opening it changes nothing in its directory.
    std::string open_without_change(const bf::path& filepath)
    {
        const std::map<std::string, std::string> before = read_tree(filepath.parent_path());

        bool opened;
        {
            const CapturedGlobalLog log;
            opened =
                ProjectFileReader().read(
                    filepath.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation).get() != nullptr;
        }

        return
            !opened ? "the project file does not open" :
            before != read_tree(filepath.parent_path()) ? "opening the project file changed files" :
            std::string();
    }

    // The entries of the tree that lie outside the folders of saves of the file.
    std::map<std::string, std::string> outside_staging(std::map<std::string, std::string> tree, const std::string& filename)
    {
        for (auto i = tree.begin(); i != tree.end(); )
        {
            const std::string first = i->first.substr(0, i->first.find('/'));
            const bool staging = starts_with(first, filename + ".") && ends_with(first, ".unfinished-save");
            i = staging ? tree.erase(i) : std::next(i);
        }
        return tree;
    }

    struct KillResults
    {
        std::set<std::string>       m_versions;     // those met after the kills
        std::vector<std::string>    m_problems;
    };

    // Kills the save before each of its system calls in turn, the directory holding the
    // files of the old version (by relative path) and the neighbours that plant() puts
    // there, and checks after each kill that the project file names a whole version, old
    // or new, that it opens by itself without a change, that the neighbours are as planted
    // and, while the old version stands, every other file outside the save's folder too;
    // and that the next save leaves the new version and the neighbours, and nothing else.
    template <typename Save, typename Plant>
    KillResults kill_at_every_step(
        const bf::path&                             filepath,
        const std::map<std::string, std::string>&   old_files,
        const std::map<std::string, std::string>&   new_files,
        const Save&                                 save,
        const Plant&                                plant)
    {
        const bf::path directory = filepath.parent_path();
        const std::string filename = filepath.filename().string();

        const auto restore = [&]()
        {
            bf::remove_all(directory);
            bf::create_directories(directory);
            plant();
            for (const auto& file : old_files)
            {
                bf::create_directories((directory / file.first).parent_path());
                file_test::write_file((directory / file.first).string(), file.second);
            }
        };

        restore();
        const std::map<std::string, std::string> old_tree = read_tree(directory);
        std::map<std::string, std::string> neighbours = old_tree;
        for (const auto& file : old_files)
            neighbours.erase(file.first);
        std::map<std::string, std::string> new_tree = neighbours;
        for (const auto& file : new_files)
        {
            new_tree[file.first] = file.second;
            for (bf::path folder = bf::path(file.first).parent_path(); !folder.empty(); folder = folder.parent_path())
                new_tree[folder.generic_string()] = "<folder>";
        }

        KillResults results;
        const auto check = [&](const bool condition, const std::string& problem)
        {
            if (!condition)
                results.m_problems.push_back(problem);
        };

        std::size_t call_count = 0;
        check(save_killed_before_call(save, 0, call_count), "the save was killed without a kill");
        check(new_tree == read_tree(directory), "the save leaves other files than the new version's and the neighbours");
        check(call_count > 20, "the save makes " + std::to_string(call_count) + " system calls");

        for (std::size_t rank = 1; rank <= call_count; ++rank)
        {
            restore();

            std::size_t unused;
            if (save_killed_before_call(save, rank, unused))
                break;

            const std::string label = "killed before call " + std::to_string(rank) + ": ";
            const std::string version = get_whole_version(filepath, old_files, new_files);
            results.m_versions.insert(version);
            check(version == "old" || version.compare(0, 3, "new") == 0, label + version);

            const std::map<std::string, std::string> tree = read_tree(directory);
            for (const auto& neighbour : neighbours)
                check(tree.count(neighbour.first) > 0 && tree.at(neighbour.first) == neighbour.second, label + neighbour.first + " changed");
            if (version == "old")
                check(outside_staging(old_tree, filename) == outside_staging(tree, filename), label + "files beside the old version changed");

            const std::string open_problem = open_without_change(filepath);
            check(open_problem.empty(), label + open_problem);

            {
                const CapturedGlobalLog log;
                save();
            }

            check(new_tree == read_tree(directory), label + "the next save leaves other files than the new version's and the neighbours");
        }

        return results;
    }

    // Saving over a project in a process killed before each of its system calls in turn.
    TEST_CASE_F(Write_OverAProjectWhenTheProcessIsKilledAtAnyStep_LeavesOneWholeVersionThatOpensAsItIsUntilTheNextSave, Fixture)
    {
        make_openable(*m_project);

        std::vector<std::string> filenames, previous_contents;
        ASSERT_TRUE(write_then_change(*this, false, filenames, previous_contents));
        const std::map<std::string, std::string> old_files = read_files(m_directory);

        // The project files of the two versions differ too.
        scene().get_parameters().insert("version", "new");
        ASSERT_TRUE(write());
        const std::map<std::string, std::string> new_files = read_files(m_directory);
        ASSERT_EQ(old_files.size(), new_files.size());

        const KillResults results =
            kill_at_every_step(m_filepath, old_files, new_files, [this]() { write(); }, []() {});

        EXPECT_EQ("", join(results.m_problems, "\n"));

        // The kills fell on each side of every step.
        EXPECT_EQ("new, new (interim), old", join(std::vector<std::string>(results.m_versions.begin(), results.m_versions.end()), ", "));
    }

    // A project in "source/" with a mesh in a folder, one beside it and a generated one,
    // saved as a copy into "target/", which holds another project, the user's notes, and
    // what looks like leftovers of saves: a stranger's folder and a link to the user's
    // folder "victim/". The version ("old", "new") marks the meshes and the project.
    struct SaveAsFixture
      : public Fixture
    {
        const bf::path  m_source;
        const bf::path  m_target;
        const bf::path  m_victim;

        SaveAsFixture()
          : m_source(m_directory / "source")
          , m_target(m_directory / "target/project.lanterrow")
          , m_victim(m_directory / "victim")
        {
            bf::create_directories(m_source / "meshes");
            bf::create_directories(m_victim);
            file_test::write_file((m_victim / "notes.txt").string(), "victim");
        }

        void plant() const
        {
            const bf::path folder = m_target.parent_path();
            file_test::write_file((folder / "other.lanterrow").string(), "<project><parameter name=\"filename\" value=\"shared.obj\" /></project>\n");
            file_test::write_file((folder / "shared.obj").string(), "the other project's mesh");
            file_test::write_file((folder / "notes.txt").string(), "the user's notes");
            bf::create_directory(folder / "project.lanterrow.0123abcd.unfinished-save");
            file_test::write_file((folder / "project.lanterrow.0123abcd.unfinished-save/notes.txt").string(), "stranger");
            bf::create_directory_symlink(m_victim, folder / "project.lanterrow.4567cdef.unfinished-save");
        }

        // Writes the files of the version into source/ and saves a project made there.
        void save_as(const char* version) const
        {
            const std::string mesh = file_test::read_file("unit tests/inputs/test_projectfilewriter/object.obj");
            file_test::write_file((m_source / "meshes/copied.obj").string(), std::string("# ") + version + "\n" + mesh);
            file_test::write_file((m_source / "shared.obj").string(), std::string("# ") + version + "\n" + mesh);

            auto_release_ptr<Project> project = ProjectFactory::create("project");
            project->set_scene(SceneFactory::create());
            make_openable(*project);
            project->set_path((m_source / "project.lanterrow").string().c_str());
            project->search_paths().set_root_path(m_source.string().c_str());
            project->get_scene()->get_parameters().insert("version", version);

            Assembly& assembly = add_assembly(*project->get_scene(), "assembly");
            add_mesh(assembly, "copied", params_of("filename", "meshes/copied.obj"));
            add_mesh(assembly, "shared", params_of("filename", "shared.obj"));
            MeshObject& generated = add_mesh(assembly, "generated");
            if (std::string(version) == "new")
                generated.push_vertex(Vector3f(2.0f, 2.0f, 2.0f));

            ProjectFileWriter::write(*project, m_target.string().c_str(), ProjectFileWriter::OmitHeaderComment);
        }

        // The files that a save of the version puts beside the neighbours and the files
        // given, by relative path.
        std::map<std::string, std::string> saved_files(const char* version, const std::map<std::string, std::string>& files_before) const
        {
            bf::remove_all(m_target.parent_path());
            bf::create_directories(m_target.parent_path());
            plant();
            const std::map<std::string, std::string> planted = read_tree(m_target.parent_path());

            for (const auto& file : files_before)
            {
                bf::create_directories((m_target.parent_path() / file.first).parent_path());
                file_test::write_file((m_target.parent_path() / file.first).string(), file.second);
            }

            save_as(version);

            std::map<std::string, std::string> files;
            for (const auto& entry : read_tree(m_target.parent_path()))
            {
                if (planted.count(entry.first) == 0 && entry.second != "<folder>")
                    files.insert(entry);
            }
            return files;
        }
    };

    TEST_CASE_F(Write_AsCopyOverAnotherVersionWhenKilledAtAnyStep_LeavesOneWholeVersionAndTheNeighboursAsTheyWere, SaveAsFixture)
    {
        const std::map<std::string, std::string> old_files = saved_files("old", {});
        const std::map<std::string, std::string> new_files = saved_files("new", old_files);

        // The copy of "shared.obj" goes where the other project's file is not.
        std::vector<std::string> names;
        for (const auto& file : new_files)
            names.push_back(file.first + (old_files.count(file.first) > 0 && old_files.at(file.first) != file.second ? "" : " (unchanged)"));
        ASSERT_EQ("generated.binarymesh, meshes/copied.obj, project.lanterrow, shared-1.obj", join(names, ", "));

        const std::map<std::string, std::string> victim = read_tree(m_victim);

        const KillResults results =
            kill_at_every_step(m_target, old_files, new_files, [this]() { save_as("new"); }, [this]() { plant(); });

        EXPECT_EQ("", join(results.m_problems, "\n"));
        EXPECT_EQ("new, new (interim), old", join(std::vector<std::string>(results.m_versions.begin(), results.m_versions.end()), ", "));
        EXPECT_TRUE(victim == read_tree(m_victim));
    }

    // Folders beside the project file named like those of its saves, as killed saves leave
    // them (marked as the program's own) or as a stranger's folder ships them. Opening the
    // project changes none of them; the next save removes from each marked one only what a
    // save stages there, of the kind a save makes, never through a link, and nothing that
    // the project names: a folder holding anything else stays, with its mark, as do a link,
    // one that a save in progress holds (locked), those of other files, and those that bear
    // no mark of their own, but the empty ones that a save killed as it made them leaves.
    TEST_CASE_F(Write_GivenFoldersLeftBesideTheProjectFile_RemovesOnlyWhatSavesStageThere, Fixture)
    {
        make_openable(*m_project);
        const std::string mesh = file_test::read_file("unit tests/inputs/test_projectfilewriter/object.obj");

        const bf::path victim = m_directory / "victim";
        bf::create_directories(victim);
        file_test::write_file((victim / "notes.txt").string(), "victim");

        const auto folder = [this](const char* name) { return m_directory / (std::string(name) + ".unfinished-save"); };
        const auto plant = [](const bf::path& path, const std::string& contents)
        {
            bf::create_directories(path.parent_path());
            file_test::write_file(path.string(), contents);
        };
        const auto plant_files = [&](const bf::path& staging)
        {
            plant(staging / "project.lanterrow", "project");
            plant(staging / "project.lanterrow.interim", "interim");
            plant(staging / "moving", "moving");
            plant(staging / "files/a.binarymesh", "a");
            plant(staging / "files/sub/b.obj", "b");
        };
        const auto plant_staged = [&](const bf::path& staging)
        {
            bf::create_directories(staging);
            mark_as_own(staging);
            plant_files(staging);
        };

        // Meshes that the project names in a staging folder, as when it was read from an
        // interim file, one by a path that begins with ".".
        Assembly& assembly = add_assembly(scene(), "assembly");
        add_mesh(assembly, "kept", params_of("filename", "project.lanterrow.00000005.unfinished-save/files/kept.obj"));
        add_mesh(assembly, "dotted", params_of("filename", "./project.lanterrow.00000005.unfinished-save/files/dotted.obj"));
        ASSERT_TRUE(write(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::OmitHandlingAssetFiles));

        // A whole leftover, and one with a file no save stages.
        plant_staged(folder("project.lanterrow.00000001"));
        plant_staged(folder("project.lanterrow.00000002"));
        plant(folder("project.lanterrow.00000002") / "notes.txt", "the stranger's notes");

        // A link to the user's folder, and links and a folder where a save stages files.
        bf::create_directory_symlink(victim, folder("project.lanterrow.00000003"));
        bf::create_directories(folder("project.lanterrow.00000004"));
        mark_as_own(folder("project.lanterrow.00000004"));
        plant(folder("project.lanterrow.00000004") / "project.lanterrow/inside", "inside");
        bf::create_directory_symlink(victim, folder("project.lanterrow.00000004") / "files");
        bf::create_symlink(victim / "notes.txt", folder("project.lanterrow.00000004") / "moving");

        bf::create_directories(folder("project.lanterrow.00000005"));
        mark_as_own(folder("project.lanterrow.00000005"));
        plant(folder("project.lanterrow.00000005") / "files/kept.obj", mesh);
        plant(folder("project.lanterrow.00000005") / "files/dotted.obj", mesh);
        plant(folder("project.lanterrow.00000005") / "files/gone.obj", mesh);

        // A save in progress, the folders of other files, a name that is not of a save.
        plant_staged(folder("project.lanterrow.00000006"));
        plant_staged(folder("other.lanterrow.00000007"));
        plant_staged(folder("project.lanterrow.0000000g"));

        // Leftovers made by hand, one with the mark of another folder, and what saves killed
        // as they made their folders leave: an empty folder, and one that holds an empty mark.
        plant_files(folder("project.lanterrow.00000008"));
        plant_files(folder("project.lanterrow.00000009"));
        bf::copy_file(folder("project.lanterrow.00000001") / OwnFolderMarkName, folder("project.lanterrow.00000009") / OwnFolderMarkName);
        bf::create_directories(folder("project.lanterrow.0000000b"));
        plant(folder("project.lanterrow.0000000c") / OwnFolderMarkName, "");

        const std::map<std::string, std::string> before = read_tree(m_directory);
        EXPECT_EQ("", open_without_change(m_filepath));

        const int lock = open(folder("project.lanterrow.00000006").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(0, flock(lock, LOCK_EX));

        const CapturedGlobalLog log;
        EXPECT_TRUE(write(ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::OmitHandlingAssetFiles));
        close(lock);

        std::map<std::string, std::string> expected = before;
        for (auto i = expected.begin(); i != expected.end(); )
        {
            const bool removed =
                starts_with(i->first, "project.lanterrow.00000001.unfinished-save") ||
                (starts_with(i->first, "project.lanterrow.00000002.unfinished-save/") &&
                 !ends_with(i->first, "/notes.txt") &&
                 !ends_with(i->first, std::string("/") + OwnFolderMarkName)) ||
                i->first == "project.lanterrow.00000005.unfinished-save/files/gone.obj" ||
                starts_with(i->first, "project.lanterrow.0000000b.unfinished-save") ||
                starts_with(i->first, "project.lanterrow.0000000c.unfinished-save");
            i = removed ? expected.erase(i) : std::next(i);
        }

        EXPECT_TRUE(expected == read_tree(m_directory));
        EXPECT_TRUE(log.contains("info: removed " + folder("project.lanterrow.00000001").string() + ", left by an interrupted save."));
        EXPECT_TRUE(log.contains("info: kept " + folder("project.lanterrow.00000002").string() + ", left by an interrupted save: "));
        for (const char* name : { "project.lanterrow.00000008", "project.lanterrow.00000009" })
            EXPECT_TRUE(log.contains("info: kept " + folder(name).string() + ", named like the folder of an interrupted save: no save made it."));
        EXPECT_EQ("victim", file_test::read_file((victim / "notes.txt").string()));
    }

    // The version read from the project file, saved again with its headers omitted.
    bool open_and_save(const bf::path& filepath, const bf::path& target)
    {
        const CapturedGlobalLog log;
        auto_release_ptr<Project> project =
            ProjectFileReader().read(filepath.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        return
            project.get() != nullptr &&
            ProjectFileWriter::write(*project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment);
    }

    // The objects of the project file that name a mesh file, and the file.
    std::vector<std::pair<std::string, std::string>> named_mesh_files_by_object(const bf::path& filepath)
    {
        XMLNode root;
        std::string error;
        std::vector<std::pair<std::string, std::string>> objects;
        if (!xml_test::parse_xml_file(filepath.string(), root, error))
            return objects;

        for (const XMLNode* object : root.find_all("object"))
        {
            if (const XMLNode* filename = object->find("parameter", "name", "filename"))
                objects.emplace_back(object->attribute("name"), filename->attribute("value"));
        }

        return objects;
    }

    // The mesh files that the project file names, in the order of their objects.
    std::vector<std::string> named_mesh_files(const bf::path& filepath)
    {
        std::vector<std::string> names;
        for (const auto& object : named_mesh_files_by_object(filepath))
            names.push_back(object.second);
        return names;
    }

    // A project of three generated meshes saved over its previous version in a process
    // killed while the save put its files in place: the project file is the interim one,
    // which names the staged files in the save's folder, and one or two of them lie beside
    // it already. The state is kept as the tree of the directory.
    struct KilledSaveFixture
      : public Fixture
    {
        std::map<std::string, std::string>  m_old_files;    // by name, as the killed save found them
        std::map<std::string, std::string>  m_new_files;    // by name, as a whole save leaves them
        std::map<std::string, std::string>  m_killed;       // the tree the kill left
        std::string                         m_staging;      // the name of the save's folder
        std::size_t                         m_rank;         // of the call before which it was killed

        KilledSaveFixture()
          : m_rank(0)
        {
            make_openable(*m_project);

            std::vector<std::string> filenames, previous_contents;
            write_then_change(*this, false, filenames, previous_contents);
            m_old_files = read_files(m_directory);
            write();
            m_new_files = read_files(m_directory);

            restore_killed_state();
        }

        // Kills the save over the old version before the call of that rank; true when the
        // kill left the state above. ended tells when the save ended before that call.
        bool kill_while_moving(const std::size_t rank, bool& ended)
        {
            replace_files(m_directory, m_old_files);

            std::size_t call_count;
            ended = save_killed_before_call([this]() { write(); }, rank, call_count);
            if (ended)
                return false;

            std::size_t moved = 0;
            for (const char* name : { "a.binarymesh", "b.binarymesh", "c.binarymesh" })
                moved += file_test::read_file((m_directory / name).string()) == m_new_files.at(name) ? 1 : 0;

            const std::string text = written_text();
            const std::size_t staged = text.find(".unfinished-save/files/");
            if (staged == std::string::npos || moved == 0 || moved == 3)
                return false;

            const std::size_t start = text.rfind('"', staged) + 1;
            m_staging = text.substr(start, staged + std::strlen(".unfinished-save") - start);
            m_killed = read_tree(m_directory);
            m_rank = rank;
            return true;
        }

        // Leaves the state by killing the save again (what the killed save made is its own
        // only as it made it: a copy of its folder is not), at the call it was killed before
        // last time, or where the count of calls moved, at the first that leaves it.
        void restore_killed_state()
        {
            bool ended = false;
            if (m_rank > 0 && kill_while_moving(m_rank, ended))
                return;

            m_killed.clear();
            for (std::size_t rank = 1; !kill_while_moving(rank, ended) && !ended; ++rank) {}
        }

        // Empty when the project file names its meshes beside it, with their content of
        // the new version, and no staging folder lies beside it; else what is wrong.
        std::string check_finished(const bf::path& filepath) const
        {
            const bf::path directory = filepath.parent_path();
            const auto objects = named_mesh_files_by_object(filepath);
            if (objects.size() != 3)
                return filepath.filename().string() + " names " + std::to_string(objects.size()) + " mesh files";

            for (const auto& object : objects)
            {
                const std::string& name = object.second;
                if (name.find(".unfinished-save") != std::string::npos)
                    return filepath.filename().string() + " names " + name;
                if (file_test::read_file((directory / name).string()) != m_new_files.at(object.first + ".binarymesh"))
                    return filepath.filename().string() + " names " + name + ", which is not the new version's mesh";
            }

            for (const std::string& name : list_files(directory))
            {
                if (ends_with(name, ".unfinished-save"))
                    return name + " is left";
            }

            return std::string();
        }
    };

    // The first save after one killed while its files were moved finishes it: the project
    // file then names every file beside it, with the new version's content, and the
    // staging folder goes; a copy saved in the same folder before the project is saved
    // again gets its own files, which the project's save does not remove.
    TEST_CASE_F(Write_AfterASaveKilledWhileItsFilesWereMoved_PutsTheFilesBesideTheProjectFile, KilledSaveFixture)
    {
        ASSERT_FALSE(m_killed.empty());

        // Saved over itself.
        restore_killed_state();
        EXPECT_NEQ("", check_finished(m_filepath));
        ASSERT_TRUE(open_and_save(m_filepath, m_filepath));
        EXPECT_EQ("", check_finished(m_filepath));
        EXPECT_EQ(
            "a.binarymesh, b.binarymesh, c.binarymesh, project.lanterrow",
            join(list_files(m_directory), ", "));
        EXPECT_EQ("", open_without_change(m_filepath));

        // Saved as a copy in the same folder, then saved over itself.
        restore_killed_state();
        const bf::path copy = m_directory / "copy.lanterrow";
        ASSERT_TRUE(open_and_save(m_filepath, copy));
        const std::vector<std::string> copy_names = named_mesh_files(copy);
        ASSERT_TRUE(open_and_save(m_filepath, m_filepath));
        EXPECT_EQ("", check_finished(copy));
        EXPECT_EQ("", check_finished(m_filepath));
        EXPECT_EQ(copy_names, named_mesh_files(copy));
        EXPECT_EQ("", open_without_change(copy));
    }

    // Saved as a copy into another folder, the project gets its own files there, beside
    // the copy, and no folder named like a staging folder.
    TEST_CASE_F(Write_AsCopyAfterASaveKilledWhileItsFilesWereMoved_CopiesTheFilesBesideTheCopy, KilledSaveFixture)
    {
        ASSERT_FALSE(m_killed.empty());
        restore_killed_state();

        const std::map<std::string, std::string> before = read_tree(m_directory);
        const bf::path elsewhere = m_directory / "elsewhere/project.lanterrow";
        bf::create_directories(elsewhere.parent_path());
        ASSERT_TRUE(open_and_save(m_filepath, elsewhere));

        EXPECT_EQ("", check_finished(elsewhere));
        EXPECT_EQ(
            "a.binarymesh, b.binarymesh, c.binarymesh, project.lanterrow",
            join(list_files(elsewhere.parent_path()), ", "));
        EXPECT_EQ("", open_without_change(elsewhere));

        // The source's directory is as the kill left it.
        bf::remove_all(elsewhere.parent_path());
        EXPECT_TRUE(before == read_tree(m_directory));
    }

    // A project file beside, written before saves finished killed ones, names files in
    // the staging folder: the next save over the project file, of any project, leaves them.
    TEST_CASE_F(Write_AfterASaveKilledWhileItsFilesWereMoved_KeepsWhatAnotherProjectFileBesideNames, KilledSaveFixture)
    {
        ASSERT_FALSE(m_killed.empty());
        restore_killed_state();

        const std::string named = m_staging + "/files/b.binarymesh";
        const std::string other =
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">"
            "<object name=\"b\" model=\"mesh_object\"><parameter name=\"filename\" value=\"" + named + "\" /></object>"
            "</assembly></scene></project>\n";
        file_test::write_file((m_directory / "other.lanterrow").string(), other);

        auto_release_ptr<Project> project = ProjectFactory::create("another");
        project->set_scene(SceneFactory::create());
        make_openable(*project);

        const CapturedGlobalLog log;
        ASSERT_TRUE(ProjectFileWriter::write(*project, m_filepath.string().c_str()));

        EXPECT_EQ(m_new_files.at("b.binarymesh"), file_test::read_file((m_directory / named).string()));
        EXPECT_EQ(other, file_test::read_file((m_directory / "other.lanterrow").string()));
        EXPECT_TRUE(log.contains("info: kept " + (m_directory / m_staging).string() + ", left by an interrupted save: "));
        EXPECT_FALSE(bf::exists(m_directory / m_staging / "files/a.binarymesh"));
    }

    // The first save after the killed one replaces a file beside the project file only
    // where the killed save found it, unchanged, or put it: a mesh file that the user
    // changed since stays, and the staged mesh takes a free name.
    TEST_CASE_F(Write_AfterASaveKilledWhileItsFilesWereMoved_ReplacesOnlyTheFilesItRecorded, KilledSaveFixture)
    {
        ASSERT_FALSE(m_killed.empty());
        restore_killed_state();

        // A mesh that the killed save did not put in place.
        std::string changed;
        for (const char* name : { "a", "b", "c" })
        {
            const std::string filename = std::string(name) + ".binarymesh";
            if (changed.empty() && file_test::read_file((m_directory / filename).string()) != m_new_files.at(filename))
                changed = name;
        }
        ASSERT_NEQ("", changed);
        const bf::path changed_path = m_directory / (changed + ".binarymesh");
        file_test::write_file(changed_path.string(), "the user's mesh");

        ASSERT_TRUE(open_and_save(m_filepath, m_filepath));

        EXPECT_EQ("the user's mesh", file_test::read_file(changed_path.string()));
        const auto objects = named_mesh_files_by_object(m_filepath);
        ASSERT_EQ(3, objects.size());
        for (const auto& object : objects)
        {
            EXPECT_EQ(object.first + (object.first == changed ? "-1" : "") + ".binarymesh", object.second);
            EXPECT_EQ(m_new_files.at(object.first + ".binarymesh"), file_test::read_file((m_directory / object.second).string()));
        }
        EXPECT_FALSE(bf::exists(m_directory / m_staging));
        EXPECT_EQ("", open_without_change(m_filepath));
    }

    // What a save's record keeps of the file at the path: what a forger may learn of it.
    std::string recorded_identity(const bf::path& path)
    {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0)
            return "free";

        const auto nanoseconds = [](const timespec& time)
        {
            return std::to_string(static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec);
        };

        return
            std::to_string(status.st_dev) + " " + std::to_string(status.st_ino) + " " + std::to_string(status.st_size) + " " +
            nanoseconds(status.st_mtim) + " " + nanoseconds(status.st_ctim);
    }

    // The values of the "filename" parameters of the project file, in the order of the file.
    std::vector<std::string> named_filenames(const bf::path& filepath)
    {
        XMLNode root;
        std::string error;
        std::vector<std::string> values;
        if (xml_test::parse_xml_file(filepath.string(), root, error))
        {
            for (const XMLNode* parameter : root.find_all("parameter"))
            {
                if (parameter->attribute("name") == "filename")
                    values.push_back(parameter->attribute("value"));
            }
        }
        return values;
    }

    // The first vertex of each mesh of the assembly "assembly" of the project file, by
    // object name, or what went wrong.
    std::string read_first_vertices(const bf::path& filepath)
    {
        auto_release_ptr<Project> project;
        {
            const CapturedGlobalLog log;
            project = ProjectFileReader().read(filepath.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        }
        if (project.get() == nullptr)
            return "the project file does not open";

        const Assembly* assembly = project->get_scene()->assemblies().get_by_name("assembly");
        if (assembly == nullptr)
            return "no assembly";

        std::vector<std::string> vertices;
        for (const Object& object : assembly->objects())
        {
            const MeshObject* mesh = dynamic_cast<const MeshObject*>(&object);
            if (mesh != nullptr && mesh->get_vertex_count() > 0)
            {
                const Vector3f& vertex = mesh->get_vertex(0);
                vertices.push_back(format("{0}: {1} {2} {3}", object.get_name(), vertex.x, vertex.y, vertex.z));
            }
        }
        std::sort(vertices.begin(), vertices.end());
        return join(vertices, ", ");
    }

    // A project received from elsewhere into the folder of the user's project ships a
    // folder named like one that a killed save of it leaves, and names files inside it
    // whose places would be the user's mesh, project file and notes: a mesh, and two
    // textures, which are not read at load. Shipped as it is, with a record of the user's
    // files and a mark copied from a folder that a save made, as a link to a folder that
    // a save made and that records them, or by another user into a folder that all may
    // write to, marked and recording them; and naming the user's three files besides, as
    // textures, in no other way, by their absolute paths, or by "../" through a search
    // path (an empty folder it ships, or the shipped folder's files): saved over itself,
    // changing nothing, the project takes the shipped files at free names, and the user's
    // files, the shipped folder and what the link leads to stay as they were.
    TEST_CASE_F(Write_OverAProjectThatShipsAFolderNamedLikeAKilledSaves_ReplacesNoFileOfTheUser, Fixture)
    {
        const std::string frame =
            "<output><frame name=\"beauty\"><parameter name=\"camera\" value=\"camera\" />"
            "<parameter name=\"resolution\" value=\"4 4\" /></frame></output>"
            "<configurations><configuration name=\"final\" base=\"base_final\" />"
            "<configuration name=\"interactive\" base=\"base_interactive\" /></configurations>";
        const std::string folder_name = "theirs.lanterrow.0123abcd.unfinished-save";
        const std::string texture =
            "<texture name=\"{0}\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
            "<parameter name=\"filename\" value=\"" + folder_name + "/files/{1}\" /></texture>";
        const std::map<std::string, std::string> shipped_files =
        {
            { "tri.obj", "o tri\nv 9 9 9\nv 1 0 0\nv 0 1 0\nf 1 2 3\n" },
            { "mine.lanterrow", "<project />\n" },
            { "notes.txt", "the stranger's notes\n" }
        };

        const std::string user_texture =
            "<texture name=\"user {0}\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
            "<parameter name=\"filename\" value=\"{1}\" /></texture>";
        const uid_t stranger = 65534;

        enum class Shipped { AsItIs, WithRecordAndCopiedMark, AsLinkToAFolderOfASave, ByAnotherUser };
        enum class Named { NotElsewhere, ByAbsolutePath, ThroughAnEmptyFolder, ThroughTheShippedFolder };
        const char* const shipped_labels[] = { "as it is", "with a copied mark", "as a link", "by another user" };
        const char* const named_labels[] = { "not named elsewhere", "by absolute paths", "through sub", "through the folder" };

        for (const Shipped shipped : { Shipped::AsItIs, Shipped::WithRecordAndCopiedMark, Shipped::AsLinkToAFolderOfASave, Shipped::ByAnotherUser })
        for (const Named named : { Named::NotElsewhere, Named::ByAbsolutePath, Named::ThroughAnEmptyFolder, Named::ThroughTheShippedFolder })
        {
            const std::string row =
                std::string(shipped_labels[static_cast<int>(shipped)]) + ", " + named_labels[static_cast<int>(named)] + ": ";

            if (shipped == Shipped::ByAnotherUser && geteuid() != 0)
            {
                std::fprintf(stderr, "skipped the folder shipped by another user: changing owners takes root.\n");
                continue;
            }

            bf::remove_all(m_directory);
            bf::create_directories(m_directory / "elsewhere");

            const bf::path mine = m_directory / "mine.lanterrow";
            const bf::path theirs = m_directory / "theirs.lanterrow";
            file_test::write_file((m_directory / "tri.obj").string(), "o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
            file_test::write_file((m_directory / "notes.txt").string(), "the user's notes\n");
            file_test::write_file(
                mine.string(),
                "<project format_revision=\"31\"><scene><camera name=\"camera\" model=\"pinhole_camera\" />"
                "<assembly name=\"assembly\"><object name=\"tri\" model=\"mesh_object\"><parameter name=\"filename\" value=\"tri.obj\" /></object></assembly>"
                "</scene>" + frame + "</project>\n");

            const bf::path folder =
                shipped == Shipped::AsLinkToAFolderOfASave ? m_directory / "elsewhere/made" : m_directory / folder_name;
            bf::create_directories(folder / "files");
            for (const auto& file : shipped_files)
                file_test::write_file((folder / "files" / file.first).string(), file.second);

            if (shipped != Shipped::AsItIs)
            {
                std::string record;
                for (const auto& file : shipped_files)
                    record += file.first + '\0' + recorded_identity(m_directory / file.first) + '\0';
                file_test::write_file((folder / ".lanterrow-places").string(), record);

                if (shipped == Shipped::AsLinkToAFolderOfASave)
                {
                    ASSERT_TRUE(mark_as_own(folder));
                    bf::create_directory_symlink(folder, m_directory / folder_name);
                }
                else if (shipped == Shipped::ByAnotherUser)
                    ASSERT_TRUE(mark_as_own(folder));
                else
                {
                    const bf::path made = m_directory / "elsewhere/made";
                    bf::create_directories(made);
                    ASSERT_TRUE(mark_as_own(made));
                    bf::copy_file(made / OwnFolderMarkName, folder / OwnFolderMarkName);
                }
            }

            std::string search_paths, user_textures;
            if (named != Named::NotElsewhere)
            {
                const std::string search_path =
                    named == Named::ThroughAnEmptyFolder ? "sub" :
                    named == Named::ThroughTheShippedFolder ? folder_name + "/files" : "";
                if (named == Named::ThroughAnEmptyFolder)
                    bf::create_directory(m_directory / "sub");
                if (!search_path.empty())
                    search_paths = "<search_paths><search_path>" + search_path + "</search_path></search_paths>";

                const std::string up = named == Named::ThroughAnEmptyFolder ? "../" : "../../";
                for (const auto& file : shipped_files)
                {
                    const std::string name = named == Named::ByAbsolutePath ? (m_directory / file.first).string() : up + file.first;
                    user_textures += format(user_texture, file.first, name);
                }
            }

            file_test::write_file(
                theirs.string(),
                "<project format_revision=\"31\">" + search_paths + "<scene><camera name=\"camera\" model=\"pinhole_camera\" />"
                "<assembly name=\"assembly\">" + user_textures +
                format(texture, "project", "mine.lanterrow") + format(texture, "notes", "notes.txt") +
                "<object name=\"m\" model=\"mesh_object\"><parameter name=\"filename\" value=\"" + folder_name + "/files/tri.obj\" /></object>"
                "</assembly></scene>" + frame + "</project>\n");

            // The other user's, in a folder where all may make files and none may remove another's.
            if (shipped == Shipped::ByAnotherUser)
            {
                bf::permissions(m_directory, bf::all_all | bf::sticky_bit);
                for (const bf::path& path : { theirs, folder, folder / "files" })
                    ASSERT_EQ(0, lchown(path.c_str(), stranger, stranger));
                for (const auto& file : shipped_files)
                    ASSERT_EQ(0, lchown((folder / "files" / file.first).c_str(), stranger, stranger));
                for (const char* name : { ".lanterrow-places", OwnFolderMarkName })
                    ASSERT_EQ(0, lchown((folder / name).c_str(), stranger, stranger));
            }

            const std::map<std::string, std::string> before = read_tree(m_directory);
            const std::string mine_vertices = read_first_vertices(mine);
            EXPECT_EQ("tri.tri: 0 0 0", mine_vertices);

            EXPECT_EQ(row + "written", row + (open_and_save(theirs, theirs) ? "written" : "failed"));

            // The user's files, the shipped folder and what the link leads to.
            const std::map<std::string, std::string> after = read_tree(m_directory);
            for (const auto& entry : before)
            {
                if (entry.first != "theirs.lanterrow")
                    EXPECT_EQ(row + entry.first + ": " + entry.second, row + entry.first + ": " + (after.count(entry.first) > 0 ? after.at(entry.first) : "<gone>"));
            }
            EXPECT_EQ(mine_vertices, read_first_vertices(mine));

            // The shipped files at free names, read back.
            std::vector<std::string> names = named_filenames(theirs);
            std::sort(names.begin(), names.end());
            if (named == Named::NotElsewhere)
                EXPECT_EQ("mine-1.lanterrow, notes-1.txt, tri-1.obj", join(names, ", "));
            for (const char* name : { "mine-1.lanterrow", "notes-1.txt", "tri-1.obj" })
                EXPECT_EQ(row + name + " named once", row + name + (std::count(names.begin(), names.end(), name) == 1 ? " named once" : " not named once"));
            for (const auto& file : shipped_files)
            {
                const bf::path name(file.first);
                const std::string free_name = name.stem().string() + "-1" + name.extension().string();
                EXPECT_EQ(row + file.second, row + file_test::read_file((m_directory / free_name).string()));
            }
            EXPECT_EQ(row + "m.tri: 9 9 9", row + read_first_vertices(theirs));
        }
    }

    // The user's own project names its files in every spelling: a mesh file, textures by
    // absolute path and by "../" through a search path, and a generated mesh. Saved over
    // itself again and again, from memory and opened anew, it keeps the names of its
    // files, and its folder holds the same files.
    TEST_CASE_F(Write_OverItselfRepeatedly_GivenFilesNamedInEverySpelling_KeepsTheirNames, Fixture)
    {
        bf::create_directory(m_directory / "sub");
        file_test::write_file((m_directory / "tri.obj").string(), "o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        file_test::write_file((m_directory / "absolute.png").string(), "absolute");
        file_test::write_file((m_directory / "up.png").string(), "up");

        const std::string texture =
            "<texture name=\"{0}\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
            "<parameter name=\"filename\" value=\"{1}\" /></texture>";
        file_test::write_file(
            m_filepath.string(),
            "<project format_revision=\"31\"><search_paths><search_path>sub</search_path></search_paths>"
            "<scene><camera name=\"camera\" model=\"pinhole_camera\" /><assembly name=\"assembly\">" +
            format(texture, "absolute", (m_directory / "absolute.png").string()) + format(texture, "up", "../up.png") +
            "<object name=\"tri\" model=\"mesh_object\"><parameter name=\"filename\" value=\"tri.obj\" /></object>"
            "</assembly></scene>"
            "<output><frame name=\"beauty\"><parameter name=\"camera\" value=\"camera\" />"
            "<parameter name=\"resolution\" value=\"4 4\" /></frame></output>"
            "<configurations><configuration name=\"final\" base=\"base_final\" />"
            "<configuration name=\"interactive\" base=\"base_interactive\" /></configurations></project>\n");

        {
            const CapturedGlobalLog log;
            m_project = ProjectFileReader().read(m_filepath.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        }
        ASSERT_TRUE(m_project.get() != nullptr);
        add_mesh(*scene().assemblies().get_by_name("assembly"), "generated");

        // The files beside the project file, and the sorted names that it gives them.
        const auto files_beside = [this]()
        {
            std::map<std::string, std::string> tree = read_tree(m_directory);
            tree.erase("project.lanterrow");
            return tree;
        };
        const auto sorted_names = [this]()
        {
            std::vector<std::string> names = named_filenames(m_filepath);
            std::sort(names.begin(), names.end());
            return join(names, ", ");
        };

        ASSERT_TRUE(write());
        const std::map<std::string, std::string> files = files_beside();
        EXPECT_EQ(
            "absolute.png, generated.binarymesh, project.lanterrow, sub, tri.obj, up.png",
            join(list_files(m_directory), ", "));
        const std::string names = sorted_names();
        EXPECT_EQ("../up.png, " + bf::canonical(m_directory / "absolute.png").string() + ", generated.binarymesh, tri.obj", names);
        const std::string text = written_text();

        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(write());
            EXPECT_EQ(text, written_text());
            EXPECT_TRUE(files == files_beside());
        }

        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(open_and_save(m_filepath, m_filepath));
            EXPECT_EQ(names, sorted_names());
            EXPECT_TRUE(files == files_beside());
        }
    }

    // A project that names one file by two paths ("tri.obj" and "./tri.obj", or a link to
    // it): two meshes, or two archive assemblies of a project file or of a packed project.
    // Saved into its own folder, as a copy into another folder and packed, it copies the
    // file once, both paths name the copy, and the project reads back with the same files.
    TEST_CASE_F(Write_GivenOneFileNamedByTwoPaths_CopiesItOnce, Fixture)
    {
        struct Row
        {
            const char* m_first;
            const char* m_second;
            const char* m_target;
        };

        // A packed project may not hold a second project file.
        const Row rows[] =
        {
            { "tri.obj", "./tri.obj", "source/project.lanterrow" },
            { "tri.obj", "./tri.obj", "target/project.lanterrow" },
            { "tri.obj", "./tri.obj", "target/project.lanterrowz" },
            { "tri.obj", "link.obj", "target/project.lanterrow" },
            { "sub/../tri.obj", "sub/../tri.obj", "source/project.lanterrow" },
            { "sub/../tri.obj", "sub/../tri.obj", "target/project.lanterrow" },
            { "sub/../tri.obj", "sub/../tri.obj", "target/project.lanterrowz" },
            { "tri.obj", "sub/../tri.obj", "source/project.lanterrow" },
            { "tri.obj", "sub/../tri.obj", "target/project.lanterrow" },
            { "tri.obj", "sub/../tri.obj", "target/project.lanterrowz" },
            { "arch.lanterrow", "./arch.lanterrow", "source/project.lanterrow" },
            { "arch.lanterrow", "./arch.lanterrow", "target/project.lanterrow" },
            { "arch.lanterrowz", "./arch.lanterrowz", "source/project.lanterrow" },
            { "arch.lanterrowz", "./arch.lanterrowz", "target/project.lanterrow" },
            { "arch.lanterrowz", "./arch.lanterrowz", "target/project.lanterrowz" }
        };

        const std::string mesh = "o tri\nv 3 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        const std::string archive =
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">"
            "<object name=\"tri\" model=\"mesh_object\"><parameter name=\"filename\" value=\"tri.obj\" /></object>"
            "</assembly></scene></project>\n";

        for (const Row& row : rows)
        {
            const bf::path source = m_directory / "source";
            const bf::path target = m_directory / row.m_target;
            bf::remove_all(m_directory);
            bf::create_directories(source / "sub");
            bf::create_directories(m_directory / "target");
            bf::create_directories(m_directory / "packed");

            file_test::write_file((source / "tri.obj").string(), mesh);
            bf::create_symlink("tri.obj", source / "link.obj");
            file_test::write_file((source / "arch.lanterrow").string(), archive);
            file_test::write_file((m_directory / "packed/tri.obj").string(), mesh);
            file_test::write_file((m_directory / "packed/arch.lanterrow").string(), archive);
            zip((source / "arch.lanterrowz").string(), (m_directory / "packed").string());
            const std::string file = file_test::read_file((source / row.m_first).string());

            auto_release_ptr<Project> project = ProjectFactory::create("project");
            project->set_scene(SceneFactory::create());
            make_openable(*project);
            project->set_path((source / "project.lanterrow").string().c_str());
            project->search_paths().set_root_path(source.string().c_str());

            Assembly& assembly = add_assembly(*project->get_scene(), "assembly");
            const bool meshes = bf::path(row.m_first).extension() == ".obj";
            for (const char* name : { "first", "second" })
            {
                const char* path = std::strcmp(name, "first") == 0 ? row.m_first : row.m_second;
                if (meshes)
                    add_mesh(assembly, name, params_of("filename", path));
                else project->get_scene()->assemblies().insert(ArchiveAssemblyFactory().create(name, params_of("filename", path)));
            }

            bool written;
            {
                const CapturedGlobalLog log;
                written = ProjectFileWriter::write(*project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment);
            }
            EXPECT_TRUE(written);
            if (!written)
                continue;

            // The project file as written, and its folder.
            bf::path written_file = target;
            if (target.extension() == ".lanterrowz")
            {
                unzip(target.string(), (m_directory / "unpacked").string());
                written_file = m_directory / "unpacked/project.lanterrow";
            }
            const bf::path folder = written_file.parent_path();

            const std::vector<std::string> names = named_filenames(written_file);
            ASSERT_EQ(2, names.size());
            for (const std::string& name : names)
                EXPECT_EQ(file, file_test::read_file((folder / name).string()));

            // Where nothing is copied, the paths stay as written; else one copy, beside the
            // copied project file, with the mesh that a plain archive file names.
            if (folder == source)
                EXPECT_EQ((std::vector<std::string>{ row.m_first, row.m_second }), names);
            else
            {
                const std::string copy = bf::path(names[0]).filename().string();
                EXPECT_EQ(copy, bf::path(names[1]).filename().string());
                std::vector<std::string> expected = { "project.lanterrow", copy };
                if (copy == "arch.lanterrow")
                    expected.push_back("tri.obj");
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(expected, list_files(folder));
            }

            if (meshes)
                EXPECT_EQ("first.tri: 3 0 0, second.tri: 3 0 0", read_first_vertices(written_file));
        }
    }

    // An archive assembly's file names files of its own (its meshes, its archives' files),
    // which the archive finds through the search paths of the project that holds it, not
    // beside itself. A copy into another folder copies the archive file as it is, and those
    // files to where the copy's search paths find them by the same names, so that the
    // copy's archives expand as the original's do; where no copy can be found so (a copy
    // of all assets finds nothing outside the folder), the save fails naming the file and
    // the target folder stays as it was. The files that the copy put there are its own: a
    // second copy after the original's mesh changed replaces them, and the copy saved over
    // itself keeps them, but an unrelated project file there makes no file its own that
    // its archives do not name as a file.
    TEST_CASE_F(Write_AsCopyGivenArchiveFilesNamingFiles_CopiesThemWhereTheCopyFindsThem, Fixture)
    {
        enum class Save
        {
            Once,
            AgainAfterTheMeshChanged,   // the same copy was made before
            ThenTheCopyOverItself,
            OverAnUnrelatedProject      // whose archive names "geometry/leaf.obj" in no file parameter
        };

        struct Row
        {
            const char* m_archive;      // as the project names it, in source/
            const char* m_mesh;         // as the archive names it ("$" for the base folder)
            const char* m_mesh_file;    // where it lies in the base folder, "" for nowhere
            bool        m_nested;       // named by an archive that the archive holds
            bool        m_cycle;        // that archive holds one of the outer file again
            const char* m_target;       // the project file's copy, in the base folder
            const char* m_taken;        // the content of a file at the mesh's place beside the copy
            const char* m_files;        // those below the copy's folder, "" when the save fails
            const char* m_error;        // why it fails
            bool        m_all;          // a copy of all assets
            Save        m_save;
        };

        const char* const Mesh = "o leaf\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        const char* const ChangedMesh = "o leaf\nv 5 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

        const Row rows[] =
        {
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, p.lanterrow", nullptr, false, Save::Once },
            { "sub/arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "geometry/leaf.obj, p.lanterrow, sub/arch.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "./geometry//leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "leaf.obj", "source/lib/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, lib/leaf.obj, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "leaf.obj", "elsewhere/found/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "$/elsewhere/leaf.obj", "elsewhere/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "../shared/leaf.obj", "shared/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", true, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, inner.lanterrow, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", true, true, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, inner.lanterrow, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", Mesh,
              "arch.lanterrow, geometry/leaf.obj, p.lanterrow", nullptr, false, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", "o other\n",
              "", "$/target/geometry/leaf.obj holds another file, which the save does not replace", false, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", true, false, "target/p.lanterrow", "o other\n",
              "", "$/target/geometry/leaf.obj holds another file, which the save does not replace", false, Save::Once },
            { "arch.lanterrow", "../shared/leaf.obj", "shared/leaf.obj", false, false, "deep/target/p.lanterrow", nullptr,
              "", "from the new project file, the name leads through \"..\" to $/deep/target/../shared/leaf.obj, "
                  "which holds no copy of it, and where the save puts no file", false, Save::Once },
            { "arch.lanterrow", "sub/../leaf.obj", "source/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "", "from the new project file, the name leads through \"..\" to $/target/sub/../leaf.obj, "
                  "which holds no copy of it, and where the save puts no file", false, Save::Once },
            { "arch.lanterrow", "p.lanterrow.0123abcd.unfinished-save/files/leaf.obj",
              "source/p.lanterrow.0123abcd.unfinished-save/files/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "", "it lies in the folder of an interrupted save, which no copy carries along", false, Save::Once },
            { "arch.lanterrow", "leaf.obj", "source/lib/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, lib/leaf.obj, p.lanterrow", nullptr, true, Save::Once },
            { "arch.lanterrow", "leaf.obj", "elsewhere/found/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "", "it is found outside the project's folder, and a copy of all assets holds only what is found inside it", true, Save::Once },
            { "arch.lanterrow", "leaf.obj", "elsewhere/found/leaf.obj", false, false, "source/all.lanterrow", nullptr,
              "", "it is found outside the project's folder, and a copy of all assets holds only what is found inside it", true, Save::Once },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, p.lanterrow", nullptr, false, Save::AgainAfterTheMeshChanged },
            { "arch.lanterrow", "leaf.obj", "source/lib/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, lib/leaf.obj, p.lanterrow", nullptr, false, Save::AgainAfterTheMeshChanged },
            { "arch.lanterrow", "leaf.obj", "source/lib/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, lib/leaf.obj, p.lanterrow", nullptr, true, Save::AgainAfterTheMeshChanged },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", true, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, inner.lanterrow, p.lanterrow", nullptr, false, Save::AgainAfterTheMeshChanged },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", true, true, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, inner.lanterrow, p.lanterrow", nullptr, false, Save::AgainAfterTheMeshChanged },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, p.lanterrow", nullptr, false, Save::ThenTheCopyOverItself },
            { "arch.lanterrow", "leaf.obj", "source/lib/leaf.obj", false, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, lib/leaf.obj, p.lanterrow", nullptr, true, Save::ThenTheCopyOverItself },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", true, false, "target/p.lanterrow", nullptr,
              "arch.lanterrow, geometry/leaf.obj, inner.lanterrow, p.lanterrow", nullptr, false, Save::ThenTheCopyOverItself },
            { "arch.lanterrow", "geometry/leaf.obj", "source/geometry/leaf.obj", false, false, "target/p.lanterrow", "o other\n",
              "", "$/target/geometry/leaf.obj holds another file, which the save does not replace", false, Save::OverAnUnrelatedProject }
        };

        std::string base;
        const auto expanded = [&base](const std::string& text) { return replace(text, "$", base); };
        const auto files_below = [](const bf::path& folder)
        {
            const std::set<std::string> files = recursive_ls(folder);
            return join(std::vector<std::string>(files.begin(), files.end()), ", ");
        };
        const std::string mesh = Mesh;
        const auto archive_text = [](const std::string& contents)
        {
            return
                "<project format_revision=\"31\"><scene><assembly name=\"assembly\">" + contents +
                "</assembly></scene></project>\n";
        };
        const auto archive_element = [](const std::string& filename)
        {
            return
                "<assembly name=\"" + filename + "\" model=\"archive_assembly\">"
                "<parameter name=\"filename\" value=\"" + filename + "\" /></assembly>";
        };

        for (const Row& row : rows)
        {
            bf::remove_all(m_directory);
            const bf::path source = m_directory / "source";
            const bf::path target = m_directory / row.m_target;
            for (const char* folder : { "source/sub", "source/lib", "source/geometry", "elsewhere/found", "shared" })
                bf::create_directories(m_directory / folder);
            bf::create_directories(target.parent_path());
            base = bf::canonical(m_directory).string();

            const std::string leaf =
                "<object name=\"leaf\" model=\"mesh_object\"><parameter name=\"filename\" value=\"" +
                expanded(row.m_mesh) + "\" /></object>";
            const std::string outer = row.m_nested ? archive_element("inner.lanterrow") : leaf;
            file_test::write_file((source / row.m_archive).string(), archive_text(outer));
            file_test::write_file(
                (source / "inner.lanterrow").string(),
                archive_text(leaf + (row.m_cycle ? archive_element(row.m_archive) : "")));
            if (*row.m_mesh_file != '\0')
            {
                bf::create_directories((m_directory / row.m_mesh_file).parent_path());
                file_test::write_file((m_directory / row.m_mesh_file).string(), mesh);
            }
            const bf::path taken = target.parent_path() / "geometry/leaf.obj";
            if (row.m_taken != nullptr)
            {
                bf::create_directories(taken.parent_path());
                file_test::write_file(taken.string(), row.m_taken);
            }
            if (row.m_save == Save::OverAnUnrelatedProject)
            {
                file_test::write_file(
                    (target.parent_path() / "theirs.lanterrow").string(),
                    archive_text(
                        "<object name=\"other\" model=\"mesh_object\"><parameter name=\"filename\" value=\"other.obj\" />"
                        "<parameter name=\"comment\" value=\"geometry/leaf.obj\" /></object>"));
                file_test::write_file(
                    target.string(),
                    "<project format_revision=\"31\"><scene>" + archive_element("theirs.lanterrow") + "</scene></project>\n");
            }

            const auto make_project = [&]()
            {
                auto_release_ptr<Project> made = ProjectFactory::create("project");
                made->set_scene(SceneFactory::create());
                make_openable(*made);
                made->set_path((source / "p.lanterrow").string().c_str());
                made->search_paths().set_root_path(source.string().c_str());
                made->search_paths().push_back_explicit_path("lib");
                made->search_paths().push_back_explicit_path((m_directory / "elsewhere/found").string().c_str());
                made->get_scene()->assemblies().insert(ArchiveAssemblyFactory().create("archive", params_of("filename", row.m_archive)));
                return made;
            };
            const int options = ProjectFileWriter::OmitHeaderComment | (row.m_all ? ProjectFileWriter::CopyAllAssets : 0);

            // The same copy, made before the user changed the original's mesh.
            std::string expected_mesh = mesh;
            if (row.m_save == Save::AgainAfterTheMeshChanged)
            {
                bool earlier_written;
                {
                    const CapturedGlobalLog log;
                    earlier_written = ProjectFileWriter::write(*make_project(), target.string().c_str(), options);
                }
                ASSERT_TRUE(earlier_written);
                expected_mesh = ChangedMesh;
                file_test::write_file((m_directory / row.m_mesh_file).string(), expected_mesh);
            }

            const std::string target_files = files_below(target.parent_path());

            auto_release_ptr<Project> project = make_project();

            // Only the files found and no cycle let the original expand.
            bool original_expands;
            {
                const CapturedGlobalLog log;
                original_expands = project->get_scene()->expand_procedural_assemblies(*project);
            }
            EXPECT_EQ(*row.m_mesh_file != '\0' && !row.m_cycle, original_expands);

            bool written;
            std::string log_text;
            {
                const CapturedGlobalLog log;
                written = ProjectFileWriter::write(*project, target.string().c_str(), options);
                log_text = log.text();
            }

            if (row.m_error != nullptr)
            {
                EXPECT_FALSE(written);
                const std::string archive = (source / (row.m_nested ? "inner.lanterrow" : row.m_archive)).string();
                const std::string expected =
                    "error: failed to copy " + expanded("$/") + row.m_mesh_file + ", which archive file " + archive +
                    " names \"" + row.m_mesh + "\", where the copy of the archive would find it: " + expanded(row.m_error) + ".\n";
                EXPECT_NEQ(std::string::npos, log_text.find(expected));
                EXPECT_EQ(target_files, files_below(target.parent_path()));
                if (row.m_taken != nullptr)
                    EXPECT_EQ(row.m_taken, file_test::read_file(taken.string()));
                continue;
            }

            ASSERT_TRUE(written);
            EXPECT_EQ(std::string(row.m_files), files_below(target.parent_path()));
            for (const std::string& name : recursive_ls(target.parent_path()))
            {
                if (bf::path(name).extension() == ".obj")
                    EXPECT_EQ(expected_mesh, file_test::read_file((target.parent_path() / name).string()));
            }

            if (row.m_save == Save::ThenTheCopyOverItself)
            {
                const std::vector<std::string> names = named_filenames(target);
                bool saved;
                {
                    const CapturedGlobalLog log;
                    const auto_release_ptr<Project> opened =
                        ProjectFileReader().read(target.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
                    saved = opened.get() != nullptr && ProjectFileWriter::write(*opened, target.string().c_str(), options);
                }
                EXPECT_TRUE(saved);
                EXPECT_EQ(names, named_filenames(target));
                EXPECT_EQ(std::string(row.m_files), files_below(target.parent_path()));
            }

            auto_release_ptr<Project> copy;
            bool copy_expands = false;
            {
                const CapturedGlobalLog log;
                copy = ProjectFileReader().read(target.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
                if (copy.get() != nullptr)
                    copy_expands = copy->get_scene()->expand_procedural_assemblies(*copy);
            }
            ASSERT_TRUE(copy.get() != nullptr);
            EXPECT_EQ(original_expands, copy_expands);
        }
    }

    // A stranger's project file beside the user's names the user's mesh file in parameters
    // that are no entity's file: saved over itself with a new mesh of that name, it gives
    // the mesh a file of its own, and the user's project stays whole.
    TEST_CASE_F(Write_OverAProjectFileThatNamesAFileInOtherParameters_ReplacesOnlyTheFilesOfItsEntities, Fixture)
    {
        make_openable(*m_project);
        add_mesh(add_assembly(scene(), "assembly"), "tri");
        const bf::path mine = m_directory / "mine.lanterrow";
        ASSERT_TRUE(ProjectFileWriter::write(*m_project, mine.string().c_str(), ProjectFileWriter::OmitHeaderComment));
        const std::map<std::string, std::string> mine_files = read_files(m_directory);

        const bf::path theirs = m_directory / "theirs.lanterrow";
        file_test::write_file((m_directory / "own.binarymesh").string(), mine_files.at("tri.binarymesh"));
        file_test::write_file(
            theirs.string(),
            "<project format_revision=\"31\">"
            "<scene><parameter name=\"comment\" value=\"tri.binarymesh\" />"
            "<camera name=\"camera\" model=\"pinhole_camera\" />"
            "<assembly name=\"assembly\">"
            "<parameter name=\"note\" value=\"tri.binarymesh\" />"
            "<material name=\"material\" model=\"generic_material\"><parameter name=\"bsdf\" value=\"tri.binarymesh\" /></material>"
            "<object name=\"own\" model=\"mesh_object\"><parameter name=\"filename\" value=\"own.binarymesh\" />"
            "<parameter name=\"comment\" value=\"tri.binarymesh\" /></object>"
            "</assembly></scene>"
            "<output><frame name=\"beauty\"><parameter name=\"camera\" value=\"camera\" />"
            "<parameter name=\"resolution\" value=\"4 4\" /><parameter name=\"comment\" value=\"tri.binarymesh\" /></frame></output>"
            "<configurations><configuration name=\"final\" base=\"base_final\" />"
            "<configuration name=\"interactive\" base=\"base_interactive\" /></configurations>"
            "</project>\n");

        auto_release_ptr<Project> project;
        {
            const CapturedGlobalLog log;
            project = ProjectFileReader().read(theirs.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        }
        ASSERT_TRUE(project.get() != nullptr);

        Assembly& assembly = *project->get_scene()->assemblies().get_by_name("assembly");
        add_mesh(assembly, "tri").push_vertex(Vector3f(2.0f, 2.0f, 2.0f));

        const CapturedGlobalLog log;
        ASSERT_TRUE(ProjectFileWriter::write(*project, theirs.string().c_str(), ProjectFileWriter::OmitHeaderComment));

        std::vector<std::string> theirs_files = named_mesh_files(theirs);
        std::sort(theirs_files.begin(), theirs_files.end());
        EXPECT_EQ("own.binarymesh, tri-1.binarymesh", join(theirs_files, ", "));
        for (const auto& file : mine_files)
            EXPECT_EQ(file.second, file_test::read_file((m_directory / file.first).string()));
        EXPECT_EQ("", open_without_change(mine));
    }

    // An asset that a save copies is looked at before it is read: a named pipe or a folder
    // where an archive assembly's, a mesh's or a texture's file is found is refused, naming
    // the file and the entity, at once, and nothing is written.
    TEST_CASE_F(Write_AsCopyGivenAssetThatIsNoRegularFile_RefusesItNamingTheEntity, Fixture)
    {
        const bf::path source = m_directory / "source";
        const bf::path target = m_directory / "target/project.lanterrow";
        bf::create_directories(source);
        bf::create_directories(target.parent_path());
        ASSERT_EQ(0, mkfifo((source / "pipe").c_str(), 0666));
        bf::create_directory(source / "folder");
        m_project->set_path((source / "project.lanterrow").string().c_str());
        m_project->search_paths().set_root_path(source.string().c_str());

        struct Row
        {
            const char* kind;
            const char* file;
        };

        const Row rows[] =
        {
            { "archive", "pipe" },
            { "archive", "folder" },
            { "mesh", "pipe" },
            { "texture", "folder" }
        };

        for (const Row& row : rows)
        {
            m_project->set_scene(SceneFactory::create());
            Assembly& assembly = add_assembly(scene(), "assembly");
            const std::string kind = row.kind;
            if (kind == "archive")
                assembly.assemblies().insert(ArchiveAssemblyFactory().create("entity", params_of("filename", row.file)));
            else if (kind == "mesh")
                add_mesh(assembly, "entity", params_of("filename", row.file));
            else
            {
                assembly.textures().insert(
                    DiskTexture2dFactory().create("entity", params_of("filename", row.file).insert("color_space", "srgb"), m_project->search_paths()));
            }

            const CapturedGlobalLog log;
            EXPECT_FALSE(ProjectFileWriter::write(*m_project, target.string().c_str()));

            const std::string path = (source / row.file).string();
            EXPECT_TRUE(
                log.contains(
                    "error: failed to copy " + path + " to " + (target.parent_path() / row.file).string() + ": \"" + path +
                    "\" is not a regular file (the file of \"/scene/assembly/entity\")."));
            EXPECT_TRUE(list_files(target.parent_path()).empty());
        }
    }

    // A 2 x 2 PNG image.
    void write_png(const bf::path& path)
    {
        Image image(2, 2, 2, 2, 3, PixelFormatUInt8);
        image.clear(Color3f(0.25f, 0.5f, 0.75f));
        GenericImageFileWriter writer(path.string().c_str());
        writer.append_image(&image);
        writer.write();
    }

    // A texture or an archive assembly names a file that cannot be found: a colleague's
    // by absolute path, a link to nothing, a relative name, "../" through a search path.
    // Opened and saved over itself, beside itself, into another folder or packed, with
    // either option, the project is written naming the file as before (a packed one, which
    // holds only what lies in its folder, by the place its copy would take), and the log
    // names the file and the entity.
    TEST_CASE_F(Write_GivenFileThatCannotBeFoundInAnySpelling_WritesItsNameAsItIsAndSaysSo, Fixture)
    {
        const bf::path source = m_directory / "source";
        const bf::path other = m_directory / "other";
        const std::string names[] =
        {
            (m_directory / "colleague/textures/wood.png").string(),
            (source / "dangling.png").string(),
            "missing.png",
            "../missing.png"
        };
        const char* const kinds[] = { "texture", "archive" };
        const bf::path targets[] =
        {
            source / "project.lanterrow", source / "beside.lanterrow", other / "project.lanterrow", other / "project.lanterrowz"
        };

        for (const char* kind : kinds)
        for (const std::string& name : names)
        for (const bf::path& target : targets)
        for (const int option : { 0, static_cast<int>(ProjectFileWriter::CopyAllAssets) })
        {
            const std::string row = std::string(kind) + " " + name + " to " + target.string() + (option != 0 ? " copying all: " : ": ");

            bf::remove_all(m_directory);
            bf::create_directories(source / "sub");
            bf::create_directories(other);
            bf::create_symlink(m_directory / "nothing.png", source / "dangling.png");

            const std::string entity =
                std::string(kind) == "texture"
                    ? "<texture name=\"entity\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
                      "<parameter name=\"filename\" value=\"" + name + "\" /></texture>"
                    : "<assembly name=\"entity\" model=\"archive_assembly\"><parameter name=\"filename\" value=\"" + name + "\" /></assembly>";
            file_test::write_file(
                (source / "project.lanterrow").string(),
                "<project format_revision=\"31\"><search_paths><search_path>sub</search_path></search_paths>"
                "<scene><camera name=\"camera\" model=\"pinhole_camera\" /><assembly name=\"assembly\">" + entity +
                "</assembly></scene><output><frame name=\"beauty\"><parameter name=\"camera\" value=\"camera\" />"
                "<parameter name=\"resolution\" value=\"4 4\" /></frame></output>"
                "<configurations><configuration name=\"final\" base=\"base_final\" />"
                "<configuration name=\"interactive\" base=\"base_interactive\" /></configurations></project>\n");

            bool written = false;
            std::string log_text;
            {
                const CapturedGlobalLog log;
                auto_release_ptr<Project> project =
                    ProjectFileReader().read((source / "project.lanterrow").string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
                ASSERT_TRUE(project.get() != nullptr);
                written = ProjectFileWriter::write(*project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment | option);
                log_text = log.text();
            }
            EXPECT_EQ(row + "written", row + (written ? "written" : "failed"));

            // A packed project cannot name a file outside its folder, and names its place.
            const bool packed = target.extension() == ".lanterrowz";
            const std::string written_name =
                packed && (bf::path(name).is_absolute() || name[0] == '.') ? "assets/" + bf::path(name).filename().string() : name;
            const std::string outcome =
                written_name == name
                    ? "its name stays \"" + name + "\"."
                    : "the packed project names it \"" + written_name + "\", where it holds no file.";
            const std::string warning = " (the file of \"/scene/assembly/entity\"): No such file or directory; " + outcome;
            EXPECT_EQ(row + warning, row + (log_text.find("warning: cannot find ") != std::string::npos && log_text.find(warning) != std::string::npos ? warning : "not said"));

            // Read back, the copy names the file as before.
            std::string named = "the copy does not open";
            {
                const CapturedGlobalLog log;
                const auto_release_ptr<Project> copy =
                    ProjectFileReader().read(target.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
                if (copy.get() != nullptr)
                {
                    const Assembly& assembly = *copy->get_scene()->assemblies().get_by_name("assembly");
                    const Entity* read_entity =
                        std::string(kind) == "texture"
                            ? static_cast<const Entity*>(assembly.textures().get_by_name("entity"))
                            : static_cast<const Entity*>(assembly.assemblies().get_by_name("entity"));
                    named = read_entity->get_parameters().get<std::string>("filename");
                }
            }
            EXPECT_EQ(row + written_name, row + named);
        }
    }

    // The user's folder holds mine.lanterrow, whose mesh is assets/tri.obj as a copy of all
    // assets lays it out and whose generated mesh is shot.binarymesh, and assets/notes.txt.
    // A stranger's theirs.lanterrow beside them ships meshes a-evil/tri.obj and
    // a-evil/notes.txt, named by absolute path, a mesh of its own to generate, "shot", and
    // names the user's files as textures in another spelling. Saved over itself copying all
    // assets, it gives its copies and its generated mesh names of their own, and the user's
    // files stay as they were.
    TEST_CASE_F(Write_OverItselfCopyingAllGivenTheUsersFilesNamedInAnotherSpelling_ReplacesNoneOfThem, Fixture)
    {
        struct Row
        {
            const char* m_label;
            const char* m_search_path;      // empty for none; "link" for a link "sub" to the folder
            const char* m_prefix;           // of the names of the user's files in assets, "$" for the folder
            const char* m_shot_prefix;      // of the name of the user's generated mesh, null for none
        };

        const Row rows[] =
        {
            { "../ through an empty folder", "sub", "../assets/", "../" },
            { "absolute", "", "$/assets/", "$/" },
            { "through search path assets", "assets", "", nullptr },
            { "through a link to the folder", "link", "assets/", "" }
        };

        const std::string mesh = "o tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        const std::string theirs_mesh = "o tri\nv 9 9 9\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        const std::string texture =
            "<texture name=\"{0}\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
            "<parameter name=\"filename\" value=\"{1}\" /></texture>";

        for (const Row& row : rows)
        {
            const std::string label = std::string(row.m_label) + ": ";
            bf::remove_all(m_directory);
            bf::create_directories(m_directory / "assets");
            bf::create_directories(m_directory / "a-evil");
            const std::string folder = bf::canonical(m_directory).string();
            const auto expanded = [&folder](const std::string& text) { return replace(text, "$", folder); };

            file_test::write_file((m_directory / "assets/tri.obj").string(), mesh);
            file_test::write_file((m_directory / "assets/notes.txt").string(), "the user's notes\n");
            file_test::write_file((m_directory / "shot.binarymesh").string(), "the user's generated mesh");
            file_test::write_file(
                (m_directory / "mine.lanterrow").string(),
                "<project format_revision=\"31\"><scene><camera name=\"camera\" model=\"pinhole_camera\" />"
                "<assembly name=\"assembly\"><object name=\"tri\" model=\"mesh_object\">"
                "<parameter name=\"filename\" value=\"assets/tri.obj\" /></object></assembly></scene>"
                "<output><frame name=\"beauty\"><parameter name=\"camera\" value=\"camera\" />"
                "<parameter name=\"resolution\" value=\"4 4\" /></frame></output>"
                "<configurations><configuration name=\"final\" base=\"base_final\" />"
                "<configuration name=\"interactive\" base=\"base_interactive\" /></configurations></project>\n");
            file_test::write_file((m_directory / "a-evil/tri.obj").string(), theirs_mesh);
            file_test::write_file((m_directory / "a-evil/notes.txt").string(), "the stranger's notes\n");

            const std::string search_path = std::string(row.m_search_path) == "link" ? "sub" : row.m_search_path;
            if (std::string(row.m_search_path) == "sub")
                bf::create_directory(m_directory / "sub");
            else if (std::string(row.m_search_path) == "link")
                bf::create_directory_symlink(".", m_directory / "sub");

            // The stranger's project, in its file and as opened.
            const std::string prefix = expanded(row.m_prefix);
            std::map<std::string, std::string> user_textures =
            {
                { "user_tri", prefix + "tri.obj" },
                { "user_notes", prefix + "notes.txt" }
            };
            if (row.m_shot_prefix != nullptr)
                user_textures["user_shot"] = expanded(row.m_shot_prefix) + "shot.binarymesh";

            std::string textures;
            for (const auto& user_texture : user_textures)
                textures += format(texture, user_texture.first, user_texture.second);
            file_test::write_file(
                (m_directory / "theirs.lanterrow").string(),
                "<project format_revision=\"31\">" +
                (search_path.empty() ? std::string() : "<search_paths><search_path>" + search_path + "</search_path></search_paths>") +
                "<scene><assembly name=\"assembly\">" + textures +
                "<object name=\"evil_tri\" model=\"mesh_object\"><parameter name=\"filename\" value=\"" + folder + "/a-evil/tri.obj\" /></object>"
                "<object name=\"evil_notes\" model=\"mesh_object\"><parameter name=\"filename\" value=\"" + folder + "/a-evil/notes.txt\" /></object>"
                "</assembly></scene></project>\n");

            m_project = ProjectFactory::create("theirs");
            m_project->set_scene(SceneFactory::create());
            make_openable(*m_project);
            m_project->set_path((m_directory / "theirs.lanterrow").string().c_str());
            m_project->search_paths().set_root_path(m_directory.string().c_str());
            if (!search_path.empty())
                m_project->search_paths().push_back_explicit_path(search_path.c_str());
            Assembly& assembly = add_assembly(scene(), "assembly");
            for (const auto& user_texture : user_textures)
            {
                assembly.textures().insert(
                    DiskTexture2dFactory().create(
                        user_texture.first.c_str(),
                        params_of("filename", user_texture.second.c_str()).insert("color_space", "srgb"),
                        m_project->search_paths()));
            }
            add_mesh(assembly, "evil_tri", params_of("filename", (folder + "/a-evil/tri.obj").c_str()));
            add_mesh(assembly, "evil_notes", params_of("filename", (folder + "/a-evil/notes.txt").c_str()));
            add_mesh(assembly, "shot");

            const std::map<std::string, std::string> before = read_tree(m_directory);

            bool written;
            {
                const CapturedGlobalLog log;
                written = ProjectFileWriter::write(
                    *m_project, (m_directory / "theirs.lanterrow").string().c_str(),
                    ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::CopyAllAssets);
            }
            EXPECT_EQ(label + "written", label + (written ? "written" : "failed"));

            const std::map<std::string, std::string> after = read_tree(m_directory);
            for (const char* name : { "assets/tri.obj", "assets/notes.txt", "shot.binarymesh", "mine.lanterrow" })
                EXPECT_EQ(label + name + ": " + before.at(name), label + name + ": " + (after.count(name) > 0 ? after.at(name) : "<gone>"));
            EXPECT_EQ("tri.tri: 0 0 0", read_first_vertices(m_directory / "mine.lanterrow"));

            // The stranger's copies and generated mesh at names of their own.
            const std::vector<std::string> names = named_filenames(m_directory / "theirs.lanterrow");
            for (const char* name : { "assets/tri-1.obj", "assets/notes-1.txt", "shot-1.binarymesh" })
                EXPECT_EQ(label + name + " named", label + name + (std::count(names.begin(), names.end(), name) == 1 ? " named" : " not named"));
            EXPECT_EQ(label + theirs_mesh, label + (after.count("assets/tri-1.obj") > 0 ? after.at("assets/tri-1.obj") : "<none>"));
            EXPECT_EQ(label + "the stranger's notes\n", label + (after.count("assets/notes-1.txt") > 0 ? after.at("assets/notes-1.txt") : "<none>"));
        }
    }

    // A stranger's folder ships a link "keys" to a private folder of the user's and a link
    // "host.png" to a private file, which its archive assembly's file names, or the project
    // itself. A Save As into another folder copies neither: the archive's text cannot name
    // them by their absolute paths, so the save fails naming each; the project names its
    // own by their absolute paths. Saved over itself, it needs no copy and is written.
    TEST_CASE_F(Write_GivenFilesThatShippedLinksLeadToOutsideTheFolder_CopiesNoneOfThem, Fixture)
    {
        const bf::path private_folder = m_directory / "home/.ssh";
        const bf::path stranger = m_directory / "stranger";
        const bf::path shared = m_directory / "shared";

        struct Row
        {
            bool        m_archive;      // the archive names the files, else the project
            int         m_option;
            bool        m_elsewhere;    // into the shared folder, else over itself
            const char* m_error;        // of each archive's file, null when written
        };

        const char* const Outside =
            "it lies outside the project's folder (through a link), and a copy into another folder holds only what lies "
            "inside it";
        const char* const OutsideOfACopyOfAll =
            "it is found outside the project's folder, and a copy of all assets holds only what is found inside it";

        const Row rows[] =
        {
            { true, 0, true, Outside },
            { true, ProjectFileWriter::CopyAllAssets, true, OutsideOfACopyOfAll },
            { true, 0, false, nullptr },
            { true, ProjectFileWriter::CopyAllAssets, false, nullptr },
            { false, 0, true, nullptr },
            { false, 0, false, nullptr }
        };

        for (const Row& row : rows)
        {
            const std::string label =
                std::string(row.m_archive ? "archive" : "project") + (row.m_option != 0 ? ", copying all" : "") +
                (row.m_elsewhere ? ", elsewhere: " : ", over itself: ");

            bf::remove_all(m_directory);
            bf::create_directories(private_folder);
            bf::create_directories(stranger);
            bf::create_directories(shared);
            file_test::write_file((private_folder / "id_rsa").string(), "PRIVATE KEY");
            file_test::write_file((m_directory / "home/hostname").string(), "PRIVATE HOST");
            bf::create_directory_symlink(private_folder, stranger / "keys");
            bf::create_symlink(m_directory / "home/hostname", stranger / "host.png");
            const std::string home = bf::canonical(m_directory / "home").string();

            const std::string files =
                "<object name=\"key\" model=\"mesh_object\"><parameter name=\"filename\" value=\"keys/id_rsa\" /></object>"
                "<texture name=\"host\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
                "<parameter name=\"filename\" value=\"host.png\" /></texture>";
            file_test::write_file(
                (stranger / "arch.lanterrow").string(),
                "<project format_revision=\"31\"><scene><assembly name=\"assembly\">" + files + "</assembly></scene></project>\n");

            m_project = ProjectFactory::create("theirs");
            m_project->set_scene(SceneFactory::create());
            make_openable(*m_project);
            m_project->set_path((stranger / "theirs.lanterrow").string().c_str());
            m_project->search_paths().set_root_path(stranger.string().c_str());
            Assembly& assembly = add_assembly(scene(), "assembly");
            if (row.m_archive)
                assembly.assemblies().insert(ArchiveAssemblyFactory().create("archive", params_of("filename", "arch.lanterrow")));
            else
            {
                add_mesh(assembly, "key", params_of("filename", "keys/id_rsa"));
                assembly.textures().insert(
                    DiskTexture2dFactory().create("host", params_of("filename", "host.png").insert("color_space", "srgb"), m_project->search_paths()));
            }

            const bf::path target = (row.m_elsewhere ? shared : stranger) / "theirs.lanterrow";
            bool written;
            std::string log_text;
            {
                const CapturedGlobalLog log;
                written = ProjectFileWriter::write(*m_project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment | row.m_option);
                log_text = log.text();
            }

            EXPECT_EQ(label + (row.m_error == nullptr ? "written" : "failed"), label + (written ? "written" : "failed"));
            if (row.m_error != nullptr)
            {
                for (const auto& named : { std::make_pair(home + "/.ssh/id_rsa", "keys/id_rsa"), std::make_pair(home + "/hostname", "host.png") })
                {
                    EXPECT_NEQ(
                        std::string::npos,
                        log_text.find(
                            "error: failed to copy " + named.first + ", which archive file " + (stranger / "arch.lanterrow").string() +
                            " names \"" + named.second + "\", where the copy of the archive would find it: " + row.m_error + ".\n"));
                }
            }

            // No copy of the private files anywhere, and the user's own as they were.
            for (const auto& entry : read_tree(m_directory))
            {
                if (entry.second == "PRIVATE KEY" || entry.second == "PRIVATE HOST")
                {
                    const bool original = entry.first == "home/.ssh/id_rsa" || entry.first == "home/hostname";
                    EXPECT_EQ(label + entry.first + " original", label + entry.first + (original ? " original" : " a copy"));
                }
            }

            if (!row.m_archive && row.m_elsewhere)
            {
                std::vector<std::string> names = named_filenames(target);
                std::sort(names.begin(), names.end());
                EXPECT_EQ(label + home + "/.ssh/id_rsa, " + home + "/hostname, " , label + join(names, ", ") + ", ");
            }
        }
    }

    // While a Save As into a folder of an earlier copy runs, the stranger's image that it
    // copies is swapped for a link to a private file of the user's, as the save first
    // opens the project file it replaces: after the image was looked at, before it is
    // copied. The copy holds the image, never the private file. Skipped without the
    // permission events of fanotify, which take CAP_SYS_ADMIN.
    TEST_CASE_F(Write_AsCopyGivenFileSwappedForALinkWhileTheSaveRuns_CopiesTheFileItLookedAt, Fixture)
    {
        const bf::path stranger = m_directory / "stranger";
        const bf::path shared = m_directory / "shared";
        bf::create_directories(stranger);
        bf::create_directories(shared);
        write_png(stranger / "photo.png");
        const std::string image = file_test::read_file((stranger / "photo.png").string());
        file_test::write_file((m_directory / "secret.txt").string(), "PRIVATE");
        bf::create_symlink(m_directory / "secret.txt", stranger / "swapped");

        // The earlier copy, whose file the new one replaces.
        file_test::write_file((shared / "photo.png").string(), "an earlier image");
        file_test::write_file(
            (shared / "theirs.lanterrow").string(),
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">"
            "<texture name=\"photo\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
            "<parameter name=\"filename\" value=\"photo.png\" /></texture></assembly></scene></project>\n");

        make_openable(*m_project);
        m_project->set_path((stranger / "theirs.lanterrow").string().c_str());
        m_project->search_paths().set_root_path(stranger.string().c_str());
        add_assembly(scene(), "assembly").textures().insert(
            DiskTexture2dFactory().create("photo", params_of("filename", "photo.png").insert("color_space", "srgb"), m_project->search_paths()));

        bool written = false;
        const bool ran =
            file_test::run_changing_on_first_open(
                (shared / "theirs.lanterrow").string(),
                [&]() { bf::rename(stranger / "swapped", stranger / "photo.png"); },
                [&]()
                {
                    const CapturedGlobalLog log;
                    written =
                        ProjectFileWriter::write(*m_project, (shared / "theirs.lanterrow").string().c_str(), ProjectFileWriter::OmitHeaderComment);
                });
        if (!ran)
            return;

        EXPECT_TRUE(written);
        EXPECT_TRUE(bf::is_symlink(stranger / "photo.png"));
        EXPECT_EQ(image, file_test::read_file((shared / "photo.png").string()));
        for (const auto& entry : read_tree(shared))
            EXPECT_NEQ(std::string("PRIVATE"), entry.second);
    }

    // A stranger's project names files of the user's as images, by absolute path, through
    // a link it ships or through "../": texts, a text named like an image, an image named
    // like a text, a palette of a colour map that is a text. Saved copying all its assets,
    // or packed, it carries only the image, and a mesh's file as meshes are; the rest are
    // named where they are, each with a warning naming it and its entity.
    TEST_CASE_F(Write_CopyingAllGivenFilesReadAsImagesThatAreNone_CopiesOnlyImagesAndSaysSo, Fixture)
    {
        const bf::path home = m_directory / "home";
        const bf::path stranger = home / "downloads/stranger";
        const bf::path out = m_directory / "out";

        struct Named
        {
            const char* m_entity;
            const char* m_file;
            bool        m_copied;
        };

        const Named named_files[] =
        {
            { "secret_txt", "secret.txt", false },
            { "secret_png", "secret.png", false },
            { "photo_png", "photo.png", true },
            { "photo_txt", "photo.txt", false },
            { "map", "palette.png", false },
            { "notes", "notes.obj", true }
        };

        for (const char* route : { "absolute", "link", "../" })
        for (const char* target_name : { "theirs.lanterrow", "theirs.lanterrowz" })
        {
            const std::string label = std::string(route) + " to " + target_name + ": ";
            bf::remove_all(m_directory);
            bf::create_directories(stranger / "sub");
            bf::create_directories(out);
            write_png(home / "photo.png");
            bf::copy_file(home / "photo.png", home / "photo.txt");
            const std::string image = file_test::read_file((home / "photo.png").string());
            file_test::write_file((home / "secret.txt").string(), "SECRET");
            file_test::write_file((home / "secret.png").string(), "SECRET named like an image");
            file_test::write_file((home / "palette.png").string(), "SECRET palette");
            file_test::write_file((home / "notes.obj").string(), "o notes\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
            bf::create_directory_symlink(home, stranger / "lib");

            m_project = ProjectFactory::create("theirs");
            m_project->set_scene(SceneFactory::create());
            make_openable(*m_project);
            m_project->set_path((stranger / "theirs.lanterrow").string().c_str());
            m_project->search_paths().set_root_path(stranger.string().c_str());
            m_project->search_paths().push_back_explicit_path("sub");
            Assembly& assembly = add_assembly(scene(), "assembly");

            std::map<std::string, std::string> names;
            for (const Named& named : named_files)
            {
                const std::string route_text = route;
                const std::string name =
                    route_text == "absolute" ? (home / named.m_file).string() :
                    route_text == "link" ? std::string("lib/") + named.m_file : std::string("../../../") + named.m_file;
                names[named.m_entity] = name;

                const std::string entity = named.m_entity;
                if (entity == "notes")
                    add_mesh(assembly, named.m_entity, params_of("filename", name.c_str()));
                else if (entity == "map")
                {
                    m_project->get_frame()->post_processing_stages().insert(
                        ColorMapPostProcessingStageFactory().create(
                            named.m_entity,
                            params_of("color_map", "custom").insert("color_map_file_path", name).insert("order", "0")));
                }
                else
                {
                    assembly.textures().insert(
                        DiskTexture2dFactory().create(
                            named.m_entity, params_of("filename", name.c_str()).insert("color_space", "srgb"), m_project->search_paths()));
                }
            }

            const bf::path target = out / target_name;
            bool written;
            std::string log_text;
            {
                const CapturedGlobalLog log;
                written = ProjectFileWriter::write(
                    *m_project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment | ProjectFileWriter::CopyAllAssets);
                log_text = log.text();
            }
            ASSERT_TRUE(written);

            const bf::path contents = target.extension() == ".lanterrowz" ? m_directory / "unpacked" : out;
            if (target.extension() == ".lanterrowz")
                unzip(target.string(), contents.string());
            const std::map<std::string, std::string> tree = read_tree(contents);

            for (const Named& named : named_files)
            {
                const std::string copy = std::string("assets/") + named.m_file;
                EXPECT_EQ(label + copy + (named.m_copied ? " copied" : " not copied"), label + copy + (tree.count(copy) > 0 ? " copied" : " not copied"));

                // A packed project cannot name a file outside its folder, and names its place;
                // a plain one names it by its absolute path.
                const std::string name = names[named.m_entity];
                const std::string entity = std::string(named.m_entity) == "map" ? "/beauty/map" : std::string("/scene/assembly/") + named.m_entity;
                const bool packed = target.extension() == ".lanterrowz";
                const std::string outcome =
                    packed && std::string(route) != "link" ? "the packed project names it \"assets/" + std::string(named.m_file) + "\", where it holds no file." :
                    !packed && std::string(route) != "absolute" ? std::string("the project file names it by its absolute path.") :
                    "its name stays \"" + name + "\".";
                const std::string warning = "(the file of \"" + entity + "\"): it is no image that a texture reads; " + outcome;
                EXPECT_EQ(label + warning + (named.m_copied ? " not said" : " said"), label + warning + (log_text.find(warning) != std::string::npos ? " said" : " not said"));
            }
            if (tree.count("assets/photo.png") > 0)
                EXPECT_EQ(image, tree.at("assets/photo.png"));
            for (const auto& entry : tree)
                EXPECT_EQ(label + entry.first + " holds no secret", label + entry.first + (entry.second.find("SECRET") != std::string::npos ? " holds a secret" : " holds no secret"));
        }
    }

    // A target of the global logger while it lives that acts once, on the thread that
    // logs, at the first message that begins with the start and holds the text.
    class ActingLogTarget
      : public ILogTarget
    {
      public:
        ActingLogTarget(
            const std::string&                              start,
            const std::string&                              text,
            const std::function<void (const std::string&)>& action)
          : m_start(start)
          , m_text(text)
          , m_action(action)
          , m_acted(false)
        {
            global_logger().add_target(this);
        }

        ~ActingLogTarget()
        {
            global_logger().remove_target(this);
        }

        void release() override
        {
        }

        void write(
            const LogMessage::Category  category,
            const char*                 file,
            const std::size_t           line,
            const char*                 header,
            const char*                 message) override
        {
            if (!m_acted && std::strncmp(message, m_start.c_str(), m_start.size()) == 0 && std::strstr(message, m_text.c_str()) != nullptr)
            {
                m_acted = true;
                m_action(message);
            }
        }

      private:
        const std::string                               m_start;
        const std::string                               m_text;
        const std::function<void (const std::string&)>  m_action;
        bool                                            m_acted;
    };

    // Saved into a folder where another project's save puts its files, as the first has
    // chosen the names of its copy and of its generated mesh, before it puts them in place:
    // the save is written again, under free names, and the other project's files stay.
    TEST_CASE_F(Write_GivenPlacesTakenWhileTheProjectIsWritten_WritesItAgainUnderFreeNames, Fixture)
    {
        const bf::path source = m_directory / "source";
        const bf::path shots = m_directory / "shots";
        bf::create_directories(source);
        bf::create_directories(shots);
        const std::string mesh = "o tri\nv 3 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        file_test::write_file((source / "tri.obj").string(), mesh);
        make_openable(*m_project);
        m_project->set_path((source / "a.lanterrow").string().c_str());
        m_project->search_paths().set_root_path(source.string().c_str());
        Assembly& assembly = add_assembly(scene(), "assembly");
        add_mesh(assembly, "tri", params_of("filename", "tri.obj"));
        add_mesh(assembly, "generated");

        bool written;
        std::string log_text;
        {
            const CapturedGlobalLog log;
            const ActingLogTarget other_save(
                "wrote mesh file", "",
                [&](const std::string&)
                {
                    file_test::write_file((shots / "tri.obj").string(), "the other shot's mesh");
                    file_test::write_file((shots / "generated.binarymesh").string(), "the other shot's generated mesh");
                });
            written = ProjectFileWriter::write(*m_project, (shots / "a.lanterrow").string().c_str(), ProjectFileWriter::OmitHeaderComment);
            log_text = log.text();
        }

        EXPECT_TRUE(written);
        EXPECT_NEQ(std::string::npos, log_text.find("writing project file " + (shots / "a.lanterrow").string() + " again"));
        EXPECT_EQ("the other shot's mesh", file_test::read_file((shots / "tri.obj").string()));
        EXPECT_EQ("the other shot's generated mesh", file_test::read_file((shots / "generated.binarymesh").string()));
        std::vector<std::string> names = named_filenames(shots / "a.lanterrow");
        std::sort(names.begin(), names.end());
        EXPECT_EQ("generated-1.binarymesh, tri-1.obj", join(names, ", "));
        EXPECT_EQ(mesh, file_test::read_file((shots / "tri-1.obj").string()));
        EXPECT_EQ("generated.generated: 0 0 0, tri.tri: 3 0 0", read_first_vertices(shots / "a.lanterrow"));
        EXPECT_EQ((std::vector<std::string>{ "a.lanterrow", "generated-1.binarymesh", "generated.binarymesh", "tri-1.obj", "tri.obj" }), list_files(shots));
    }

    // A Save As into a folder of another file system (a tmpfs) copies the project's files
    // there, also where the system's copy call refuses the pair of files.
    TEST_CASE_F(Write_AsCopyIntoAnotherFileSystem_CopiesTheAssets, Fixture)
    {
        const bf::path tmpfs = bf::path("/dev/shm") / bf::unique_path("lanterrow-saves-%%%%%%%%");
        if (!bf::create_directory(tmpfs))
            return;

        make_openable(*m_project);
        bf::create_directories(m_directory / "meshes");
        const std::string mesh = file_test::read_file("unit tests/inputs/test_projectfilewriter/object.obj");
        file_test::write_file((m_directory / "meshes/copied.obj").string(), mesh);
        Assembly& assembly = add_assembly(scene(), "assembly");
        add_mesh(assembly, "copied", params_of("filename", "meshes/copied.obj"));
        add_mesh(assembly, "generated");

        const bf::path target = tmpfs / "project.lanterrow";
        bool written;
        std::string log_text;
        {
            const CapturedGlobalLog log;
            written = ProjectFileWriter::write(*m_project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment);
            log_text = log.text();
        }

        const std::map<std::string, std::string> tree = read_tree(tmpfs);
        const std::string problem = open_without_change(target);
        bf::remove_all(tmpfs);

        EXPECT_TRUE(written);
        EXPECT_EQ("", problem);
        EXPECT_EQ(std::string::npos, log_text.find("error"));
        ASSERT_EQ(1, tree.count("meshes/copied.obj"));
        EXPECT_EQ(mesh, tree.at("meshes/copied.obj"));
        EXPECT_EQ(1, tree.count("generated.binarymesh"));
    }

    // Removes the entry of the folder and everything below it, at any depth.
    void remove_deep_tree(const int folder, const char* name)
    {
        const int fd = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (fd < 0)
        {
            unlinkat(folder, name, 0);
            return;
        }

        std::vector<std::string> names;
        if (DIR* directory = fdopendir(dup(fd)))
        {
            while (const dirent* entry = readdir(directory))
            {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.push_back(entry->d_name);
            }
            closedir(directory);
        }

        for (const std::string& entry_name : names)
            remove_deep_tree(fd, entry_name.c_str());

        close(fd);
        unlinkat(folder, name, AT_REMOVEDIR);
    }

    // A leftover nested deeper than a save makes (names of 200 characters, past the
    // longest path the system takes) is left alone, its shallow part removed, in memory
    // that does not grow with the depth.
    TEST_CASE_F(Write_GivenLeftoverNestedDeeperThanASaveMakes_LeavesItsDeepPart, Fixture)
    {
        const std::string folder = "project.lanterrow.0123abcd.unfinished-save";
        const std::string name(200, 'n');
        const std::size_t depth = 100;

        bf::create_directories(m_directory / folder / "files");
        ASSERT_TRUE(mark_as_own(m_directory / folder));
        file_test::write_file((m_directory / folder / "moving").string(), "moving");

        int fd = open((m_directory / folder / "files").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_TRUE(fd >= 0);
        for (std::size_t i = 0; i < depth; ++i)
        {
            ASSERT_EQ(0, mkdirat(fd, name.c_str(), 0777));
            const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
            ASSERT_TRUE(fd >= 0);
        }
        const int deepest = openat(fd, "deepest", O_WRONLY | O_CREAT, 0666);
        close(deepest);
        close(fd);

        const CapturedGlobalLog log;
        EXPECT_TRUE(write());

        EXPECT_TRUE(log.contains("info: kept " + (m_directory / folder).string() + ", left by an interrupted save: "));
        EXPECT_FALSE(bf::exists(m_directory / folder / "moving"));

        // Still there below the longest path a save makes.
        std::size_t levels = 0;
        fd = open((m_directory / folder / "files").c_str(), O_RDONLY | O_DIRECTORY);
        while (fd >= 0)
        {
            const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            if (next < 0)
            {
                EXPECT_EQ(0, faccessat(fd, "deepest", F_OK, 0));
                close(fd);
                break;
            }
            close(fd);
            fd = next;
            ++levels;
        }
        EXPECT_EQ(depth, levels);

        remove_deep_tree(AT_FDCWD, (m_directory / folder).c_str());
    }

    // A device, a named pipe or a folder where the project file goes, or a link to one, is
    // refused and left as it was; a link to a regular file is replaced as the file would be.
    TEST_CASE_F(Write_GivenTargetThatIsNoRegularFile_RefusesItAndLeavesItAsItWas, Fixture)
    {
        ASSERT_EQ(0, mkfifo((m_directory / "pipe").c_str(), 0666));
        bf::create_directory(m_directory / "folder");
        file_test::write_file((m_directory / "file").string(), "file");
        const bool has_device = mknod((m_directory / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;

        const std::pair<const char*, const char*> links[] =
        {
            { "pipe.lanterrow", "pipe" },
            { "pipe.lanterrowz", "pipe" },
            { "folder.lanterrow", "folder" },
            { "folder.lanterrowz", "folder" },
            { "full.lanterrow", "full" },
            { "file.lanterrow", "file" }
        };
        for (const auto& link : links)
            bf::create_symlink(m_directory / link.second, m_directory / link.first);

        const std::map<std::string, std::string> before = read_tree(m_directory);

        for (const char* name : { "pipe", "folder", "full", "pipe.lanterrow", "pipe.lanterrowz", "folder.lanterrow", "folder.lanterrowz", "full.lanterrow" })
        {
            if (!has_device && std::string(name).compare(0, 4, "full") == 0)
                continue;

            const std::string target = (m_directory / name).string();
            const CapturedGlobalLog log;
            EXPECT_FALSE(ProjectFileWriter::write(*m_project, target.c_str()));
            EXPECT_TRUE(log.contains("error: failed to write project file " + target + ": it exists and is not a regular file.\n"));
        }

        EXPECT_TRUE(before == read_tree(m_directory));
        EXPECT_TRUE(bf::status(m_directory / "pipe").type() == bf::fifo_file);
        if (has_device)
            EXPECT_TRUE(bf::status(m_directory / "full").type() == bf::character_file);

        // A link to a regular file is replaced by the new file, its target kept.
        EXPECT_TRUE(write());
        ASSERT_TRUE(ProjectFileWriter::write(*m_project, (m_directory / "file.lanterrow").string().c_str()));
        EXPECT_TRUE(bf::is_regular_file(bf::symlink_status(m_directory / "file.lanterrow")));
        EXPECT_EQ("file", file_test::read_file((m_directory / "file").string()));
    }

    TEST_CASE_F(Write_GivenDirectoryThatDoesNotExist_Fails, Fixture)
    {
        const std::string filepath = (m_directory / "missing" / "project.lanterrow").string();

        const int options[] = { ProjectFileWriter::Defaults, ProjectFileWriter::OmitHandlingAssetFiles };

        for (const int option : options)
        {
            const CapturedGlobalLog log;
            EXPECT_FALSE(ProjectFileWriter::write(*m_project, filepath.c_str(), option));
            EXPECT_TRUE(log.contains("error: failed to write project file " + filepath));
        }

        EXPECT_FALSE(bf::exists(m_directory / "missing"));
    }

    TEST_CASE_F(Write_GivenAssetHandlingThatThrows_FailsWithTheReason, Fixture)
    {
        // The copy of "sub/a.obj" beside the new file would go through the file "sub".
        const bf::path source = m_directory / "source";
        bf::create_directories(source / "sub");
        file_test::write_file((source / "sub/a.obj").string(), "a");
        file_test::write_file((m_directory / "sub").string(), "a file");
        m_project->set_path((source / "project.lanterrow").string().c_str());
        m_project->search_paths().set_root_path(source.string().c_str());
        add_mesh(add_assembly(scene(), "assembly"), "a", params_of("filename", "sub/a.obj"));

        const CapturedGlobalLog log;
        EXPECT_FALSE(write(ProjectFileWriter::Defaults));

        EXPECT_TRUE(log.contains("error: failed to write project file " + m_filepath.string() + ": "));
        EXPECT_FALSE(log.contains("wrote project file"));
        EXPECT_FALSE(bf::exists(m_filepath));
    }

    TEST_CASE_F(Write_GivenExtensionInAnyLetterCase_PacksOnlyPackedProjectPaths, Fixture)
    {
        struct Row
        {
            const char* filename;
            bool        packed;
        };

        const Row rows[] =
        {
            { "a.lanterrowz",   true },
            { "b.LanterrowZ",   true },
            { "c.lanterrow",    false },
            { "d.xml",          false },
            { "e",              false }
        };

        for (const Row& row : rows)
        {
            const std::string filepath = (m_directory / row.filename).string();
            ASSERT_TRUE(ProjectFileWriter::write(*m_project, filepath.c_str()));
            EXPECT_EQ(row.packed, is_zip_file(filepath.c_str()));
        }
    }

    // A project in "project/" with a relative asset, an outside asset found through an
    // absolute search path, an absolute asset, a curve object and a generated mesh, to
    // be packed into "out/".
    struct PackedFixture
      : public Fixture
    {
        const bf::path  m_project_directory;
        const bf::path  m_elsewhere;
        const bf::path  m_archive;

        PackedFixture()
          : m_project_directory(m_directory / "project")
          , m_elsewhere(m_directory / "elsewhere")
          , m_archive(m_directory / "out/packed.lanterrowz")
        {
            bf::create_directories(m_project_directory / "meshes");
            bf::create_directories(m_elsewhere / "found");
            bf::create_directories(m_archive.parent_path());

            m_project->set_path((m_project_directory / "project.lanterrow").string().c_str());
            m_project->search_paths().set_root_path(m_project_directory.string().c_str());
            m_project->search_paths().push_back_explicit_path((m_elsewhere / "found").string().c_str());

            bf::copy_file(source_mesh(), m_project_directory / "meshes/relative.obj");
            bf::copy_file(source_mesh(), m_elsewhere / "found/searched.obj");
            bf::copy_file(source_mesh(), m_elsewhere / "absolute.obj");

            Assembly& assembly = add_assembly(scene(), "assembly");
            add_mesh(assembly, "relative", params_of("filename", "meshes/relative.obj"));
            add_mesh(assembly, "searched", params_of("filename", "searched.obj"));
            add_mesh(assembly, "absolute", params_of("filename", (m_elsewhere / "absolute.obj").string().c_str()));
            add_mesh(assembly, "generated");

            auto_release_ptr<CurveObject> curves = CurveObjectFactory::create_curves("curves", ParamArray());
            curves->push_basis(CurveBasis::Linear);
            const Vector3f points[2] = { Vector3f(0.0f), Vector3f(1.0f) };
            curves->push_curve1(BezierCurve1f(points, 0.1f, 1.0f, Color3f(1.0f)));
            assembly.objects().insert(auto_release_ptr<Object>(curves));
        }

        static bf::path source_mesh()
        {
            return bf::absolute("unit tests/inputs/test_projectfilewriter/object.obj");
        }

        std::vector<std::string> asset_paths() const
        {
            StringArray paths;
            m_project->collect_asset_paths(paths);

            std::vector<std::string> result;
            for (std::size_t i = 0; i < paths.size(); ++i)
                result.push_back(paths[i]);

            std::sort(result.begin(), result.end());
            return result;
        }

        std::vector<std::string> archived_files() const
        {
            const bf::path directory = m_directory / "unpacked";
            bf::remove_all(directory);
            unzip(m_archive.string(), directory.string());

            const std::set<std::string> files = recursive_ls(directory);
            return std::vector<std::string>(files.begin(), files.end());
        }
    };

    TEST_CASE_F(WritePacked_GivenAssets_ArchivesThemAndKeepsTheProjectOnItsOwnFiles, PackedFixture)
    {
        const std::vector<std::string> paths_before = asset_paths();

        const CapturedGlobalLog log;
        ASSERT_TRUE(ProjectFileWriter::write(*m_project, m_archive.string().c_str()));

        EXPECT_TRUE(log.contains("info: packed project to " + m_archive.string()));

        EXPECT_EQ(
            (std::vector<std::string>{
                "assets/absolute.obj",
                "assets/searched.obj",
                "curves.binarycurve",
                "generated.binarymesh",
                "meshes/relative.obj",
                "packed.lanterrow" }),
            archived_files());

        // The in-memory project still refers to the files it referred to, which exist.
        EXPECT_EQ(paths_before, asset_paths());
        for (const std::string& path : asset_paths())
            EXPECT_TRUE(bf::exists(m_project->search_paths().qualify(path.c_str()).c_str()));

        EXPECT_EQ(1, m_project->search_paths().get_explicit_path_count());
        EXPECT_FALSE(scene().assemblies().get_by_name("assembly")->objects().get_by_name("curves")->get_parameters().strings().exist("filepath"));

        EXPECT_EQ(std::vector<std::string>{ "packed.lanterrowz" }, list_files(m_archive.parent_path()));
    }

    // What a killed save left beside the archive goes at the next save; a folder of the
    // user's, or one that a save in progress holds (locked), stays.
    TEST_CASE_F(WritePacked_GivenFoldersLeftBesideTheArchive_RemovesOnlyThoseOfInterruptedSaves, PackedFixture)
    {
        const bf::path out = m_archive.parent_path();
        const bf::path users = out / "packed.unpacked.temp";
        const bf::path left_over = out / "packed.lanterrowz.0123abcd.unfinished-save";
        const bf::path in_progress = out / "packed.lanterrowz.4567cdef.unfinished-save";

        for (const bf::path& folder : { users, left_over, in_progress })
        {
            bf::create_directories(folder);
            if (folder != users)
                ASSERT_TRUE(mark_as_own(folder));
            bf::create_directories(folder / "project");
            bf::copy_file(source_mesh(), folder / "project/file.obj");
            bf::copy_file(source_mesh(), folder / "packed.lanterrowz");
        }

        const int lock = open(in_progress.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(0, flock(lock, LOCK_EX));

        const CapturedGlobalLog log;
        EXPECT_TRUE(ProjectFileWriter::write(*m_project, m_archive.string().c_str()));
        close(lock);

        EXPECT_TRUE(log.contains("info: removed " + left_over.string() + ", left by an interrupted save."));
        EXPECT_EQ(
            (std::vector<std::string>{ "packed.lanterrowz", in_progress.filename().string(), users.filename().string() }),
            list_files(out));
        EXPECT_TRUE(bf::exists(users / "project/file.obj"));
        EXPECT_TRUE(bf::exists(in_progress / "project/file.obj"));
    }

    TEST_CASE_F(WritePacked_GivenWriteThatFails_KeepsThePreviousArchiveAndTheProject, PackedFixture)
    {
        ASSERT_TRUE(ProjectFileWriter::write(*m_project, m_archive.string().c_str()));
        const std::string previous_archive = file_test::read_file(m_archive.string());
        const std::vector<std::string> paths_before = asset_paths();

        // An asset that cannot be copied.
        bf::remove(m_elsewhere / "absolute.obj");
        ASSERT_EQ(0, mkfifo((m_elsewhere / "absolute.obj").c_str(), 0666));

        const CapturedGlobalLog log;
        EXPECT_FALSE(ProjectFileWriter::write(*m_project, m_archive.string().c_str()));

        EXPECT_TRUE(log.contains("error: failed to copy "));
        EXPECT_FALSE(log.contains("packed project to"));
        EXPECT_EQ(previous_archive, file_test::read_file(m_archive.string()));
        EXPECT_EQ(paths_before, asset_paths());
        EXPECT_EQ(1, m_project->search_paths().get_explicit_path_count());
        EXPECT_EQ(std::vector<std::string>{ "packed.lanterrowz" }, list_files(m_archive.parent_path()));
    }

    // An archive holds as many files as a project has: a project of 30,000 meshes, each
    // of its own file, packs and reads back whole.
    TEST_CASE_F(WritePacked_GivenProjectOf30000Meshes_PacksThemAllAndReadsThemBack, PackedFixture)
    {
        make_openable(*m_project);
        Assembly& assembly = *scene().assemblies().get_by_name("assembly");
        for (std::size_t i = 0; i < 30000; ++i)
            add_mesh(assembly, ("m" + std::to_string(i)).c_str());
        const std::size_t object_count = assembly.objects().size();

        const CapturedGlobalLog log;
        EXPECT_TRUE(ProjectFileWriter::write(*m_project, m_archive.string().c_str()));
        EXPECT_TRUE(log.contains("info: packed project to " + m_archive.string()));

        // With the project file, the assets, the curves and the mesh "generated".
        EXPECT_EQ(30006, get_filenames_with_extension_from_zip(m_archive.string(), "").size());

        const auto_release_ptr<Project> read =
            ProjectFileReader().read(m_archive.string().c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        ASSERT_NEQ(nullptr, read.get());
        const Assembly* read_assembly = read->get_scene()->assemblies().get_by_name("assembly");
        ASSERT_NEQ(nullptr, read_assembly);
        EXPECT_EQ(object_count, read_assembly->objects().size());
    }

    TEST_CASE_F(WritePacked_GivenArchiveAssemblyFile_FailsRatherThanHideTheProjectFile, PackedFixture)
    {
        // The archive assembly's project file would be a second *.lanterrow of the archive.
        file_test::write_file((m_project_directory / "other.lanterrow").string(), "<project />\n");
        scene().assemblies().insert(ArchiveAssemblyFactory().create("archive", params_of("filename", "other.lanterrow")));

        const CapturedGlobalLog log;
        EXPECT_FALSE(ProjectFileWriter::write(*m_project, m_archive.string().c_str()));

        EXPECT_TRUE(
            log.contains(
                "error: failed to write project file " + m_archive.string() +
                ": the archive would hold several *.lanterrow files (other.lanterrow, packed.lanterrow)"));
        EXPECT_FALSE(log.contains("info: packed project to"));
        EXPECT_FALSE(bf::exists(m_archive));
        EXPECT_TRUE(list_files(m_archive.parent_path()).empty());
    }

    TEST_CASE_F(WritePlain_GivenWriteThatFails_LeavesTheProjectAsItWas, PackedFixture)
    {
        const std::vector<std::string> paths_before = asset_paths();
        const bf::path target = m_archive.parent_path() / "plain.lanterrow";

        // A text that XML cannot hold fails the write after the assets were copied.
        scene().get_parameters().insert("unwritable", "\x01");

        EXPECT_FALSE(ProjectFileWriter::write(*m_project, target.string().c_str(), ProjectFileWriter::CopyAllAssets));

        EXPECT_EQ(paths_before, asset_paths());
        EXPECT_EQ(1, m_project->search_paths().get_explicit_path_count());
        EXPECT_FALSE(scene().assemblies().get_by_name("assembly")->objects().get_by_name("curves")->get_parameters().strings().exist("filepath"));
        EXPECT_TRUE(list_files(target.parent_path()).empty());
    }

    // The path of the file that a message "wrote ... file <path> ..." names among the files
    // that a save stages.
    std::string staged_write_path(const std::string& message)
    {
        // The path may hold spaces; the staged file's name holds none.
        const std::size_t begin = message.find(" file ") + 6;
        return message.substr(begin, message.find(' ', message.find(".unfinished-save/files/")) - begin);
    }

    // While it lives, the thread reaches files as the user and the group (setfsuid and
    // setfsgid change the calling thread alone), without the privileges of root.
    class FileAccessAs
      : public NonCopyable
    {
      public:
        FileAccessAs(const uid_t user, const gid_t group)
          : m_group(::setfsgid(group))
          , m_user(::setfsuid(user))
        {
        }

        ~FileAccessAs()
        {
            ::setfsuid(m_user);
            ::setfsgid(m_group);
        }

      private:
        const int m_group;
        const int m_user;
    };

    std::string octal(const mode_t mode)
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%04o", static_cast<unsigned int>(mode));
        return text;
    }

    class UmaskScope
      : public NonCopyable
    {
      public:
        explicit UmaskScope(const mode_t mask)
          : m_saved(::umask(mask))
        {
        }

        ~UmaskScope()
        {
            ::umask(m_saved);
        }

      private:
        const mode_t m_saved;
    };

    // The permissions of what lies at the path, in octal; "none" when nothing does.
    std::string mode_of(const bf::path& path)
    {
        struct stat status;
        return ::lstat(path.c_str(), &status) == 0 ? octal(status.st_mode & 07777) : "none";
    }

    // Another local user who may write the folder that the save writes to, or its folders
    // (a umask of 0, or of 002 with a group they share), acts as soon as the save has
    // staged its first file of geometry: they put links, where the interim project file goes,
    // to a secret file of the saver's, where the staged files go, to a private folder of
    // the saver's, and, among the files that a packed project gathers, 300 more to the
    // secret; or, in a folder of mode 0777 without the sticky bit, they first move the
    // save's folder away and put a folder of theirs in its place. The save writes nothing
    // through them and packs none of them; its folders are the saver's alone (0700) under
    // any umask, and a save whose folder was taken away fails; the files put in place
    // keep the modes a new file gets (0666, or the copied file's, minus the umask), and the
    // folders beside them those that any program makes (0777 minus the umask).
    TEST_CASE(Write_GivenAnotherUserPlantingLinksInTheFoldersOfTheSave_WritesNothingThroughThem)
    {
        if (::geteuid() != 0)
        {
            std::fprintf(stderr, "skipped the saves that another user attacks: acting as another user takes root.\n");
            return;
        }

        struct Row
        {
            const char* m_label;
            mode_t      m_umask;
            mode_t      m_folder_mode;          // of the folder written to
            bool        m_stranger_in_group;    // the stranger shares the saver's group
            bool        m_swaps;                // the stranger moves the save's folder away
        };

        const Row rows[] =
        {
            { "umask 000",                              0000, 0755, false, false },
            { "umask 002, shared group",                0002, 0775, true,  false },
            { "umask 0277",                             0277, 0755, false, false },
            { "folder of mode 0777 without sticky bit", 0022, 0777, false, true }
        };

        const uid_t stranger = 65534;
        const std::string secret_text = "the saver's secret\n";

        for (const Row& row : rows)
        for (const bool packed : { false, true })
        {
            const std::string label = std::string(row.m_label) + (packed ? ", packed: " : ", plain: ");

            PackedFixture fixture;
            const bf::path out = fixture.m_archive.parent_path();
            const bf::path target = out / (packed ? "scene.lanterrowz" : "scene.lanterrow");
            const bf::path secret = fixture.m_directory / "private/secret.txt";
            const bf::path victim = fixture.m_directory / "private/victim";
            bf::create_directories(victim);
            file_test::write_file(secret.string(), secret_text);
            ASSERT_EQ(0, ::chmod(secret.parent_path().c_str(), 0700));
            ASSERT_EQ(0, ::chmod(out.c_str(), row.m_folder_mode));
            ASSERT_EQ(0, ::chmod((fixture.m_project_directory / "meshes/relative.obj").c_str(), 0640));

            std::map<std::string, std::string> folder_modes;
            bf::path outer;

            bool acted = false;
            const auto plant = [&](const std::string& message)
            {
                acted = true;
                const std::string staged = staged_write_path(message);

                // The folder of the save, and the one that holds files/ (for a packed project,
                // that of the save of its project file, inside the first).
                const std::string suffix = ".unfinished-save";
                outer = staged.substr(0, staged.find(suffix) + suffix.size());
                const bf::path inner = staged.substr(0, staged.find("/files/"));
                for (const bf::path& folder : { outer, outer / "project", inner, inner / "files", inner / "files/meshes" })
                {
                    if (bf::exists(folder))
                        folder_modes[folder.string()] = mode_of(folder);
                }

                const FileAccessAs as_stranger(stranger, row.m_stranger_in_group ? ::getegid() : stranger);

                if (row.m_swaps)
                {
                    ::rename(outer.c_str(), (outer.string() + ".moved").c_str());
                    ::mkdir(outer.c_str(), 0777);
                    ::mkdir((outer / "project").c_str(), 0777);
                    ::mkdir(inner.c_str(), 0777);
                }
                else ::rename((inner / "files").c_str(), (inner / "files.moved").c_str());

                ::symlink(victim.c_str(), (inner / "files").c_str());
                ::symlink(secret.c_str(), (inner / "scene.lanterrow.interim").c_str());
                for (int i = 0; packed && i < 300; ++i)
                    ::symlink(secret.c_str(), (outer / "project" / ("secret-" + std::to_string(i) + ".txt")).c_str());
            };

            bool written;
            std::string log;
            {
                const UmaskScope umask(row.m_umask);
                const CapturedGlobalLog captured;
                {
                    const ActingLogTarget hook("wrote ", ".unfinished-save/files/", plant);
                    written = ProjectFileWriter::write(*fixture.m_project, target.string().c_str(), ProjectFileWriter::OmitHeaderComment);
                }
                log = captured.text();
            }

            ASSERT_TRUE(acted);
            EXPECT_EQ(secret_text, file_test::read_file(secret.string()));
            EXPECT_EQ("", file_test::read_tree(victim.string()));

            for (const auto& folder : folder_modes)
                EXPECT_EQ(label + folder.first + " 0700", label + folder.first + " " + folder.second);

            if (row.m_swaps)
            {
                EXPECT_FALSE(written);
                EXPECT_TRUE(log.find("that the save made was moved away while it was written") != std::string::npos);
                EXPECT_FALSE(bf::exists(target));

                // Their folder holds what they put there, and nothing of the save's.
                std::map<std::string, std::string> theirs;
                file_test::read_tree(outer.string(), "", theirs);
                for (const auto& entry : theirs)
                    EXPECT_TRUE(entry.second == "/" || entry.second.compare(0, 3, "-> ") == 0);
                continue;
            }

            ASSERT_TRUE(written);

            const std::string file_mode = octal(0666 & ~row.m_umask);
            EXPECT_EQ(label + file_mode, label + mode_of(target));
            if (packed)
            {
                EXPECT_EQ(
                    label + "assets/absolute.obj assets/searched.obj curves.binarycurve generated.binarymesh meshes/relative.obj scene.lanterrow",
                    label + join(get_filenames_with_extension_from_zip(target.string(), ""), " "));
            }
            else
            {
                EXPECT_EQ(label + file_mode, label + mode_of(out / "generated.binarymesh"));
                EXPECT_EQ(label + file_mode, label + mode_of(out / "curves.binarycurve"));
                EXPECT_EQ(label + octal(0640 & ~row.m_umask), label + mode_of(out / "meshes/relative.obj"));
                EXPECT_EQ(label + octal(0777 & ~row.m_umask), label + mode_of(out / "meshes"));
            }

            std::vector<std::string> expected_files = { target.filename().string() };
            if (!packed)
                expected_files = { "curves.binarycurve", "generated.binarymesh", "meshes", "scene.lanterrow" };
            EXPECT_EQ(expected_files, list_files(out));
        }
    }
}
