/*
 * Checks the two built-in environment shaders by evaluating them for single rays, without
 * rendering a frame. ShaderScene lets a test put textures, colours or environment EDFs into a
 * scene, then creates the shader by its model name next to them; all of this has to happen inside
 * its constructor, before the shader is evaluated. Its evaluate() hands the shader the scene's
 * shading context, a sample position and a direction, and returns the main colour with the shading
 * components for the test to compare. The registrar test works on the factories alone and needs no
 * scene.
 */
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/environmentshader/environmentshaderfactoryregistrar.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <string>

using namespace foundation;
using namespace renderer;

namespace environmentshader_test
{
    using shading_context_test::BegunScene;

    // An environment shader of a built-in model in a scene that has begun, after the
    // setup filled it.
    class ShaderScene
    {
      public:
        // The lambda captures the arguments by reference, so it may run only while this
        // constructor does. The setup comes first, which puts the entities that params name into
        // the scene before the shader that refers to them.
        ShaderScene(const char* model, const ParamArray& params, const BegunScene::Setup& setup = BegunScene::Setup())
          : m_scene(
                [&](TestSceneBase& base)
                {
                    // The default Setup is empty and cannot be called, so a shader that needs no
                    // other entity skips this step.
                    if (setup)
                        setup(base);

                    // The braces matter: with parentheses, this line would declare a function
                    // instead of a registrar.
                    const EnvironmentShaderFactoryRegistrar registrar{SearchPaths()};
                    auto_release_ptr<EnvironmentShader> shader = registrar.lookup(model)->create("shader", params);
                    // Taken before the insertion, because auto_release_ptr gives up its object
                    // when it is passed on. From then on the scene owns the shader and m_shader
                    // only observes it.
                    m_shader = shader.get();
                    base.m_scene.environment_shaders().insert(shader);
                })
        {
        }

        EnvironmentShader& shader()
        {
            return *m_shader;
        }

        BegunScene& scene()
        {
            return m_scene;
        }

        // Both outputs are kept because the shaders differ in them: the background shader leaves
        // the emission at zero, while the EDF shader puts the radiance there as well as into the
        // main colour.
        struct Result
        {
            ShadingResult       m_shading_result;
            ShadingComponents   m_shading_components;
        };

        // What the shader gives for an escaping ray of that direction, of a sample at
        // that position in normalised device coordinates.
        Result evaluate(const Vector2d& sample_position, const Vector3d& direction = Vector3d(0.0, 0.0, -1.0)) const
        {
            Result result;
            // No test expects a channel of -1, so a compared channel that the shader fails to
            // write shows up as a mismatch.
            result.m_shading_result.m_main = Color4f(-1.0f);
            AOVComponents aov_components;

            // The pixel is (0, 0) in every call, so a colour that changes over the frame has to
            // come from the sample position. The AOV components are needed for the call and
            // dropped afterwards.
            m_shader->evaluate(
                m_scene.shading_context(),
                PixelContext(Vector2i(0), sample_position),
                direction,
                result.m_shading_result,
                result.m_shading_components,
                aov_components);

            return result;
        }

      private:
        // Set while the scene is filled.
        EnvironmentShader*  m_shader;
        // Has to stay below m_shader: members are built in the order of their declaration, and
        // building the scene assigns m_shader. An initialiser on a pointer declared after the
        // scene would wipe out that value.
        BegunScene          m_scene;
    };
}

