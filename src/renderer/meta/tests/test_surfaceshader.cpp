/*
 * Runs the physical and the constant surface shader on a hit of a test triangle and checks the
 * colour, radiance and AOV components they leave behind. The fixture holds these outputs and a
 * lighting engine that adds fixed amounts and records its calls, so a test can tell how often the
 * engine ran and in what state it found the point. The physical shader goes through begin_frame
 * before evaluate, while the constant one gets its sources bound by hand. The result starts with
 * an alpha of 0.8, which shows whether a shader keeps or replaces it.
 */
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/lighting/ilightingengine.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshaderfactoryregistrar.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/basis.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace surface_shader_test
{
    using namespace foundation;
    using namespace renderer;

    // A uniform source of a spectrum, filled by a function in the thread's mode, with an
    // alpha.
    class SpectrumSource
      : public Source
    {
      public:
        // Passes true to mark the source as uniform. The function is copied into the member, so a
        // temporary lambda may be given.
        SpectrumSource(const std::function<void (DynamicSpectrum31f&)>& fill, const float alpha)
          : Source(true)
          , m_fill(fill)
          , m_alpha(alpha)
        {
        }

        std::uint64_t compute_signature() const override { return 0; }
        Hints get_hints() const override { return Hints{ 1, 1 }; }

        // The function runs at each evaluation, not at construction, so the mode in force when the
        // shader reads its inputs is the one that counts. Overriding this overload hides the base
        // class's other ones, which the using declaration below brings back.
        void evaluate_uniform(DynamicSpectrum31f& spectrum, Color<float, 1>& alpha) const override
        {
            m_fill(spectrum);
            alpha[0] = m_alpha;
        }

        using Source::evaluate_uniform;

      private:
        const std::function<void (DynamicSpectrum31f&)> m_fill;
        const float                                     m_alpha;
    };

    // Adds a beauty of (1, 2, 3) and an albedo of 1 at every call, records the shading
    // normal it was called with, then leaves the point with another shading basis.
    class RecordingLightingEngine
      : public ILightingEngine
    {
      public:
        // One entry per call, in call order, so the size is also the number of calls.
        std::vector<Vector3d> m_normals;

        // Does nothing, because the engine is a plain member of the fixture and must not delete
        // itself.
        void release() override
        {
        }

        void print_settings() const override
        {
        }

        void compute_lighting(
            SamplingContext&        sampling_context,
            const PixelContext&     pixel_context,
            const ShadingContext&   shading_context,
            const ShadingPoint&     shading_point,
            ShadingComponents&      radiance,
            AOVComponents&          components) override
        {
            m_normals.push_back(shading_point.get_shading_normal());
            // Adds instead of assigning, so that repeated calls pile up and a missing or
            // superfluous division by the caller shows in the totals.
            radiance.m_beauty += DynamicSpectrum31f(Color3f(1.0f, 2.0f, 3.0f));
            components.m_albedo += DynamicSpectrum31f(1.0f);
            // Turns the normal to +x once the current one is recorded. If the caller did not put
            // the basis back, its next call would record (1, 0, 0).
            shading_point.set_shading_basis(Basis3d(Vector3d(1.0, 0.0, 0.0)));
        }

        StatisticsVector get_statistics() const override
        {
            return StatisticsVector();
        }
    };

    // The state for one evaluation. m_rng is declared ahead of m_sampling_context because members
    // are initialized in order of declaration and the context is built from the generator. Nothing
    // here clears the outputs or the recorded normals between calls of evaluate.
    struct Fixture
      : public shading_test::TriangleScene
    {
        RecordingLightingEngine     m_lighting_engine;
        Xoroshiro128plus            m_rng;
        SamplingContext             m_sampling_context;
        const PixelContext          m_pixel_context;
        ShadingResult               m_result;
        ShadingComponents           m_radiance;
        AOVComponents               m_components;

        Fixture()
          : m_sampling_context(m_rng, SamplingContext::RNGMode, 0, 1)
          , m_pixel_context(Vector2i(0, 0), Vector2d(0.5, 0.5))
        {
            prepare(&m_lighting_engine);
            // Black with an alpha of 0.8: any other colour at the end comes from the shader, and
            // an alpha of 0.8 is the one set here.
            m_result.m_main = Color4f(0.0f, 0.0f, 0.0f, 0.8f);
            m_result.m_aov_count = 0;
        }

        void evaluate(const SurfaceShader& shader)
        {
            const ShadingPoint shading_point = make_hit(0.25f, 0.5f);
            shader.evaluate(
                m_sampling_context, m_pixel_context, services().get(), shading_point,
                m_result, m_radiance, m_components);
        }
    };

    // The registrar lives for this call alone; the shader outlives it and belongs to the caller
    // through the returned pointer.
    auto_release_ptr<SurfaceShader> create(const char* model, const ParamArray& params)
    {
        const SurfaceShaderFactoryRegistrar registrar{SearchPaths()};
        return registrar.lookup(model)->create("shader", params);
    }
}

