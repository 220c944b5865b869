/*
 * Tests the environment EDF models from their metadata and input checks through to the light they
 * return in a given direction. The first suite builds small scenes by hand and checks that
 * sampling, evaluation and the probability density agree. The later suites build an
 * EnvironmentScene from a model name, parameters and optional transform keys, then examine its log
 * and its radiance. Expected values are worked out by hand from the elevation of a direction above
 * the local horizon. The transform tests rely on a hemisphere that is either lit or black, so one
 * radiance shows which way the environment is turned.
 */
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/environmentedftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/constantenvironmentedf.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/gradientenvironmentedf.h"
#include "renderer/modeling/environmentedf/latlongmapenvironmentedf.h"
#include "renderer/modeling/environmentedf/mirrorballmapenvironmentedf.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_EnvironmentEDF)
{
    // Makes the EDF with the factory, names it "env_edf", and makes it the EDF of the
    // scene's environment.
    template <typename Factory>
    EnvironmentEDF* add_environment_edf(Scene& scene, const ParamArray& params)
    {
        auto_release_ptr<EnvironmentEDF> env_edf = Factory().create("env_edf", params);
        // Keep the raw pointer now: insert() empties env_edf, while the scene keeps the object
        // alive for the caller.
        EnvironmentEDF* result = env_edf.get();
        scene.environment_edfs().insert(env_edf);

        // The environment refers to its EDF by name, so the name passed here has to match an
        // entity in the scene's environment EDFs.
        scene.set_environment(
            EnvironmentFactory::create(
                "environment",
                ParamArray().insert("environment_edf", result->get_name())));

        return result;
    }

    class ConstantEnvironmentEDFTestScene
      : public TestSceneBase
    {
      public:
        EnvironmentEDF* m_env_edf;

        ConstantEnvironmentEDFTestScene()
        {
            // The radiance parameter below names this color, so the two strings must stay the
            // same.
            create_color_entity("blue", Color3f(0.2f, 0.5f, 0.9f));
            m_env_edf = add_environment_edf<ConstantEnvironmentEDFFactory>(m_scene, ParamArray().insert("radiance", "blue"));
        }
    };

    class GradientEnvironmentEDFTestScene
      : public TestSceneBase
    {
      public:
        EnvironmentEDF* m_env_edf;

        GradientEnvironmentEDFTestScene()
        {
            // Red lies at the horizon and green at the zenith. The two colors differ in their
            // channels, so a blend weighted differently in two methods changes the spectrum.
            create_color_entity("red", Color3f(1.0f, 0.2f, 0.2f));
            create_color_entity("green", Color3f(0.2f, 1.0f, 0.2f));
            m_env_edf =
                add_environment_edf<GradientEnvironmentEDFFactory>(
                    m_scene,
                    ParamArray()
                        .insert("horizon_radiance", "red")
                        .insert("zenith_radiance", "green"));
        }
    };

    // A grey ramp across a 5 x 5 image, black on the left and white on the right: the
    // texel (x, y) holds x / 4.
    auto_release_ptr<Texture> make_horizontal_gradient_texture(const char* name)
    {
        // The pointer returned by make_texture() gives up the object through release(), and the
        // new Texture pointer becomes its only owner.
        return
            auto_release_ptr<Texture>(
                texture_test::make_texture(
                    name,
                    texture_test::make_canvas(5, 5, 5, 5, 3),
                    [](const std::size_t x, const std::size_t y)
                    {
                        // Dividing by 4 rather than by the width of 5 makes the last column reach
                        // full white: x = 0, 2 and 4 give 0, 0.5 and 1. The row y plays no part.
                        const float value = static_cast<float>(x) / 4.0f;
                        return Color4f(value, value, value, 1.0f);
                    }).release());
    }

    // The scene of a map EDF reading the ramp.
    template <typename Factory>
    class MapEnvironmentEDFTestScene
      : public TestSceneBase
    {
      public:
        EnvironmentEDF* m_env_edf;

        MapEnvironmentEDFTestScene()
        {
            // The EDF names the texture instance and the instance names the texture, so the chain
            // is built starting from the texture.
            m_scene.textures().insert(make_horizontal_gradient_texture("horiz_gradient_texture"));
            create_texture_instance("horiz_gradient_texture_inst", "horiz_gradient_texture");
            m_env_edf = add_environment_edf<Factory>(m_scene, ParamArray().insert("radiance", "horiz_gradient_texture_inst"));
        }
    };

    using LatLongMapEnvironmentEDFTestScene = MapEnvironmentEDFTestScene<LatLongMapEnvironmentEDFFactory>;
    using MirrorBallMapEnvironmentEDFTestScene = MapEnvironmentEDFTestScene<MirrorBallMapEnvironmentEDFFactory>;

    // One rendering thread over the test scene, which has begun.
    template <typename TestScene>
    class Fixture
      : public StaticTestSceneContext<TestScene>
    {
      public:
        // The base class is built first, so the project exists when the thread context receives
        // it. The explicit this-> is required because the base depends on a template parameter.
        Fixture()
          : m_thread(this->get_project())
        {
        }

        // Draws one direction with sample(), then asks evaluate() and evaluate_pdf() about that
        // same direction. The density and each spectrum component must match within a tolerance of
        // 1.0e-6. A single fixed sample point is used, so this checks agreement at one direction
        // and not over the whole sphere.
        bool check_consistency(const EnvironmentEDF& env_edf) const
        {
            const ShadingContext& shading_context = m_thread.get();

            DynamicSpectrum31f value(1.0f);
            Vector3f outgoing;
            float probability;
            env_edf.sample(shading_context, Vector2f(0.3f, 0.7f), outgoing, value, probability);

            // A separate spectrum, so that evaluate() can't pass by leaving the values of sample()
            // in place.
            DynamicSpectrum31f value2(1.0f);
            env_edf.evaluate(shading_context, outgoing, value2);

            const float pdf = env_edf.evaluate_pdf(outgoing);

            if (!feq(probability, pdf, 1.0e-6f))
                return false;

            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            {
                if (!feq(value[i], value2[i], 1.0e-6f))
                    return false;
            }

            return true;
        }

      private:
        shading_context_test::ThreadContext m_thread;
    };

    // The fixture derives from the scene's context, which is how m_env_edf, set by the scene's
    // constructor, can be used directly in the test body.
    TEST_CASE_F(CheckConstantEnvironmentEDFConsistency, Fixture<ConstantEnvironmentEDFTestScene>)
    {
        EXPECT_TRUE(check_consistency(*m_env_edf));
    }

    TEST_CASE_F(CheckGradientEnvironmentEDFConsistency, Fixture<GradientEnvironmentEDFTestScene>)
    {
        EXPECT_TRUE(check_consistency(*m_env_edf));
    }

    TEST_CASE_F(CheckLatLongMapEnvironmentEDFConsistency, Fixture<LatLongMapEnvironmentEDFTestScene>)
    {
        EXPECT_TRUE(check_consistency(*m_env_edf));
    }

    TEST_CASE_F(CheckMirrorBallMapEnvironmentEDFConsistency, Fixture<MirrorBallMapEnvironmentEDFTestScene>)
    {
        EXPECT_TRUE(check_consistency(*m_env_edf));
    }
}