TEST_SUITE(Renderer_Modeling_EnvironmentShader_BackgroundEnvironmentShader)
{
    using namespace environmentshader_test;

    TEST_CASE(Evaluate_GivenUniformColor_ShowsItWhateverTheDirection)
    {
        // Alpha is left out, so the 1 expected below is the shader's default.
        const ShaderScene scene("background_environment_shader", ParamArray().insert("color", "0.5"));

        // The directions all have unit length, for instance 0.36 + 0.64 = 1 for the last one. The
        // sample position stays fixed, so the direction is all that varies.
        for (const Vector3d& direction : { Vector3d(0.0, 0.0, -1.0), Vector3d(0.0, 1.0, 0.0), Vector3d(0.6, -0.8, 0.0) })
        {
            const ShaderScene::Result result = scene.evaluate(Vector2d(0.3, 0.9), direction);
            EXPECT_EQ(Color4f(0.5f, 0.5f, 0.5f, 1.0f), result.m_shading_result.m_main);
            EXPECT_EQ(0.0f, result.m_shading_components.m_emission[0]);
        }
    }

    TEST_CASE(Evaluate_GivenTexture_LaysItOverTheFrameWithItsVAxisUpward)
    {
        // Not const, because shader() and scene() are not const members. The colour input names
        // the texture instance rather than the texture, so the setup has to create both.
        ShaderScene scene(
            "background_environment_shader",
            ParamArray().insert("color", "backplate_inst").insert("alpha", "0.25"),
            [](TestSceneBase& base)
            {
                // Red grows with x and green with y, so swapped or flipped axes give a different
                // colour.
                base.m_scene.textures().insert(
                    texture_test::make_texture(
                        "backplate", texture_test::make_canvas(8, 8, 4, 4),
                        [](std::size_t x, std::size_t y) { return Color4f(x / 8.0f, y / 8.0f, 0.25f, 1.0f); }));
                base.create_texture_instance("backplate_inst", "backplate");
            });

        const Source* color = scene.shader().get_inputs().source("color");
        ASSERT_TRUE(color != nullptr);

        struct Row
        {
            Vector2d    m_sample_position;
            Vector2f    m_expected_uv;
        };

        // u is the horizontal position as it stands and v is one minus the vertical one: the last
        // row maps (0.25, 0.875) to (0.25, 1 - 0.875) = (0.25, 0.125). Its two coordinates differ,
        // so it also catches a swap of the axes.
        const Row rows[] =
        {
            { Vector2d(0.0, 0.0), Vector2f(0.0f, 1.0f) },
            { Vector2d(1.0, 1.0), Vector2f(1.0f, 0.0f) },
            { Vector2d(0.25, 0.875), Vector2f(0.25f, 0.125f) }
        };

        for (const Row& row : rows)
        {
            Color3f expected;
            // Reading the expected colour through the shader's own source puts the same filtering
            // and colour conversion on both sides, so the comparison tests just the coordinates.
            color->evaluate(scene.scene().shading_context().get_texture_cache(), SourceInputs(row.m_expected_uv), expected);

            const ShaderScene::Result result = scene.evaluate(row.m_sample_position);
            EXPECT_FEQ(expected, result.m_shading_result.m_main.rgb());
            // The texture has an alpha of 1 everywhere, so 0.25 has to come from the alpha
            // parameter.
            EXPECT_EQ(0.25f, result.m_shading_result.m_main.a);
        }
    }

    TEST_CASE(Evaluate_GivenSpectralColorWithNegativeGreen_ShowsGreenZero)
    {
        // Stands before the scene so that the colour entity and the shader are set up in spectral
        // mode. It also outlives the scene, since locals are destroyed in reverse order.
        const source_test::ScopedSpectrumMode spectral(DynamicSpectrumMode::Spectral);

        // All the light at 700 nm, whose linear RGB has a negative green.
        DynamicSpectrum31f deep_red(0.0f);
        // The last of 31 samples, which start at 400 nm and are 10 nm apart: 400 + 30 * 10 = 700.
        deep_red[30] = 1.0f;

        const ShaderScene scene(
            "background_environment_shader",
            ParamArray().insert("color", "deep_red"),
            [&deep_red](TestSceneBase& base) { base.create_color_entity("deep_red", deep_red); });

        RegularSpectrum31f spectrum(0.0f);
        spectrum[30] = 1.0f;
        const Color3f unclamped = ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, spectrum));
        // Guards the premise: if the green were not negative, the zero expected below would say
        // nothing about clamping.
        ASSERT_TRUE(unclamped.g < 0.0f);

        const ShaderScene::Result result = scene.evaluate(Vector2d(0.5));
        // Red is compared with its unclamped value, so cutting off the negative green must not
        // rescale it.
        EXPECT_FEQ(unclamped.r, result.m_shading_result.m_main.r);
        EXPECT_EQ(0.0f, result.m_shading_result.m_main.g);
        EXPECT_EQ(1.0f, result.m_shading_result.m_main.a);
    }
}