TEST_SUITE(Renderer_Modeling_SurfaceShader_PhysicalSurfaceShader)
{
    using namespace foundation;
    using namespace renderer;
    using namespace surface_shader_test;

    TEST_CASE_F(Evaluate_GivenOneLightingSample_CallsTheEngineOnceAndShowsTheBeauty, Fixture)
    {
        auto_release_ptr<SurfaceShader> shader = create("physical_surface_shader", ParamArray());
        ASSERT_TRUE(project_test::begin_frame(*shader));

        evaluate(*shader);

        EXPECT_EQ(1, m_lighting_engine.m_normals.size());
        // The colour equals the engine's beauty exactly, while the alpha is the one that was
        // already in the result.
        EXPECT_EQ(Color4f(1.0f, 2.0f, 3.0f, 0.8f), m_result.m_main);
        EXPECT_EQ(1.0f, m_components.m_albedo[0]);
    }

    TEST_CASE_F(Evaluate_GivenFourLightingSamples_StartsEachFromTheSameBasisAndAveragesTheRadianceOnly, Fixture)
    {
        auto_release_ptr<SurfaceShader> shader = create("physical_surface_shader", ParamArray().insert("lighting_samples", 4));
        ASSERT_TRUE(project_test::begin_frame(*shader));

        evaluate(*shader);

        ASSERT_EQ(4, m_lighting_engine.m_normals.size());
        // +z is the triangle's own normal, so finding it in the second to fourth entries proves
        // that the basis was restored between calls.
        for (const Vector3d& n : m_lighting_engine.m_normals)
            EXPECT_EQ(Vector3d(0.0, 0.0, 1.0), n);

        // The four calls add up to (4, 8, 12), which the shader divides by 4.
        EXPECT_FEQ(1.0f, m_radiance.m_beauty[0]);
        EXPECT_FEQ(3.0f, m_radiance.m_beauty[2]);
        EXPECT_FEQ(Color4f(1.0f, 2.0f, 3.0f, 0.8f), m_result.m_main);
        // The components keep their sum, 4 x 1, without that division.
        EXPECT_EQ(4.0f, m_components.m_albedo[0]);
    }

    TEST_CASE_F(Evaluate_InSpectralMode_ShowsTheBeautyInLinearRGB, Fixture)
    {
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        auto_release_ptr<SurfaceShader> shader = create("physical_surface_shader", ParamArray());
        ASSERT_TRUE(project_test::begin_frame(*shader));

        // The fixture is constructed before the test's body runs, so its radiance dates from
        // before the switch to spectral mode. A new one starts out in the current mode.
        m_radiance = ShadingComponents();
        evaluate(*shader);

        // The reflectance spectrum of (1, 2, 3) comes back through CIE XYZ within the round
        // trip's error of a few percent.
        EXPECT_FEQ_EPS(1.0f, m_result.m_main.r, 0.2f);
        EXPECT_FEQ_EPS(2.0f, m_result.m_main.g, 0.2f);
        EXPECT_FEQ_EPS(3.0f, m_result.m_main.b, 0.2f);
        // Alpha takes no part in the spectral round trip, so it can be compared exactly.
        EXPECT_EQ(0.8f, m_result.m_main.a);
    }

    TEST_CASE(Factory_DescribesTheModel)
    {
        const PhysicalSurfaceShaderFactory factory;
        EXPECT_EQ(std::string("Physical"), factory.get_model_metadata().strings().get("label"));
        // The minimum is nested: the input's "min" dictionary holds its value as text.
        EXPECT_EQ(std::string("1"), factory.get_input_metadata()[0].dictionaries().get("min").strings().get("value"));
    }
}