namespace environmentedf_test
{
    using namespace renderer::environment_edf_test;

    // Counts matches by restarting the search one character after the start of the last one, so
    // overlapping matches count too: "aa" occurs twice in "aaa". Text without a match gives 0.
    std::size_t count_occurrences(const std::string& text, const std::string& what)
    {
        std::size_t result = 0;
        for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1))
            ++result;
        return result;
    }

    // The whole message with its trailing newline, as the log holds it. It includes the path of
    // the EDF, so it only matches an EDF named "env_edf" that belongs to the scene.
    const char* const TransformWarning =
        "warning: transforms of environment edf \"/scene/env_edf\" must be pure rotations and flips but have "
        "scaling and/or translation components; these will be ignored.\n";
}

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_SimpleModels)
{
    using namespace environmentedf_test;

    // A turn of 0.9 radians about an axis that lies along none of the coordinate axes, so all
    // three coordinates get mixed. The axis is normalized because a rotation matrix built from an
    // axis and an angle needs a unit axis.
    const Matrix4d Turned = Matrix4d::make_rotation(normalize(Vector3d(0.4, 0.2, 1.0)), 0.9);

    TEST_CASE(AllModels_PassTheHarnessUnderAnyRotation)
    {
        struct Row
        {
            const char*     m_model;
            ParamArray      m_params;
        };

        const Row rows[] =
        {
            { "constant_environment_edf", ParamArray().insert("radiance", "0.6") },
            { "constant_hemisphere_environment_edf", ParamArray().insert("upper_hemi_radiance", "0.7").insert("lower_hemi_radiance", "0.2") },
            { "gradient_environment_edf", ParamArray().insert("horizon_radiance", "0.3").insert("zenith_radiance", "0.9") }
        };

        for (const Row& row : rows)
        {
            // The identity shows a model's own behaviour, and the rotation adds the conversion
            // between world and local directions.
            for (const Matrix4d& matrix : { Matrix4d::make_identity(), Turned })
            {
                const EnvironmentScene scene(row.m_model, row.m_params, single_key(matrix));
                // A pure rotation must not cause a warning, so the log has to be empty. The
                // harness also reports through a string, and an empty one means that it found
                // nothing to complain about.
                EXPECT_EQ(std::string(), scene.log());
                EXPECT_EQ(std::string(), run_environment_edf_harness(scene));
            }
        }
    }

    // Covers zenith, nadir, horizon and the directions in between. The gradient treats up and down
    // alike, while the hemisphere model counts the horizon as part of its upper half.
    TEST_CASE(Evaluate_GivesTheRadianceOfTheElevation)
    {
        struct Row
        {
            const char*     m_model;
            Vector3f        m_direction;
            float           m_expected;
        };

        // The sine and the cosine of 45 degrees, about 0.7071. The gradient blends by angle, so
        // halfway up it gives 0.3 + 0.5 * (0.9 - 0.3) = 0.6. Blending by height would give about
        // 0.3 + 0.7071 * 0.6 = 0.724 and fail.
        const float Diagonal = std::sqrt(0.5f);

        const Row rows[] =
        {
            { "constant_environment_edf", Vector3f(0.3f, -0.8f, 0.1f), 0.6f },
            { "constant_hemisphere_environment_edf", Vector3f(0.0f, 1.0f, 0.0f), 0.7f },
            { "constant_hemisphere_environment_edf", Vector3f(1.0f, 0.0f, 0.0f), 0.7f },    // on the horizon
            { "constant_hemisphere_environment_edf", Vector3f(0.0f, -0.1f, 1.0f), 0.2f },
            { "gradient_environment_edf", Vector3f(0.0f, 1.0f, 0.0f), 0.9f },
            { "gradient_environment_edf", Vector3f(0.0f, -1.0f, 0.0f), 0.9f },
            { "gradient_environment_edf", Vector3f(0.0f, 0.0f, 1.0f), 0.3f },
            { "gradient_environment_edf", Vector3f(Diagonal, Diagonal, 0.0f), 0.6f },
            { "gradient_environment_edf", Vector3f(0.0f, -Diagonal, Diagonal), 0.6f }
        };

        // One set serves all the models in the table, since their input names don't overlap.
        const ParamArray params =
            ParamArray()
                .insert("radiance", "0.6")
                .insert("upper_hemi_radiance", "0.7")
                .insert("lower_hemi_radiance", "0.2")
                .insert("horizon_radiance", "0.3")
                .insert("zenith_radiance", "0.9");

        for (const Row& row : rows)
        {
            const EnvironmentScene scene(row.m_model, params);
            EXPECT_FEQ_EPS(row.m_expected, scene.radiance(row.m_direction), 1.0e-6f);
            // The density is that of uniform sampling over the full sphere, 1 / (4 * pi), whatever
            // the model or direction. Some rows are not unit vectors, hence the normalization.
            EXPECT_FEQ(RcpFourPi<float>(), scene.env_edf().evaluate_pdf(normalize(row.m_direction)));
        }

        // A direction a rounding error past the zenith still has its radiance.
        const EnvironmentScene gradient("gradient_environment_edf", params);
        // The literal rounds to the next float above 1, where acos() and asin() return NaN.
        // Calling evaluate() directly passes the direction on exactly as written, so an elevation
        // computed without a clamp would turn the radiance into NaN.
        DynamicSpectrum31f value;
        gradient.env_edf().evaluate(gradient.shading_context(), Vector3f(0.0f, 1.0000001f, 0.0f), value);
        EXPECT_FEQ(0.9f, value[0]);
    }

    // The sample point (0, 0) is a corner of the unit square and must map to a usable direction,
    // straight up, with finite results.
    TEST_CASE(Sample_GivenOrigin_DrawsTheZenith)
    {
        const EnvironmentScene scene("constant_environment_edf", ParamArray().insert("radiance", "0.6"));

        Vector3f outgoing;
        DynamicSpectrum31f value;
        float probability;
        scene.env_edf().sample(scene.shading_context(), Vector2f(0.0f, 0.0f), outgoing, value, probability);

        EXPECT_FEQ(Vector3f(0.0f, 1.0f, 0.0f), outgoing);
        EXPECT_EQ(0.6f, value[0]);
        // This is 1 / (4 * pi) as a float. The comparison is exact, so a change in how the
        // constant is computed or rounded can break it.
        EXPECT_EQ(0.07957747f, probability);
    }

    TEST_CASE(OnFrameBegin_GivenNoEmission_WarnsOnlyWhenNothingIsEmitted)
    {
        const std::string Warning =
            "warning: \"/scene/env_edf\" does not emit any light and will slow down rendering without contributing to the lighting.\n";

        struct Row
        {
            const char*     m_model;
            ParamArray      m_params;
            bool            m_expected_warning;
        };

        // The models with two inputs appear once with a single black input and once with both
        // black. One input above zero is enough to keep the warning away.
        const Row rows[] =
        {
            { "constant_environment_edf", ParamArray().insert("radiance", "0"), true },
            { "constant_hemisphere_environment_edf", ParamArray().insert("upper_hemi_radiance", "0").insert("lower_hemi_radiance", "0.3"), false },
            { "constant_hemisphere_environment_edf", ParamArray().insert("upper_hemi_radiance", "0").insert("lower_hemi_radiance", "0"), true },
            { "gradient_environment_edf", ParamArray().insert("horizon_radiance", "0.1").insert("zenith_radiance", "0"), false },
            { "gradient_environment_edf", ParamArray().insert("horizon_radiance", "0").insert("zenith_radiance", "0"), true }
        };

        for (const Row& row : rows)
        {
            const EnvironmentScene scene(row.m_model, row.m_params);
            // Counting shows that the message comes exactly once, and it ignores anything else the
            // log may contain.
            EXPECT_EQ(row.m_expected_warning ? 1 : 0, count_occurrences(scene.log(), Warning));
        }
    }

    TEST_CASE(OnFrameBegin_GivenVaryingInput_Fails)
    {
        const EnvironmentEDFFactoryRegistrar registrar{SearchPaths()};

        struct Row
        {
            const char*     m_model;
            const char*     m_varying_input;
        };

        const Row rows[] =
        {
            { "constant_environment_edf", "radiance" },
            { "constant_hemisphere_environment_edf", "lower_hemi_radiance" },
            { "gradient_environment_edf", "horizon_radiance" }
        };

        for (const Row& row : rows)
        {
            // The EDF is created without parameters and put in no scene, so its inputs are bound
            // by hand below and the message gives its path as "/env_edf".
            auto_release_ptr<EnvironmentEDF> env_edf = registrar.lookup(row.m_model)->create("env_edf", ParamArray());

            // Every input gets a source, but only the one under test varies. The others are plain
            // scalars, so they can't be the reason for the failure.
            for (const auto& input : env_edf->get_inputs())
            {
                // The casts give both branches the type Source*. The conditional operator finds no
                // common type for pointers to two sibling classes.
                Source* source =
                    std::string(input.name()) == row.m_varying_input
                        ? static_cast<Source*>(new source_test::VaryingSource())
                        : static_cast<Source*>(new ScalarSource(1.0f));
                env_edf->get_inputs().find(input.name()).bind(source);
            }

            // Starts as true so that the check below only passes if begin_frame() really ran and
            // returned false.
            bool result = true;
            const std::string log = global_log_test::logged([&]() { result = project_test::begin_frame(*env_edf); });

            EXPECT_FALSE(result);
            // The entire log is compared, so exactly one error is allowed, and it has to name the
            // varying input.
            EXPECT_EQ(
                "error: the \"" + std::string(row.m_varying_input) + "\" input of \"/env_edf\" must be bound to a scalar or a color.\n",
                log);
        }
    }

    TEST_CASE(Registrar_ListsTheModelsWithTheirMetadata)
    {
        const EnvironmentEDFFactoryRegistrar registrar{SearchPaths()};
        const EnvironmentEDFFactoryArray factories = registrar.get_factories();

        // The eight models are the two constant ones, the gradient and the five in the table
        // below. The size is asserted first because the next checks index into the array.
        ASSERT_EQ(8, factories.size());
        EXPECT_EQ(std::string("Per-Hemisphere Constant Environment EDF"), factories[1]->get_model_metadata().strings().get("label"));
        EXPECT_EQ(std::string("Constant environment"), factories[0]->get_model_metadata().strings().get("help"));

        struct Row
        {
            const char*                 m_model;
            const char*                 m_label;
            const char*                 m_help;         // null when the model has none
            std::vector<std::string>    m_inputs;
        };

        const std::vector<std::string> sky_inputs =
        {
            "sun_theta", "sun_phi", "turbidity", "turbidity_multiplier", "luminance_multiplier",
            "luminance_gamma", "saturation_multiplier", "horizon_shift"
        };
        // The lists are compared element by element, so order matters: the additional inputs come
        // after the shared ones.
        std::vector<std::string> hosek_inputs = sky_inputs;
        hosek_inputs.push_back("ground_albedo");
        const std::vector<std::string> map_inputs = { "radiance", "radiance_multiplier", "exposure", "exposure_multiplier" };
        std::vector<std::string> latlong_inputs = map_inputs;
        latlong_inputs.push_back("horizontal_shift");
        latlong_inputs.push_back("vertical_shift");

        const Row rows[] =
        {
            { "hosek_environment_edf", "Hosek-Wilkie Environment EDF", "Physical sky environment", hosek_inputs },
            { "preetham_environment_edf", "Preetham Environment EDF", "Physical sky environment", sky_inputs },
            { "latlong_map_environment_edf", "Latitude-Longitude Map Environment EDF", "Sky dome environment", latlong_inputs },
            { "mirrorball_map_environment_edf", "Mirror Ball Map Environment EDF", "Mirror ball image-based lighting environment", map_inputs },
            { "osl_environment_edf", "OSL Environment EDF", nullptr, { "osl_background" } }
        };

        for (const Row& row : rows)
        {
            // Asserted before use because an unknown model name would leave nothing to call.
            const IEnvironmentEDFFactory* factory = registrar.lookup(row.m_model);
            ASSERT_TRUE(factory != nullptr);

            const Dictionary model = factory->get_model_metadata();
            EXPECT_EQ(std::string(row.m_model), model.strings().get("name"));
            EXPECT_EQ(std::string(row.m_label), model.strings().get("label"));
            // Presence of the help text is compared first, so a model listed with null must have
            // no such entry at all. The text itself is read only when one is expected.
            EXPECT_EQ(row.m_help != nullptr, model.strings().exist("help"));
            if (row.m_help != nullptr)
                EXPECT_EQ(std::string(row.m_help), model.strings().get("help"));
            // Both sides are booleans, so the row for this one model requires the entry and the
            // other rows require its absence.
            EXPECT_EQ(std::string(row.m_model) == "hosek_environment_edf", model.strings().exist("default_model"));

            EXPECT_EQ(row.m_inputs, metadata_test::names_of(factory->get_input_metadata()));
            // The entity must report the same name as the one its factory was looked up by. The
            // temporary pointer keeps the entity alive until the comparison has been made.
            EXPECT_EQ(std::string(row.m_model), factory->create("env_edf", ParamArray())->get_model());
        }

        // Where the map models differ.
        const DictionaryArray mirror_ball = registrar.lookup("mirrorball_map_environment_edf")->get_input_metadata();
        // The positions follow map_inputs above: 0 is "radiance" and 2 is "exposure". The mirror
        // ball model accepts a color for its radiance and requires an exposure, and the
        // latitude-longitude model does neither.
        EXPECT_EQ(std::string("Colors"), mirror_ball[0].dictionaries().get("entity_types").strings().get("color"));
        EXPECT_EQ(std::string("required"), mirror_ball[2].strings().get("use"));
        const DictionaryArray latlong = registrar.lookup("latlong_map_environment_edf")->get_input_metadata();
        EXPECT_FALSE(latlong[0].dictionaries().get("entity_types").strings().exist("color"));
        EXPECT_EQ(std::string("optional"), latlong[2].strings().get("use"));

        const DictionaryArray gradient = registrar.lookup("gradient_environment_edf")->get_input_metadata();
        ASSERT_EQ(2, gradient.size());
        EXPECT_EQ(std::string("horizon_radiance"), gradient[0].strings().get("name"));
        EXPECT_EQ(std::string("0.7"), gradient[1].strings().get("default"));
        EXPECT_EQ(std::string("Colors"), gradient[1].dictionaries().get("entity_types").strings().get("color"));

        DictionaryArray sky;
        // Called on an empty array, so the positions checked next match sky_inputs: 0 is
        // "sun_theta", 2 is "turbidity", 3 is "turbidity_multiplier" and 7 is "horizon_shift".
        IEnvironmentEDFFactory::add_common_sky_input_metadata(sky);
        ASSERT_EQ(8, sky.size());
        EXPECT_EQ(std::string("sun_theta"), sky[0].strings().get("name"));
        EXPECT_EQ(std::string("hard"), sky[0].dictionaries().get("max").strings().get("type"));
        EXPECT_EQ(std::string("Texture Instances"), sky[2].dictionaries().get("entity_types").strings().get("texture_instance"));
        EXPECT_EQ(std::string("8.0"), sky[3].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("horizon_shift"), sky[7].strings().get("name"));
    }
}

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_Transform)
{
    using namespace environmentedf_test;

    // The upper half emits 1 and the lower half emits 0, so a radiance tells directly which local
    // hemisphere a world direction falls in.
    const ParamArray Hemispheres = ParamArray().insert("upper_hemi_radiance", "1").insert("lower_hemi_radiance", "0");

    // Local +Y turned onto world +Z.
    const Matrix4d Tilt = Matrix4d::make_rotation(Vector3d(1.0, 0.0, 0.0), HalfPi<double>());

    TEST_CASE(OnFrameBegin_GivenScalingAndTranslation_WarnsOnceAndLeavesTheUsersKeys)
    {
        TransformSequence keys;
        // Read from right to left: scale by 2, tilt, then translate. Only the tilt is meant to
        // affect the lighting.
        const Matrix4d scaled = Matrix4d::make_translation(Vector3d(1.0, 2.0, 3.0)) * Tilt * Matrix4d::make_scaling(Vector3d(2.0));
        keys.set_transform(0.0f, Transformd(scaled, inverse(scaled, 1.0e-14)));
        // The second key scales by a further 3, so by 6 in all, but has the same rotation as the
        // first. Two unsuitable keys must still give a single warning.
        keys.set_transform(2.0f, Transformd(scaled * Matrix4d::make_scaling(Vector3d(3.0)), inverse(scaled * Matrix4d::make_scaling(Vector3d(3.0)), 1.0e-14)));

        EnvironmentScene scene("constant_hemisphere_environment_edf", Hemispheres, keys);
        EXPECT_EQ(1, count_occurrences(scene.log(), TransformWarning));

        // The user's keys, as a project saved now would write them.
        ASSERT_EQ(2, scene.env_edf().get_transform_sequence().size());
        float time;
        Transformd transform;
        scene.env_edf().get_transform_sequence().get_transform(0, time, transform);
        EXPECT_EQ(0.0f, time);
        // The comparison is exact and includes scaling and translation, so a sequence replaced by
        // its cleaned rotation would fail here.
        EXPECT_EQ(scaled, transform.get_local_to_parent());

        // Seen through the rotation alone.
        EXPECT_EQ(1.0f, scene.radiance(Vector3f(0.0f, -0.3f, 1.0f)));
        // Undoing the tilt turns world z into local y. The direction above, (0, -0.3, 1), becomes
        // (0, 1, 0.3) and sees the lit half. This one has local y = -1 and sees the black half.
        EXPECT_EQ(0.0f, scene.radiance(Vector3f(0.0f, 0.3f, -1.0f)));

        // Every frame warns once again.
        EXPECT_EQ(1, count_occurrences(scene.begin_another_frame(), TransformWarning));
        // The second warning already implies that the first frame left the scaling in place, and
        // the key is read again to show that the second frame did too.
        scene.env_edf().get_transform_sequence().get_transform(0, time, transform);
        EXPECT_EQ(scaled, transform.get_local_to_parent());
    }

    TEST_CASE(OnFrameBegin_GivenRotationsAndFlips_KeepsThemSilently)
    {
        // Pairs a matrix with a world direction that must land in the lit hemisphere. The opposite
        // direction must then land in the black one.
        struct Row
        {
            Matrix4d    m_matrix;
            Vector3f    m_upper_direction;
        };

        const Row rows[] =
        {
            { Tilt, Vector3f(0.0f, -0.3f, 1.0f) },
            // A flip of local y: the upper hemisphere is below.
            { Matrix4d::make_scaling(Vector3d(1.0, -1.0, 1.0)), Vector3f(0.2f, -1.0f, 0.0f) },
            { Matrix4d::make_scaling(Vector3d(-1.0, 1.0, 1.0)), Vector3f(0.2f, 1.0f, 0.0f) }
        };

        for (const Row& row : rows)
        {
            // A flip has a determinant of -1, so it is not a rotation, yet it has to pass without
            // a warning. Flipping y takes (0.2, -1, 0) to local (0.2, 1, 0), while flipping x
            // leaves the hemispheres where they are.
            const EnvironmentScene scene("constant_hemisphere_environment_edf", Hemispheres, single_key(row.m_matrix));

            EXPECT_EQ(std::string(), scene.log());
            EXPECT_EQ(1.0f, scene.radiance(row.m_upper_direction));
            EXPECT_EQ(0.0f, scene.radiance(-row.m_upper_direction));
            // Sampling and evaluation must also agree under a mirrored transform, which reverses
            // handedness.
            EXPECT_EQ(std::string(), run_environment_edf_harness(scene));
        }
    }

    TEST_CASE(OnFrameBegin_GivenKeysAroundTimeZero_InterpolatesAtTimeZero)
    {
        // From no turn at time -1 to 120 degrees about x at time 1: 60 degrees at time 0.
        TransformSequence keys;
        // No key lies at time 0, so the transform used there has to come from between the two
        // keys.
        keys.set_transform(-1.0f, Transformd::make_identity());
        const Matrix4d turned = Matrix4d::make_rotation(Vector3d(1.0, 0.0, 0.0), deg_to_rad(120.0));
        keys.set_transform(1.0f, Transformd(turned, inverse(turned, 1.0e-14)));

        const EnvironmentScene scene(
            "gradient_environment_edf",
            ParamArray().insert("horizon_radiance", "0").insert("zenith_radiance", "1"),
            keys);

        const float c = std::cos(deg_to_rad(60.0f)), s = std::sin(deg_to_rad(60.0f));
        // With a turn of 60 degrees, local +Y points along (0, cos 60, sin 60), about (0, 0.5,
        // 0.866), and sees the zenith value of 1. Using either key alone would leave this
        // direction 60 degrees off the zenith and give about 1 - 60 / 90 = 0.33.
        EXPECT_FEQ_EPS(1.0f, scene.radiance(Vector3f(0.0f, c, s)), 1.0e-3f);
        // This direction is local +Z after the same turn. It lies at a right angle to the zenith,
        // on the horizon, where the radiance is 0.
        EXPECT_FEQ_EPS(0.0f, scene.radiance(Vector3f(0.0f, -s, c)), 1.0e-3f);
    }
}