TEST_SUITE(Renderer_Modeling_EnvironmentShader_EDFEnvironmentShader)
{
    using namespace environmentshader_test;

    TEST_CASE(Evaluate_ShowsTheRadianceOfTheEnvironmentEDFAsEmission)
    {
        // The shader finds its EDF by name, so environment_edf has to match the name that the
        // setup gives the entity.
        const ShaderScene scene(
            "edf_environment_shader",
            ParamArray().insert("environment_edf", "env_edf").insert("alpha_value", "0.4"),
            [](TestSceneBase& base)
            {
                base.m_scene.environment_edfs().insert(
                    ConstantEnvironmentEDFFactory().create("env_edf", ParamArray().insert("radiance", "1.0")));
            });

        const ShaderScene::Result result = scene.evaluate(Vector2d(0.5), Vector3d(0.0, 0.6, 0.8));
        EXPECT_EQ(Color4f(1.0f, 1.0f, 1.0f, 0.4f), result.m_shading_result.m_main);

        // The main colour holds only RGB, so the emission is checked sample by sample over the
        // current size of the spectrum.
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            EXPECT_EQ(1.0f, result.m_shading_components.m_emission[i]);
    }

    TEST_CASE(OnFrameBegin_GivenMissingEnvironmentEDF_FailsNamingIt)
    {
        // An unknown EDF name does not keep the shader from being created; the failure appears
        // when a frame begins.
        ShaderScene scene("edf_environment_shader", ParamArray().insert("environment_edf", "nowhere"));

        // Starts as true, so the test passes only if on_frame_begin() really returns false.
        bool result = true;
        const std::string log =
            global_log_test::logged(
                [&]()
                {
                    // Called on the shader directly, with a null parent, so that its result and
                    // its messages are seen apart from those of the scene's construction above.
                    OnFrameBeginRecorder recorder;
                    result = scene.shader().on_frame_begin(scene.scene().base().m_project, nullptr, recorder);
                });

        EXPECT_FALSE(result);
        // The whole log is compared, so any further message would fail the test too.
        EXPECT_EQ(
            std::string(
                "error: while preparing environment edf \"/scene/shader\" for rendering a frame: "
                "cannot find environment edf \"nowhere\".\n"),
            log);
    }

    TEST_CASE(Registrar_ListsBothShadersWithTheirMetadata)
    {
        const EnvironmentShaderFactoryRegistrar registrar{SearchPaths()};

        const IEnvironmentShaderFactory* background = registrar.lookup("background_environment_shader");
        const IEnvironmentShaderFactory* edf = registrar.lookup("edf_environment_shader");
        // Has to stop the test on a null factory, as both pointers are dereferenced below.
        ASSERT_TRUE(background != nullptr && edf != nullptr);

        EXPECT_FALSE(background->get_model_metadata().strings().exist("default_model"));
        EXPECT_EQ(std::string("true"), edf->get_model_metadata().strings().get("default_model"));
        EXPECT_EQ(std::string("Environment EDF-Based Environment Shader"), edf->get_model_metadata().strings().get("label"));

        const DictionaryArray background_inputs = background->get_input_metadata();
        // Asserted before the entries are indexed; the order of the inputs is part of what is
        // checked.
        ASSERT_EQ(2, background_inputs.size());
        EXPECT_EQ(std::string("0.5"), background_inputs[0].strings().get("default"));
        EXPECT_EQ(std::string("hard"), background_inputs[1].dictionaries().get("max").strings().get("type"));

        const DictionaryArray edf_inputs = edf->get_input_metadata();
        ASSERT_EQ(2, edf_inputs.size());
        EXPECT_EQ(std::string("entity"), edf_inputs[0].strings().get("type"));
        EXPECT_FALSE(edf_inputs[0].strings().exist("default"));
        EXPECT_EQ(std::string("alpha_value"), edf_inputs[1].strings().get("name"));

        // An empty ParamArray is enough for create(), even though the EDF input has no default.
        EXPECT_EQ(std::string("edf_environment_shader"), edf->create("shader", ParamArray())->get_model());
    }
}
