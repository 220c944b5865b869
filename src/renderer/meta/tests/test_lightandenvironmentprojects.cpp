/*
 * Checks that projects with environment EDFs, a sun bound to a sky, and omni and spot lights come
 * through reading, writing and rendering unchanged. Both cases wrap the same scene text in a
 * project, write it to a file and read it back. One then saves twice and compares the two files
 * before it looks into the scene; the other renders first and saves afterwards. The second guards
 * the transform set on the sun, which the render must not replace.
 */
#include "renderer/meta/tests/environmentedftestharness.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilewriter.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"

#include <boost/filesystem/operations.hpp>

#include <string>

TEST_SUITE(Renderer_Modeling_Project_LightAndEnvironmentModels)
{
    using namespace foundation;
    using namespace renderer;
    using project_file_test::Read;

    // Every sky, map and OSL environment EDF, the sun bound to the sky, and the
    // compatibility lights, each with some parameters of its own.
    const char* const SceneContent =
        "        <environment_edf name=\"hosek\" model=\"hosek_environment_edf\">\n"
        "            <parameter name=\"sun_theta\" value=\"50\" />\n"
        "            <parameter name=\"sun_phi\" value=\"60\" />\n"
        "            <parameter name=\"turbidity\" value=\"1.5\" />\n"
        "            <parameter name=\"ground_albedo\" value=\"0.2\" />\n"
        "            <transform><rotation axis=\"0 1 0\" angle=\"30\" /></transform>\n"
        "        </environment_edf>\n"
        "        <environment_edf name=\"preetham\" model=\"preetham_environment_edf\">\n"
        "            <parameter name=\"sun_theta\" value=\"20\" />\n"
        "            <parameter name=\"sun_phi\" value=\"0\" />\n"
        "            <parameter name=\"turbidity\" value=\"2\" />\n"
        "            <parameter name=\"horizon_shift\" value=\"0.1\" />\n"
        "        </environment_edf>\n"
        "        <environment_edf name=\"latlong\" model=\"latlong_map_environment_edf\">\n"
        "            <parameter name=\"radiance\" value=\"0.5\" />\n"
        "            <parameter name=\"horizontal_shift\" value=\"45\" />\n"
        "        </environment_edf>\n"
        "        <environment_edf name=\"mirrorball\" model=\"mirrorball_map_environment_edf\">\n"
        "            <parameter name=\"radiance\" value=\"0.5\" />\n"
        "        </environment_edf>\n"
        "        <environment_edf name=\"osl\" model=\"osl_environment_edf\" />\n"
        "        <environment name=\"environment\" model=\"generic_environment\">\n"
        "            <parameter name=\"environment_edf\" value=\"hosek\" />\n"
        "        </environment>\n"
        "        <assembly name=\"assembly\">\n"
        "            <light name=\"sun\" model=\"sun_light\">\n"
        "                <parameter name=\"environment_edf\" value=\"hosek\" />\n"
        "                <parameter name=\"turbidity\" value=\"2\" />\n"
        "                <parameter name=\"size_multiplier\" value=\"3\" />\n"
        "                <transform><rotation axis=\"1 0 0\" angle=\"-70\" /></transform>\n"
        "            </light>\n"
        "            <light name=\"omni\" model=\"max_omni_light\">\n"
        "                <parameter name=\"intensity\" value=\"2\" />\n"
        "                <parameter name=\"decay_start\" value=\"10\" />\n"
        "                <parameter name=\"decay_exponent\" value=\"1\" />\n"
        "                <transform><translation value=\"0 3 0\" /></transform>\n"
        "            </light>\n"
        "            <light name=\"spot\" model=\"max_spot_light\">\n"
        "                <parameter name=\"intensity\" value=\"2\" />\n"
        "                <parameter name=\"inner_angle\" value=\"20\" />\n"
        "                <parameter name=\"outer_angle\" value=\"40\" />\n"
        "                <parameter name=\"decay_start\" value=\"5\" />\n"
        "            </light>\n"
        "        </assembly>\n"
        "        <assembly_instance name=\"assembly_inst\" assembly=\"assembly\" />\n";

    // The transform that the scene text gives the sun, a rotation of -70 degrees about X. The two
    // have to be changed together.
    const Matrix4d SunMatrix = Matrix4d::make_rotation(Vector3d(1.0, 0.0, 0.0), deg_to_rad(-70.0));

    // Leaves out the header comment so that the files compared hold project content only, and
    // returns whether the writer succeeded.
    bool write(Project& project, const std::string& path)
    {
        return ProjectFileWriter::write(project, path.c_str(), ProjectFileWriter::OmitHeaderComment);
    }

    // The project goes from input to first to second. The input itself is not compared, because
    // its text is composed by hand and need not have the layout that the writer produces.
    TEST_CASE(Read_GivenTheNewModels_ReadsThemAndWritesThemTheSameAgain)
    {
        const std::string directory = "unit tests/outputs/test_lightandenvironmentprojects";
        Read read = project_file_test::write_and_read("test_lightandenvironmentprojects", "input.lanterrow", project_file_test::make_project(SceneContent));
        ASSERT_TRUE(read.m_project.get() != nullptr);

        ASSERT_TRUE(write(*read.m_project, directory + "/first.lanterrow"));
        // Reads the first output back, so that the second file and all the checks on the scene
        // rest on data that has been through the writer once.
        Read first(directory + "/first.lanterrow", ProjectFileReader::Defaults);
        ASSERT_TRUE(first.m_project.get() != nullptr);
        ASSERT_TRUE(write(*first.m_project, directory + "/second.lanterrow"));
        // Equal files show that writing is stable, but not that it is complete: a parameter lost
        // on the first pass would be missing from both. The checks on models and parameters below
        // cover that gap.
        EXPECT_TRUE(compare_text_files(directory + "/first.lanterrow", directory + "/second.lanterrow"));

        const Scene& scene = *first.m_project->get_scene();
        // Names paired with the models they must still have after the round trip, one for each
        // environment EDF in the scene text.
        const struct { const char* m_name; const char* m_model; } edfs[] =
        {
            { "hosek", "hosek_environment_edf" },
            { "preetham", "preetham_environment_edf" },
            { "latlong", "latlong_map_environment_edf" },
            { "mirrorball", "mirrorball_map_environment_edf" },
            { "osl", "osl_environment_edf" }
        };

        for (const auto& edf : edfs)
        {
            const EnvironmentEDF* env_edf = scene.environment_edfs().get_by_name(edf.m_name);
            // Asserted because the next line dereferences the pointer; an EDF that was dropped
            // ends the case here instead of crashing it.
            ASSERT_TRUE(env_edf != nullptr);
            EXPECT_EQ(std::string(edf.m_model), env_edf->get_model());
        }

        // Fetched as text, so the comparison is exact and shows that "0.2" was kept as it was
        // written, with no rounding or reformatting.
        EXPECT_EQ(std::string("0.2"), scene.environment_edfs().get_by_name("hosek")->get_parameters().get<std::string>("ground_albedo"));
        EXPECT_EQ(std::string("45"), scene.environment_edfs().get_by_name("latlong")->get_parameters().get<std::string>("horizontal_shift"));

        const Assembly& assembly = *scene.assemblies().get_by_name("assembly");
        EXPECT_EQ(std::string("sun_light"), assembly.lights().get_by_name("sun")->get_model());
        EXPECT_EQ(std::string("max_omni_light"), assembly.lights().get_by_name("omni")->get_model());
        EXPECT_EQ(std::string("max_spot_light"), assembly.lights().get_by_name("spot")->get_model());
        EXPECT_EQ(std::string("1"), assembly.lights().get_by_name("omni")->get_parameters().get<std::string>("decay_exponent"));
        // The link from the sun to its sky is stored as the name of the environment EDF, so this
        // string is what has to survive.
        EXPECT_EQ(std::string("hosek"), assembly.lights().get_by_name("sun")->get_parameters().get<std::string>("environment_edf"));
        // Compared with a tolerance, since the matrix comes from trigonometry and passes through
        // text on its way to the file and back.
        EXPECT_FEQ(SunMatrix, assembly.lights().get_by_name("sun")->get_transform().get_local_to_parent());
    }

    // The sky puts its sun at theta 50 and phi 60 and is itself rotated by 30 degrees, which does
    // not match the -70 degrees set on the light. A render that overwrote the light's own
    // transform would therefore be noticed.
    TEST_CASE(Write_AfterARender_KeepsTheTransformSetOnASunBoundToASky)
    {
        const std::string directory = "unit tests/outputs/test_lightandenvironmentprojects";
        Read read = project_file_test::write_and_read("test_lightandenvironmentprojects", "rendered.lanterrow", project_file_test::make_project(SceneContent));
        ASSERT_TRUE(read.m_project.get() != nullptr);

        const environment_edf_test::SmallRender render(*read.m_project);
        // The result matters to the test: after a render that failed early, the sun might never
        // have been turned, and the checks below would pass without proving anything.
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_status);

        // The sky turned the light during the render, in its effective transform only.
        const Light& sun = *read.m_project->get_scene()->assemblies().get_by_name("assembly")->lights().get_by_name("sun");
        // First check, in memory: the transform held by the light is still the one that was read.
        EXPECT_FEQ(SunMatrix, sun.get_transform().get_local_to_parent());

        // Saves the same project object that was rendered, so anything the render left in it could
        // reach the file.
        ASSERT_TRUE(write(*read.m_project, directory + "/after_render.lanterrow"));
        const Read saved(directory + "/after_render.lanterrow", ProjectFileReader::Defaults);
        ASSERT_TRUE(saved.m_project.get() != nullptr);

        const Light& saved_sun = *saved.m_project->get_scene()->assemblies().get_by_name("assembly")->lights().get_by_name("sun");
        // Second check, on the file: the light in memory can be right while the writer stores the
        // effective transform. Each render followed by a save would then replace the user's
        // setting with the direction of the sky.
        EXPECT_FEQ(SunMatrix, saved_sun.get_transform().get_local_to_parent());
    }
}
