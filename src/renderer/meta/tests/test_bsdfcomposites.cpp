/*
 * Checks the BSDFs that combine two others, bsdf_blend and bsdf_mix, against weighted sums worked
 * out by hand. CompositeScene builds an assembly with a Lambertian, a uniform glossy lobe, a
 * mirror and the composite under test, then evaluates the composite's inputs once and reuses them.
 * The components scatter in different modes, so a sample's mode tells which of them was drawn.
 * Values and densities from sample, evaluate and evaluate_pdf are compared with the expected sums
 * and with one another. The last cases cover components that cannot be found and the metadata of
 * the factories.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/bsdfwrapper.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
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

namespace bsdf_composite_test
{
    // A glossy lobe of constant value 0.3 / pi over the upper hemisphere, sampled
    // uniformly: its density differs from the Lambertian's cosine density, and its
    // mode tells which component a composite sampled.
    class UniformGlossyBRDFImpl
      : public BSDF
    {
      public:
        explicit UniformGlossyBRDFImpl(const char* name)
          : BSDF(name, Reflective, ScatteringMode::Glossy, ParamArray())
        {
        }

        // The object deletes itself, so it must be created with new, as CompositeScene does, and
        // never on the stack.
        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return "uniform_glossy_brdf";
        }

        void sample(
            SamplingContext&            sampling_context,
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const int                   modes,
            BSDFSample&                 sample) const override
        {
            // Returns with the sample untouched, so its mode stays what the caller had set.
            if ((modes & ScatteringMode::Glossy) == 0)
                return;

            // Two dimensions for one sample have to be reserved before next2 can draw from them.
            sampling_context.split_in_place(2, 1);
            const Vector3f wi = sample_hemisphere_uniform(sampling_context.next2<float, 2>());
            // The direction is drawn around the local +Y axis and must be brought into the frame
            // of the shading basis before it is stored.
            sample.m_incoming = Dual<Vector3f>(sample.m_shading_basis.transform_to_parent(wi));
            sample.m_mode = ScatteringMode::Glossy;
            sample.m_probability = Density;
            set_value(sample.m_value);
        }

        float evaluate(
            const void*                 data,
            const bool                  adjoint,
            const bool                  cosine_mult,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes,
            DirectShadingComponents&    value) const override
        {
            // The value is left unwritten here, so a caller has to go by the zero density and not
            // read it.
            if ((modes & ScatteringMode::Glossy) == 0)
                return 0.0f;

            set_value(value);
            return Density;
        }

        float evaluate_pdf(
            const void*                 data,
            const bool                  adjoint,
            const Vector3f&             geometric_normal,
            const Basis3f&              shading_basis,
            const Vector3f&             outgoing,
            const Vector3f&             incoming,
            const int                   modes) const override
        {
            // Must stay in step with evaluate: the same test on the modes and the same constant,
            // or the two densities of a composite would disagree.
            return (modes & ScatteringMode::Glossy) != 0 ? Density : 0.0f;
        }

        // About 0.0955. Integrated against the cosine over the hemisphere, which gives pi, this is
        // an albedo of 0.3. It is public because the tests compute their expected sums from it.
        static constexpr float Value = 0.3f * RcpPi<float>();

      private:
        // One over the solid angle of the hemisphere, 1 / (2 pi) = 0.159, so that the density
        // integrates to 1.
        static constexpr float Density = 0.5f * RcpPi<float>();

        // Beauty must equal the sum of the components, and glossy is the only one here. Sampling
        // and evaluation both come through this method, so their values cannot drift apart.
        static void set_value(DirectShadingComponents& value)
        {
            value.m_glossy.set(Value);
            value.m_beauty = value.m_glossy;
        }
    };

    typedef BSDFWrapper<UniformGlossyBRDFImpl, true> UniformGlossyBRDF;

    // The value of a Lambertian is its reflectance over pi, here 0.255. The 0.8 must match the
    // reflectance given to "diffuse" in CompositeScene.
    const float DiffuseValue = 0.8f * RcpPi<float>();

    // A begun scene whose assembly holds a Lambertian BSDF "diffuse" of reflectance
    // 0.8, a uniform glossy BSDF "glossy", a white mirror "mirror" and a composite of
    // the model over two of them.
    class CompositeScene
    {
      public:
        // The lambda fills the scene and also sets m_composite, through the captured this, while
        // m_scene is being initialised. The entity names matter: the composites refer to their
        // components by name, and the expected log messages contain the path
        // /scene/assembly/composite.
        CompositeScene(const char* model, const ParamArray& params)
          : m_scene(
                [&](TestSceneBase& base)
                {
                    const BSDFFactoryRegistrar registrar{SearchPaths()};

                    auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
                    assembly->bsdfs().insert(
                        registrar.lookup("lambertian_brdf")->create("diffuse", ParamArray().insert("reflectance", "0.8")));
                    assembly->bsdfs().insert(auto_release_ptr<BSDF>(new UniformGlossyBRDF("glossy")));
                    assembly->bsdfs().insert(
                        registrar.lookup("specular_brdf")->create("mirror", ParamArray().insert("reflectance", "1.0")));

                    auto_release_ptr<BSDF> composite = registrar.lookup(model)->create("composite", params);
                    // Taken before the insertion, which hands the entity over to the assembly. The
                    // raw pointer does not own the composite and is good for as long as m_scene
                    // lives.
                    m_composite = composite.get();
                    assembly->bsdfs().insert(composite);

                    base.m_scene.assemblies().insert(assembly);
                    // The instance finds its assembly by name, so the last argument must match the
                    // name given to the assembly above.
                    base.m_scene.assembly_instances().insert(
                        AssemblyInstanceFactory::create("assembly_instance", ParamArray(), "assembly"));
                })
        {
        }

        const BSDF& composite() const
        {
            return *m_composite;
        }

        // Non-const access, needed to call on_frame_begin, which changes the entity.
        BSDF& composite_entity()
        {
            return *m_composite;
        }

        const Project& project()
        {
            return m_scene.base().m_project;
        }

        // The composite's input block, evaluated on first use (the components must
        // have been found).
        const void* data() const
        {
            // The block is cached because many samples are drawn from one scene, and its weights
            // are constants that do not depend on the shading point. That is also why a
            // default-constructed shading point is enough.
            if (m_data == nullptr)
                m_data = m_composite->evaluate_inputs(m_scene.shading_context(), m_shading_point);
            return m_data;
        }

        const std::string& log() const
        {
            return m_scene.log();
        }

        // Keeps the density returned by evaluate apart from the one returned by evaluate_pdf, so
        // that a test can check each against the expected sum.
        struct Evaluation
        {
            float                   m_probability;
            float                   m_pdf;
            DirectShadingComponents m_value;
        };

        // Both calls receive the same directions and modes, so the two densities describe the same
        // event. Passing fewer modes shuts out the components that do not scatter in them.
        Evaluation evaluate(const int modes = ScatteringMode::All) const
        {
            Evaluation result;
            result.m_probability =
                m_composite->evaluate(
                    data(), false, false, Normal, Basis, Outgoing, Incoming, modes, result.m_value);
            result.m_pdf = m_composite->evaluate_pdf(data(), false, Normal, Basis, Outgoing, Incoming, modes);
            return result;
        }

        // The samples' modes: how many diffuse, glossy and none.
        std::vector<std::size_t> count_sampled_modes(const std::size_t sample_count) const
        {
            // Index 0 counts diffuse, 1 glossy and 2 whatever is left. A specular sample would
            // land in the last count together with the failed ones, so use this with the glossy
            // lobe as second component, not with the mirror.
            std::vector<std::size_t> counts(3, 0);
            // A new generator for each call, so that the counts do not depend on draws made
            // earlier.
            Xoroshiro128plus rng;

            for (std::size_t i = 0; i < sample_count; ++i)
            {
                const BSDFSample sample =
                    bsdf_test::draw_sample(*m_composite, data(), Frame, Outgoing, false, false, ScatteringMode::All, rng);

                ++counts[
                    sample.m_mode == ScatteringMode::Diffuse ? 0 :
                    sample.m_mode == ScatteringMode::Glossy ? 1 : 2];
            }

            return counts;
        }

        static const Vector3f Normal;
        static const Basis3f Basis;
        static const bsdf_test::Frame Frame;
        static const Vector3f Outgoing;
        static const Vector3f Incoming;

      private:
        // Set by the lambda that runs for m_scene, so it has no initialiser of its own. If it were
        // declared after m_scene with one, that initialiser would run later and wipe the pointer
        // out.
        BSDF*                               m_composite;
        shading_context_test::BegunScene    m_scene;
        ShadingPoint                        m_shading_point;
        mutable const void*                 m_data = nullptr;
    };

    // Statics in one source file are initialised in the order of their definitions. Normal must
    // come first, then Basis, then Frame, since each is built from those before it.
    const Vector3f CompositeScene::Normal(0.0f, 1.0f, 0.0f);
    const Basis3f CompositeScene::Basis(CompositeScene::Normal);
    const bsdf_test::Frame CompositeScene::Frame{ "flat", CompositeScene::Normal, CompositeScene::Basis };
    const Vector3f CompositeScene::Outgoing = direction_test::local_direction(30.0f, 10.0f);
    const Vector3f CompositeScene::Incoming = direction_test::local_direction(60.0f, 200.0f);

    // The angle must match the one given to Incoming above. The cosine is 0.5, so the Lambertian's
    // density, cos / pi, is 0.159.
    const float CosIncoming = std::cos(deg_to_rad(60.0f));
    const float DiffuseDensity = CosIncoming * RcpPi<float>();
    const float GlossyDensity = 0.5f * RcpPi<float>();

    // The single weight belongs to bsdf0 and bsdf1 receives the rest: "0.25" means 0.25 of the
    // Lambertian and 0.75 of the other component.
    ParamArray blend(const char* weight, const char* bsdf1 = "glossy")
    {
        return ParamArray().insert("bsdf0", "diffuse").insert("bsdf1", bsdf1).insert("weight", weight);
    }

    // The weights need not sum to 1, as the composite divides each by their sum: "2.0" and "6.0"
    // become 0.25 and 0.75.
    ParamArray mix(const char* weight0, const char* weight1, const char* bsdf1 = "glossy")
    {
        return
            ParamArray()
                .insert("bsdf0", "diffuse").insert("weight0", weight0)
                .insert("bsdf1", bsdf1).insert("weight1", weight1);
    }
}

TEST_SUITE(Renderer_Modeling_BSDF_BSDFComposites)
{
    using namespace bsdf_composite_test;

    TEST_CASE(Evaluate_GivesTheWeightedSumsOfTheComponentsValuesAndDensities)
    {
        struct Row
        {
            const char* m_model;
            ParamArray  m_params;
            float       m_a;        // the first component's weight
            float       m_b;        // the second's, counted only when positive
        };

        // A blend weight of 1.5 would leave -0.5 for the second component. Such a component is
        // dropped, so its expected weight is 0, while the first keeps its full 1.5.
        const Row rows[] =
        {
            { "bsdf_blend", blend("0.25"), 0.25f, 0.75f },
            { "bsdf_blend", blend("1.0"), 1.0f, 0.0f },
            { "bsdf_blend", blend("1.5"), 1.5f, 0.0f },          // not clamped
            { "bsdf_blend", blend("0.0"), 0.0f, 1.0f },
            { "bsdf_mix", mix("2.0", "6.0"), 0.25f, 0.75f },
            { "bsdf_mix", mix("3.0", "0.0"), 1.0f, 0.0f }
        };

        for (const Row& row : rows)
        {
            const CompositeScene scene(row.m_model, row.m_params);
            // An empty log shows that both components were found, which evaluating the inputs
            // requires.
            ASSERT_EQ(std::string(), scene.log());

            const CompositeScene::Evaluation result = scene.evaluate();

            // For the blend of 0.25, beauty is 0.25 x 0.255 + 0.75 x 0.0955 = 0.135. For the
            // weight of 1.5, the density is 1.5 x 0.159 = 0.239, more than a single Lambertian
            // would give.
            const float expected_density = row.m_a * DiffuseDensity + row.m_b * GlossyDensity;
            EXPECT_FEQ(expected_density, result.m_probability);
            EXPECT_FEQ(expected_density, result.m_pdf);
            // Each check reads another channel, so together the three lines cover all of them; the
            // components are grey and the channel does not change the expected number.
            EXPECT_FEQ(row.m_a * DiffuseValue, result.m_value.m_diffuse[0]);
            EXPECT_FEQ(row.m_b * UniformGlossyBRDFImpl::Value, result.m_value.m_glossy[1]);
            EXPECT_FEQ(row.m_a * DiffuseValue + row.m_b * UniformGlossyBRDFImpl::Value, result.m_value.m_beauty[2]);
        }
    }

    TEST_CASE(Evaluate_GivenAComponentOfZeroDensity_AddsNothingOfIt)
    {
        const CompositeScene scene("bsdf_blend", blend("0.25"));

        // The Lambertian component does not scatter glossy light.
        const CompositeScene::Evaluation result = scene.evaluate(ScatteringMode::Glossy);

        // The glossy component keeps its weight of 0.75, giving 0.75 x 0.159 = 0.119. The weights
        // are not rescaled to make up for the component that dropped out.
        EXPECT_FEQ(0.75f * GlossyDensity, result.m_probability);
        EXPECT_FEQ(0.75f * GlossyDensity, result.m_pdf);
        EXPECT_EQ(0.0f, result.m_value.m_diffuse[0]);
        EXPECT_FEQ(0.75f * UniformGlossyBRDFImpl::Value, result.m_value.m_glossy[0]);
    }

    TEST_CASE(Mix_GivenWeightsSummingToZero_ScattersNothing)
    {
        // Dividing by the sum of the weights would give 0 / 0, a NaN that spreads to every result.
        // The composite must answer with zeros instead.
        const CompositeScene scene("bsdf_mix", mix("0.0", "0.0"));

        const CompositeScene::Evaluation result = scene.evaluate();
        EXPECT_EQ(0.0f, result.m_probability);
        EXPECT_EQ(0.0f, result.m_pdf);
        EXPECT_EQ(0.0f, result.m_value.m_beauty[0]);

        // All 100 draws end in the last count: no component may be chosen when neither has any
        // weight.
        EXPECT_EQ(std::vector<std::size_t>({ 0, 0, 100 }), scene.count_sampled_modes(100));
    }

    TEST_CASE(Sample_ChoosesTheComponentsInProportionToTheWeights)
    {
        struct Row
        {
            const char* m_model;
            ParamArray  m_params;
            float       m_first_fraction;
        };

        const Row rows[] =
        {
            { "bsdf_blend", blend("0.25"), 0.25f },
            { "bsdf_blend", blend("1.0"), 1.0f },
            { "bsdf_blend", blend("0.0"), 0.0f },
            { "bsdf_mix", mix("2.0", "6.0"), 0.25f }
        };

        const std::size_t SampleCount = 10000;

        for (const Row& row : rows)
        {
            const CompositeScene scene(row.m_model, row.m_params);
            const std::vector<std::size_t> counts = scene.count_sampled_modes(SampleCount);

            // Within 4 standard deviations of a binomial count.
            const double p = row.m_first_fraction;
            // For p = 0.25 the deviation is sqrt(10000 x 0.25 x 0.75) = 43.3, so the first count
            // may differ from 2500 by 173.7. For p = 0 or 1 the deviation vanishes and only the
            // 0.5 remains, which demands the exact count.
            const double bound = 4.0 * std::sqrt(SampleCount * p * (1.0 - p)) + 0.5;
            // No draw may fail: each one must end up as diffuse or glossy.
            EXPECT_EQ(SampleCount, counts[0] + counts[1]);
            EXPECT_TRUE(std::abs(static_cast<double>(counts[0]) - p * SampleCount) <= bound);
        }
    }

    // Multiple importance sampling weighs a sample with the density that light sampling
    // finds in evaluate for the same direction: the weighted sum over both components,
    // whichever drew it. A mirror's Dirac sample, out of reach of the other component,
    // keeps the mirror's value, the weight cancelling the chance of choosing it.
    TEST_CASE(Sample_CarriesTheValueAndDensityOfEvaluateOrTheMirrorsDiracValue)
    {
        struct Row
        {
            const char* m_model;
            ParamArray  m_params;
            float       m_a;        // the Lambertian's weight
            bool        m_mirror;   // the second component is the mirror, else the glossy lobe
        };

        // The weights are listed as normalised, so the second component's share is 1 - m_a in each
        // row. For the blend "0.25" with the mirror, three draws in four should be Dirac samples.
        const Row rows[] =
        {
            { "bsdf_blend", blend("0.5"), 0.5f, false },
            { "bsdf_mix", mix("2.0", "6.0"), 0.25f, false },
            { "bsdf_blend", blend("0.25", "mirror"), 0.25f, true },
            { "bsdf_mix", mix("0.3", "0.7", "mirror"), 0.3f, true }
        };

        for (const Row& row : rows)
        {
            const CompositeScene scene(row.m_model, row.m_params);
            ASSERT_EQ(std::string(), scene.log());
            Xoroshiro128plus rng;

            std::size_t dirac_count = 0;
            const std::size_t SampleCount = 1000;

            for (std::size_t i = 0; i < SampleCount; ++i)
            {
                const BSDFSample sample =
                    bsdf_test::draw_sample(
                        scene.composite(), scene.data(), CompositeScene::Frame, CompositeScene::Outgoing,
                        false, false, ScatteringMode::All, rng);
                // Both components can scatter from this outgoing direction, so a draw without a
                // mode would mean that the composite lost a sample.
                ASSERT_NEQ(ScatteringMode::None, sample.m_mode);

                const float cos_in = dot(sample.m_incoming.get_value(), CompositeScene::Normal);

                // DiracDelta is a marker and not a density, so it has to be recognised before the
                // number enters any arithmetic.
                if (sample.m_probability == BSDF::DiracDelta)
                {
                    ASSERT_TRUE(row.m_mirror);
                    ++dirac_count;
                    EXPECT_EQ(ScatteringMode::Specular, sample.m_mode);
                    // A white mirror's value is 1 / cos, so that the cosine of the rendering
                    // equation cancels out. The outgoing angle is 30 degrees, which gives 1 /
                    // 0.866 = 1.155. The weight does not appear: the value is scaled by 0.75 and
                    // divided by the 0.75 chance of picking the mirror.
                    EXPECT_FEQ(1.0f / cos_in, sample.m_value.m_beauty[0]);
                    // The checks below compare with evaluate, which sees nothing of a Dirac lobe,
                    // so they do not apply to this sample.
                    continue;
                }

                const float b = 1.0f - row.m_a;
                // For a diffuse draw beside a mirror only the Lambertian's share remains, because
                // the mirror has no density in an ordinary direction. With the glossy lobe both
                // terms count, whichever component made the draw.
                const float density = row.m_a * cos_in * RcpPi<float>() + (row.m_mirror ? 0.0f : b * GlossyDensity);
                const float value = row.m_a * DiffuseValue + (row.m_mirror ? 0.0f : b * UniformGlossyBRDFImpl::Value);
                EXPECT_FEQ(density, sample.m_probability);
                EXPECT_FEQ(value, sample.m_value.m_beauty[0]);

                DirectShadingComponents evaluated;
                // Evaluating again in the sampled direction ties the two methods together: a
                // density that described only the chosen component would differ here.
                EXPECT_FEQ(
                    sample.m_probability,
                    scene.composite().evaluate(
                        scene.data(), false, false, CompositeScene::Normal, CompositeScene::Basis,
                        CompositeScene::Outgoing, sample.m_incoming.get_value(), ScatteringMode::All, evaluated));
                EXPECT_FEQ(sample.m_value.m_beauty[0], evaluated.m_beauty[0]);
            }

            // Within 4 standard deviations of a binomial count.
            const double p = row.m_mirror ? 1.0 - row.m_a : 0.0;
            // With the mirror at p = 0.75, the bound is 4 x 13.7 + 0.5 = 55.3 around 750. Rows
            // without a mirror have p = 0, so a single Dirac sample breaks the bound of 0.5.
            const double bound = 4.0 * std::sqrt(SampleCount * p * (1.0 - p)) + 0.5;
            EXPECT_TRUE(std::abs(static_cast<double>(dirac_count) - p * SampleCount) <= bound);
        }
    }

    TEST_CASE(WhiteFurnace_TheMeanOfValueOverDensityIsTheAlbedoOfTheWeightedComponents)
    {
        const CompositeScene scene("bsdf_blend", blend("0.25"));

        // The expected albedo is 0.2 + 0.225 = 0.425. The tolerance follows the estimate's own
        // standard error, so it tightens as the sample count grows, and the small constant keeps
        // it above zero when the error is tiny.
        const bsdf_test::AlbedoEstimate estimate =
            bsdf_test::estimate_albedo(
                scene.composite(), scene.data(), CompositeScene::Frame, CompositeScene::Outgoing,
                false, ScatteringMode::All, 100000);

        // 0.25 x 0.8 of the Lambertian, 0.75 x 0.3 x 2 / 2 of the uniform lobe (its
        // albedo is 0.3 / pi x pi = 0.3).
        EXPECT_LT(4.0f * estimate.m_standard_error + 1.0e-4f, std::abs(estimate.m_albedo[0] - (0.25f * 0.8f + 0.75f * 0.3f)));
    }

    TEST_CASE(OnFrameBegin_GivenMissingComponents_NamesEachAndFails)
    {
        struct Row
        {
            const char* m_model;
            ParamArray  m_params;
            const char* m_log;
        };

        // The second row leaves out both component names and expects two messages: the search must
        // go on after the first failure so that both are reported. The first row has one valid
        // component, which must not be mentioned.
        const Row rows[] =
        {
            {
                "bsdf_blend",
                ParamArray().insert("bsdf0", "diffuse").insert("bsdf1", "nowhere").insert("weight", "0.5"),
                "error: while preparing bsdf \"/scene/assembly/composite\": cannot find bsdf \"nowhere\".\n"
            },
            {
                "bsdf_mix",
                ParamArray().insert("weight0", "1.0").insert("weight1", "1.0"),
                "error: while preparing bsdf \"/scene/assembly/composite\": cannot find bsdf \"\".\n"
                "error: while preparing bsdf \"/scene/assembly/composite\": cannot find bsdf \"\".\n"
            }
        };

        for (const Row& row : rows)
        {
            // Building the scene already begins it once with the components missing. The inputs
            // must not be evaluated afterwards, so this case stays away from data() and the
            // methods that use it.
            CompositeScene scene(row.m_model, row.m_params);

            // Starts as true so that the check below can pass only if on_frame_begin really
            // returned false.
            bool result = true;
            // Captures the messages of this one call. Those logged while the scene was being built
            // do not mix with the expected text.
            const std::string log =
                global_log_test::logged(
                    [&]()
                    {
                        OnFrameBeginRecorder recorder;
                        result = scene.composite_entity().on_frame_begin(scene.project(), nullptr, recorder);
                    });

            EXPECT_FALSE(result);
            EXPECT_EQ(std::string(row.m_log), log);
        }
    }

    TEST_CASE(Factories_DescribeTheModelsAndTheirInputsInOrder)
    {
        struct Row
        {
            const char* m_model;
            const char* m_label;
            const char* m_inputs;       // name:type:label, in order
        };

        // The labels count from 1 while the input names count from 0, so "BSDF 1" goes with bsdf0.
        // In the mix each weight directly follows its component.
        const Row rows[] =
        {
            { "bsdf_blend", "BSDF Blend", "bsdf0:entity:BSDF 1 bsdf1:entity:BSDF 2 weight:colormap:Weight " },
            { "bsdf_mix", "BSDF Mix", "bsdf0:entity:BSDF 1 weight0:colormap:Weight 1 bsdf1:entity:BSDF 2 weight1:colormap:Weight 2 " }
        };

        const BSDFFactoryRegistrar registrar{SearchPaths()};

        for (const Row& row : rows)
        {
            const IBSDFFactory* factory = registrar.lookup(row.m_model);
            // Stops the case on an unknown model, since the factory is dereferenced right below.
            ASSERT_TRUE(factory != nullptr);
            EXPECT_EQ(std::string(row.m_label), factory->get_model_metadata().strings().get("label"));

            std::string inputs;
            const DictionaryArray metadata = factory->get_input_metadata();
            // Joins the inputs into one string, so that a single comparison covers their number,
            // order, names, types and labels. Each entry ends in a space, the last one too, which
            // is why the expected strings do as well.
            for (std::size_t i = 0; i < metadata.size(); ++i)
            {
                const Dictionary& input = metadata[i];
                EXPECT_EQ(std::string("required"), input.strings().get("use"));
                inputs += std::string(input.strings().get("name")) + ":" + input.strings().get("type") + ":" + input.strings().get("label") + " ";
            }

            EXPECT_EQ(std::string(row.m_inputs), inputs);
        }
    }
}
