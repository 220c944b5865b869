/*
 * Runs ShadingEngine on a hit triangle and on rays that miss, and checks both the result it leaves
 * and the calls it makes on the way. Small recording shaders and an accumulator write fixed values
 * and append what they receive to vectors, so a test can tell whether each was called and what it
 * saw. The fixture owns the vectors and the result, which shade_hit() changes in place. A test
 * first adds its material or environment, then readies the scene with prepare(), or through
 * add_osl_material(), which does that itself, and then shades.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingengine.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/material/materialfactoryregistrar.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadergroup.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <OSL/oslclosure.h>

#include <cstddef>
#include <vector>

namespace shading_engine_test
{
    using namespace foundation;
    using namespace renderer;

    // Shows (0.4, 0.6, 0.8) with an AOV of (1, 1, 1, 0.5), and records the alpha each hit
    // came with.
    class RecordingSurfaceShader
      : public SurfaceShader
    {
      public:
        // Evaluation is a const method, so the record lives outside the shader; a reference member
        // can still be appended to from there.
        std::vector<float>& m_alphas;

        RecordingSurfaceShader(const char* name, std::vector<float>& alphas)
          : SurfaceShader(name, ParamArray())
          , m_alphas(alphas)
        {
        }

        // The auto_release_ptr that owns the shader destroys it through release(), hence the
        // matching delete here.
        void release() override { delete this; }
        const char* get_model() const override { return "recording_surface_shader"; }

        void evaluate(
            SamplingContext&, const PixelContext&, const ShadingContext&, const ShadingPoint&,
            ShadingResult& result, ShadingComponents& radiance, AOVComponents&) const override
        {
            // The alpha is read before m_main is overwritten, since it is the engine's value that
            // the tests check.
            m_alphas.push_back(result.m_main.a);
            // The alpha passes through unchanged; the colour is not multiplied by it, which leaves
            // that step to the engine.
            result.m_main = Color4f(0.4f, 0.6f, 0.8f, result.m_main.a);
            result.m_aovs[0] = Color4f(1.0f, 1.0f, 1.0f, 0.5f);
            // A number found in none of the colours, so that a beauty of 7 in the accumulator can
            // only have come from this call.
            radiance.m_beauty.set(7.0f);
        }
    };

    // Shows (0.5, 0.5, 0.5, 0.5) and records the directions it was asked about.
    class RecordingEnvironmentShader
      : public EnvironmentShader
    {
      public:
        std::vector<Vector3d>& m_directions;

        RecordingEnvironmentShader(const char* name, std::vector<Vector3d>& directions)
          : EnvironmentShader(name, ParamArray())
          , m_directions(directions)
        {
        }

        void release() override { delete this; }
        const char* get_model() const override { return "recording_environment_shader"; }

        void evaluate(
            const ShadingContext&, const PixelContext&, const Vector3d& direction,
            ShadingResult& result, ShadingComponents&, AOVComponents&) const override
        {
            m_directions.push_back(direction);
            // The single value fills all four channels, alpha included, so premultiplying turns
            // the colour into 0.25 and leaves the alpha at 0.5.
            result.m_main = Color4f(0.5f);
        }
    };

    // Records the results it is given to write, and the beauty of their radiance.
    class RecordingAccumulator
      : public AOVAccumulator
    {
      public:
        std::vector<Color4f>&   m_written;
        std::vector<float>&     m_beauty;

        RecordingAccumulator(std::vector<Color4f>& written, std::vector<float>& beauty)
          : m_written(written)
          , m_beauty(beauty)
        {
        }

        void write(
            const PixelContext&, const ShadingPoint&, const ShadingComponents& radiance,
            const AOVComponents&, ShadingResult& result) override
        {
            // The vector keeps a copy, so what the engine does to the result after this call does
            // not alter the record.
            m_written.push_back(result.m_main);
            m_beauty.push_back(radiance.m_beauty[0]);
        }
    };

    // One triangle whose surface shader, accumulator and starting result are known. The recorders
    // refer to the vectors declared here, and m_rng comes before m_sampling_context because the
    // latter is constructed from it.
    struct Fixture
      : public shading_test::TriangleScene
    {
        std::vector<float>                  m_alphas;
        std::vector<Color4f>                m_written;
        std::vector<float>                  m_beauty;
        Xoroshiro128plus                    m_rng;
        SamplingContext                     m_sampling_context;
        const PixelContext                  m_pixel_context;
        AOVAccumulatorContainer             m_aov_accumulators;
        ShadingEngine                       m_engine;
        ShadingResult                       m_result;

        Fixture()
          : m_sampling_context(m_rng, SamplingContext::RNGMode, 0, 1)
          , m_pixel_context(Vector2i(3, 4), Vector2d(0.25, 0.75))
          , m_engine(ParamArray())
        {
            m_assembly->surface_shaders().insert(
                auto_release_ptr<SurfaceShader>(new RecordingSurfaceShader("recorder", m_alphas)));
            m_aov_accumulators.insert(
                auto_release_ptr<AOVAccumulator>(new RecordingAccumulator(m_written, m_beauty)));

            // A colour that no shader in this suite writes, with alpha 1: a test can thus tell a
            // result left alone from one that was shaded.
            m_result.m_main = Color4f(0.1f, 0.2f, 0.3f, 1.0f);
            m_result.m_aov_count = 1;
            m_result.m_aovs[0] = Color4f(0.0f);
        }

        // Adds a material of the given model that refers to the recording surface shader by its
        // name, "recorder". The parameters are copied first because insert() changes the array it
        // is called on.
        void add_material(const char* model, const ParamArray& params)
        {
            const MaterialFactoryRegistrar registrar{SearchPaths()};
            m_assembly->materials().insert(
                registrar.lookup(model)->create("material", ParamArray(params).insert("surface_shader", "recorder")));
        }

        // An OSL material with the alpha map, over a group whose shader runs that body.
        void add_osl_material(const char* body, const char* alpha_map = "1.0")
        {
            add_material("osl_material", ParamArray().insert("osl_surface", "group").insert("alpha_map", alpha_map));

            // The order matters: compiling the group needs the shading system, which exists once
            // the services do, and begin() comes last so that the group is already in the
            // assembly. A test that uses this method therefore does not call prepare().
            create_services();
            m_assembly->shader_groups().insert(
                shading_test::make_shader_group(
                    services().get_shading_system(), "group", shading_test::shader_source(body).c_str()));
            begin();
        }

        // Shades the point at barycentrics (0.25, 0.5) and hands back the engine's answer: true
        // when the result is final, false when it is one layer to be composited.
        bool shade_hit()
        {
            return m_engine.shade_hit_point(
                m_sampling_context, m_pixel_context, services().get(), make_hit(0.25f, 0.5f),
                m_aov_accumulators, m_result);
        }
    };
}

TEST_SUITE(Renderer_Kernel_Shading_ShadingEngine)
{
    using namespace foundation;
    using namespace renderer;
    using namespace shading_engine_test;

    // A missing material is shown as opaque magenta instead of failing, and nothing reaches the
    // accumulators.
    TEST_CASE_F(ShadeHitPoint_GivenNoMaterial_IsFinalOpaqueMagenta, Fixture)
    {
        prepare();

        EXPECT_TRUE(shade_hit());
        EXPECT_EQ(Color4f(1.0f, 0.0f, 1.0f, 1.0f), m_result.m_main);
        EXPECT_TRUE(m_written.empty());
    }

    TEST_CASE_F(ShadeHitPoint_RunsTheSurfaceShaderRecordsTheLayerAndPremultiplies, Fixture)
    {
        add_material("generic_material", ParamArray().insert("alpha_map", "0.5"));
        prepare();

        EXPECT_FALSE(shade_hit());

        // The assertion ends the test on a mismatch, so that the element below is not read from an
        // empty vector.
        ASSERT_EQ(1, m_alphas.size());
        EXPECT_EQ(0.5f, m_alphas[0]);

        // The accumulators see the layer before it is premultiplied, with its radiance.
        ASSERT_EQ(1, m_written.size());
        EXPECT_EQ(Color4f(0.4f, 0.6f, 0.8f, 0.5f), m_written[0]);
        EXPECT_EQ(7.0f, m_beauty[0]);

        // Each colour channel is multiplied by the alpha of 0.5: 0.4, 0.6 and 0.8 become 0.2, 0.3
        // and 0.4, and the AOV's 1.0 becomes 0.5. The alphas themselves stay as they were.
        EXPECT_FEQ(Color4f(0.2f, 0.3f, 0.4f, 0.5f), m_result.m_main);
        EXPECT_FEQ(Color4f(0.5f, 0.5f, 0.5f, 0.5f), m_result.m_aovs[0]);
    }

    TEST_CASE_F(ShadeHitPoint_GivenZeroAlpha_RunsNoShaderAndLeavesTheColour, Fixture)
    {
        add_material("generic_material", ParamArray().insert("alpha_map", "0.0"));
        prepare();

        EXPECT_FALSE(shade_hit());

        EXPECT_TRUE(m_alphas.empty());
        EXPECT_TRUE(m_written.empty());
        // Only the alpha has changed, from 1 to 0; the starting colour is still there.
        EXPECT_EQ(Color4f(0.1f, 0.2f, 0.3f, 0.0f), m_result.m_main);
    }

    // A holdout stops the path, hence true, and clears all four channels, including the alpha that
    // started at 1.
    TEST_CASE_F(ShadeHitPoint_GivenHoldout_IsFinalWithTheMatteAndRunsNoShader, Fixture)
    {
        add_osl_material("Ci = holdout();");

        EXPECT_TRUE(shade_hit());

        EXPECT_EQ(Color4f(0.0f), m_result.m_main);
        EXPECT_TRUE(m_alphas.empty());
        EXPECT_TRUE(m_written.empty());
    }

    TEST_CASE_F(ShadeHitPoint_GivenMatte_IsFinalWithItsColourAndAlpha, Fixture)
    {
        add_osl_material("Ci = lw_matte(color(1, 0, 0), 0.5);");

        EXPECT_TRUE(shade_hit());

        // The matte colour is taken as given: red stays 1.0, where premultiplying by the alpha
        // would have made it 0.5.
        EXPECT_EQ(Color4f(1.0f, 0.0f, 0.0f, 0.5f), m_result.m_main);
        EXPECT_TRUE(m_alphas.empty());
    }

    TEST_CASE_F(ShadeHitPoint_GivenTransparency_ScalesTheSurfaceAlphaBeforeTheShaderRuns, Fixture)
    {
        // A transparency of 0.75 leaves an opacity of 0.25 on a surface of alpha 0.8.
        add_osl_material("Ci = 0.75 * transparent();", "0.8");

        EXPECT_FALSE(shade_hit());

        ASSERT_EQ(1, m_alphas.size());
        // The two opacities multiply, 0.8 * 0.25 = 0.2, and the shader already sees the product.
        // Its colour is then premultiplied by the same 0.2, so 0.4 becomes 0.08.
        EXPECT_FEQ(0.2f, m_alphas[0]);
        EXPECT_FEQ(Color4f(0.08f, 0.12f, 0.16f, 0.2f), m_result.m_main);
    }

    TEST_CASE_F(ShadeEnvironment_GivenNoEnvironmentShader_LeavesTheResult, Fixture)
    {
        prepare();

        // A miss needs no more than the scene and the ray: no primitive is set on the point.
        ShadingPoint miss;
        ShadingPointBuilder builder(miss);
        builder.set_scene(&m_scene);
        builder.set_ray(ShadingRay(Vector3d(0.0), Vector3d(0.0, 0.0, -2.0), 0.0, 1.0, ShadingRay::Time()));

        m_engine.shade_environment(m_sampling_context, m_pixel_context, services().get(), miss, m_aov_accumulators, m_result);

        EXPECT_EQ(Color4f(0.1f, 0.2f, 0.3f, 1.0f), m_result.m_main);
        EXPECT_TRUE(m_written.empty());
    }

    TEST_CASE_F(ShadeEnvironment_ShadesTheUnitDirectionRecordsTheLayerAndPremultiplies, Fixture)
    {
        // The shader holds a reference to this vector, so the shading call has to happen while it
        // is in scope.
        std::vector<Vector3d> directions;
        m_scene.environment_shaders().insert(
            auto_release_ptr<EnvironmentShader>(new RecordingEnvironmentShader("recorder", directions)));
        m_scene.set_environment(
            EnvironmentFactory::create("environment", ParamArray().insert("environment_shader", "recorder")));
        // The environment and its shader are in the scene before it is prepared; the environment
        // finds the shader by the name "recorder".
        prepare();

        ShadingPoint miss;
        ShadingPointBuilder builder(miss);
        builder.set_scene(&m_scene);
        builder.set_ray(ShadingRay(Vector3d(0.0), Vector3d(0.0, 0.0, -2.0), 0.0, 1.0, ShadingRay::Time()));

        m_engine.shade_environment(m_sampling_context, m_pixel_context, services().get(), miss, m_aov_accumulators, m_result);

        ASSERT_EQ(1, directions.size());
        // The ray's direction has length 2, so this also shows that the engine normalizes it
        // before calling the shader.
        EXPECT_EQ(Vector3d(0.0, 0.0, -1.0), directions[0]);
        EXPECT_EQ(1, m_written.size());
        EXPECT_FEQ(Color4f(0.25f, 0.25f, 0.25f, 0.5f), m_result.m_main);
    }
}
