/*
 * Exercises the OSL environment EDF with no shader group, with a group that is already built, and
 * with a group whose shader does not exist. The first two cases query a scene made in memory for
 * radiance and density; the last goes through a project file and a render, since its error appears
 * only when rendering is set up. In both queried cases the density is that of the uniform sphere,
 * so it does not follow the radiance.
 */
#include "renderer/kernel/shading/closures.h"
#include "renderer/meta/tests/environmentedftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <string>

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_OSL)
{
    using namespace foundation;
    using namespace renderer;
    using namespace renderer::environment_edf_test;

    TEST_CASE(Evaluate_WithoutAShaderGroup_IsBlackAndSamplesTheSphereUniformly)
    {
        // The turn of 0.6 radians about a tilted axis makes local and world directions differ,
        // which must change neither the black radiance nor the uniform density.
        const EnvironmentScene scene(
            "osl_environment_edf", ParamArray(),
            single_key(Matrix4d::make_rotation(normalize(Vector3d(1.0, 2.0, 0.5)), 0.6)));
        // The whole text is compared, so a second warning fails the test as surely as a missing
        // one.
        EXPECT_EQ(
            "warning: environment edf \"/scene/env_edf\" has no shader group bound to \"osl_background\"; "
            "the environment is black.\n",
            global_log_test::problems(scene.log()));
        EXPECT_EQ(std::string(), run_environment_edf_harness(scene));

        DynamicSpectrum31f value;
        float probability;
        // Black does not mean unsampled: the density stays 1 / (4 pi), about 0.0796, while the
        // radiance is zero.
        scene.env_edf().evaluate(scene.shading_context(), Vector3f(0.0f, 0.0f, 1.0f), value, probability);
        EXPECT_EQ(0.0f, value[0]);
        EXPECT_EQ(RcpFourPi<float>(), probability);
    }

    TEST_CASE(Evaluate_GivenABuiltBackgroundGroup_GivesItsColour)
    {
        // A group built by a shading system of its own, whose shader emits a background colour.
        const auto_release_ptr<Project> other = scene_test::make_project();
        // The group below is made by this context's shading system, so the context is declared
        // before the scene and is destroyed after it.
        shading_context_test::ThreadContext builder(*other);

        // The EDF finds its group by name, so the parameter value and the name given to the
        // inserted group must both be "background".
        const EnvironmentScene scene(
            "osl_environment_edf",
            ParamArray().insert("osl_background", "background"),
            TransformSequence(),
            [&](TestSceneBase& base)
            {
                base.m_scene.shader_groups().insert(
                    shading_test::make_shader_group(
                        builder.get_shading_system(), "background",
                        "shader background() { Ci = color(0.2, 0.3, 0.4) * background(); }"));
            });
        EXPECT_EQ(std::string(), global_log_test::problems(scene.log()));

        // The shader ignores direction, so a single arbitrary one is enough to check the colour.
        const DynamicSpectrum31f value = scene.radiance_spectrum(Vector3f(0.3f, -0.5f, 1.0f));
        EXPECT_FEQ(0.2f, value[0]);
        EXPECT_FEQ(0.3f, value[1]);
        EXPECT_FEQ(0.4f, value[2]);
        EXPECT_EQ(RcpFourPi<float>(), scene.env_edf().evaluate_pdf(Vector3f(0.0f, 1.0f, 0.0f)));
    }

    TEST_CASE(Render_GivenGroupWithAShaderOSLCannotFind_FailsNamingTheShader)
    {
        // The names form a chain: the environment refers to "sky", whose parameter refers to
        // "sky_group", whose one layer asks for a shader that cannot be found.
        project_file_test::Read read =
            project_file_test::write_and_read(
                "test_oslenvironmentedf",
                "shader_layer.lanterrow",
                project_file_test::make_project(
                    "        <shader_group name=\"sky_group\">\n"
                    "            <shader type=\"shader\" name=\"lw_no_such_sky\" layer=\"sky_layer\" />\n"
                    "        </shader_group>\n"
                    "        <environment_edf name=\"sky\" model=\"osl_environment_edf\">\n"
                    "            <parameter name=\"osl_background\" value=\"sky_group\" />\n"
                    "        </environment_edf>\n"
                    "        <environment name=\"environment\" model=\"generic_environment\">\n"
                    "            <parameter name=\"environment_edf\" value=\"sky\" />\n"
                    "        </environment>\n"));
        // Reading has to succeed although the shader is missing, because the failure under test
        // belongs to the render.
        ASSERT_TRUE(read.m_project.get() != nullptr);

        const SmallRender render(*read.m_project);
        // The device cannot start: the render stops before any frame.
        EXPECT_NEQ(MasterRenderer::RenderingResult::Succeeded, render.m_status);
        // The message is searched for rather than compared with the whole log, so other lines may
        // surround it.
        EXPECT_NEQ(
            std::string::npos,
            render.m_log.find("error: error adding shader \"lw_no_such_sky\" for layer \"sky_layer\".\n"));
    }
}