TEST_SUITE(Renderer_Modeling_SurfaceShader_ConstantSurfaceShader)
{
    using namespace foundation;
    using namespace renderer;
    using namespace surface_shader_test;

    // Creates the shader and binds its three sources directly, so a test needs no scene entities
    // and can give the colour any spectrum and alpha. With the default multipliers of 1 the
    // colour's own values come through.
    auto_release_ptr<SurfaceShader> create_constant(
        const ParamArray&   params,
        const std::function<void (DynamicSpectrum31f&)>& fill,
        const float         alpha,
        const float         color_multiplier = 1.0f,
        const float         alpha_multiplier = 1.0f)
    {
        auto_release_ptr<SurfaceShader> shader = create("constant_surface_shader", params);
        shader->get_inputs().find("color").bind(new SpectrumSource(fill, alpha));
        shader->get_inputs().find("color_multiplier").bind(new ScalarSource(color_multiplier));
        shader->get_inputs().find("alpha_multiplier").bind(new ScalarSource(alpha_multiplier));
        return shader;
    }

    void fill_color(DynamicSpectrum31f& s)
    {
        s = DynamicSpectrum31f(Color3f(0.1f, 0.2f, 0.3f));
    }

    TEST_CASE_F(Evaluate_ShowsTheColourTimesItsMultiplierWithTheColoursAlpha, Fixture)
    {
        const auto_release_ptr<SurfaceShader> shader = create_constant(ParamArray(), fill_color, 0.5f, 2.0f, 0.5f);

        evaluate(*shader);

        // (0.1, 0.2, 0.3) is doubled and the colour's alpha of 0.5 is halved to 0.25; the hit's
        // 0.8 does not enter.
        EXPECT_FEQ(Color4f(0.2f, 0.4f, 0.6f, 0.25f), m_result.m_main);
        // The shader computes no lighting: radiance and albedo stay at 0, and the engine is not
        // called.
        EXPECT_EQ(0.0f, m_radiance.m_beauty[0]);
        EXPECT_EQ(0.0f, m_components.m_albedo[0]);
        EXPECT_TRUE(m_lighting_engine.m_normals.empty());
    }

    TEST_CASE_F(Evaluate_GivenAlphaSourceMaterial_KeepsTheHitsAlpha, Fixture)
    {
        const auto_release_ptr<SurfaceShader> shader =
            create_constant(ParamArray().insert("alpha_source", "material"), fill_color, 0.5f);

        evaluate(*shader);

        // The colour carries an alpha of 0.5, so 0.8 shows that the hit's was left alone.
        EXPECT_EQ(0.8f, m_result.m_main.a);
    }

    TEST_CASE_F(Create_GivenUnknownAlphaSource_ReportsItAndUsesTheColoursAlpha, Fixture)
    {
        // Declared outside the lambda, so that the shader made while the log is captured can be
        // evaluated afterwards. The message is thus expected from creation, not from evaluate.
        auto_release_ptr<SurfaceShader> shader;
        EXPECT_EQ(
            "error: invalid value \"opacity\" for parameter \"alpha_source\", using default value \"color\".\n",
            global_log_test::logged([&]()
            {
                shader = create_constant(ParamArray().insert("alpha_source", "opacity"), fill_color, 0.5f);
            }));

        evaluate(*shader);

        EXPECT_EQ(0.5f, m_result.m_main.a);
    }

    TEST_CASE_F(Evaluate_InSpectralMode_RaisesNegativeChannelsToZero, Fixture)
    {
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        // Light of 520 nm alone is greener than linear sRGB's green: its red is negative.
        const auto_release_ptr<SurfaceShader> shader =
            create_constant(
                ParamArray(),
                [](DynamicSpectrum31f& s) { s.set(0.0f); s[12] = 1.0f; },
                1.0f);

        // The source's function runs here: it clears the whole spectrum, then sets index 12, which
        // is 400 + 12 x 10 = 520 nm. Without the clearing, the other bands would keep what the
        // spectrum held before.
        evaluate(*shader);

        EXPECT_EQ(0.0f, m_result.m_main.r);
        // The bound is the first argument, so this reads as 0 < green: the positive channel
        // survives.
        EXPECT_LT(m_result.m_main.g, 0.0f);
    }

    TEST_CASE(Factory_DescribesTheModelAndItsInputs)
    {
        const ConstantSurfaceShaderFactory factory;
        EXPECT_EQ(std::string("Constant"), factory.get_model_metadata().strings().get("label"));

        // The inputs are checked by position below, so reordering them in the factory fails this
        // test.
        const DictionaryArray metadata = factory.get_input_metadata();
        ASSERT_EQ(4, metadata.size());
        EXPECT_EQ(std::string("color"), metadata[0].strings().get("name"));
        EXPECT_EQ(std::string("alpha_source"), metadata[1].strings().get("name"));
        // The items map a descriptive label to the value that the parameter takes.
        EXPECT_EQ(std::string("material"), metadata[1].dictionaries().get("items").strings().get("Alpha map of the object and/or material"));
        EXPECT_EQ(std::string("color_multiplier"), metadata[2].strings().get("name"));
        EXPECT_EQ(std::string("alpha_multiplier"), metadata[3].strings().get("name"));
    }
}
