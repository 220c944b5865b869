/*
 * Checks the BSSRDF driven by OSL closures against the native BSSRDF models that its closures
 * select by profile name. Both are sampled at the top of a sphere from generators kept in step, so
 * their entry points, probabilities and values can be compared number by number. The composite
 * first spends one random number on choosing a closure, so the native side has to spend one as
 * well before it samples. The BSSRDF must have begun a frame before its inputs are evaluated.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/closureparams.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bssrdftestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bssrdf/bssrdf.h"
#include "renderer/modeling/bssrdf/bssrdfsample.h"
#include "renderer/modeling/bssrdf/oslbssrdf.h"
#include "renderer/modeling/entity/onframebeginrecorder.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OSL/oslclosure.h>
#include <OSL/oslexec.h>

#include <cstddef>
#include <functional>
#include <string>

TEST_SUITE(Renderer_Modeling_BSSRDF_OSL)
{
    using namespace foundation;
    using namespace renderer;
    using bssrdf_test::SubsurfaceSphere;
    using shading_test::ClosureTreeBuilder;

    const Vector3f Up(0.0f, 0.0f, 1.0f);

    // The OSL BSSRDF begun for a frame of the sphere's project.
    struct BegunOSLBSSRDF
    {
        auto_release_ptr<BSSRDF>    m_bssrdf;
        // Declared ahead of m_begun because that member's initialiser calls on_frame_begin, which
        // needs the BSSRDF, the recorder and the project, and members are initialised in order of
        // declaration.
        OnFrameBeginRecorder        m_recorder;
        Project&                    m_project;
        const bool                  m_begun;

        explicit BegunOSLBSSRDF(Project& project)
          : m_bssrdf(OSLBSSRDFFactory::create())
          , m_project(project)
          , m_begun(m_bssrdf->on_frame_begin(project, nullptr, m_recorder))
        {
        }

        ~BegunOSLBSSRDF()
        {
            // Ends the frame through the recorder on leaving the scope. The project is held by
            // reference, so this object must be declared after the sphere whose project it uses,
            // as the tests do.
            m_recorder.on_frame_end(m_project);
        }
    };

    SubsurfaceClosureParams subsurface(const char* profile)
    {
        SubsurfaceClosureParams p = SubsurfaceClosureParams();
        // The profile name decides which model the closure runs. The reflectance and mean free
        // path below must equal those given to the native spheres, 0.8 and 0.1, or the comparisons
        // break down.
        p.profile = OIIO::ustring(profile);
        p.reflectance = OSL::Color3(0.8f);
        p.mean_free_path = OSL::Color3(0.1f);
        p.ior = 1.3f;
        p.fresnel_weight = 1.0f;
        return p;
    }

    BSDFSample make_bsdf_sample(const ShadingPoint& point)
    {
        return BSDFSample(&point, Up, Basis3f(Up), Dual<Vector3f>(Up));
    }

    // The basis that the composite gives a closure without a normal: the point's, in
    // single precision.
    void round_shading_basis(const ShadingPoint& point)
    {
        const Basis3d& b = point.get_shading_basis();
        // Going through float drops the low digits of the double basis. Without this the native
        // model would work from slightly different axes than the composite, and tests for exact
        // equality could fail. It has to happen before inputs are evaluated at the point.
        point.set_shading_basis(
            Basis3d(
                Vector3d(Vector3f(b.get_normal())),
                Vector3d(Vector3f(b.get_tangent_u())),
                Vector3d(Vector3f(b.get_tangent_v()))));
    }

    struct Drawn
    {
        bool                m_sampled;
        // Set when m_sampled is true; it must not be read otherwise.
        Vector3d            m_incoming_point;
        float               m_probability;
        DynamicSpectrum31f  m_value;
        DynamicSpectrum31f  m_evaluated;        // the BSSRDF between the two points
    };

    // Receives a point that lives inside draw's sample, so a visitor must copy what it wants to
    // keep.
    typedef std::function<void (const ShadingPoint& incoming)> EntryVisitor;

    // One sample at the sphere's top with that generator; the BSSRDF is then evaluated
    // at the sampled point, light entering along its normal, and the point is visited.
    Drawn draw(
        const SubsurfaceSphere& sphere,
        const BSSRDF&           bssrdf,
        const void*             data,
        Xoroshiro128plus&       rng,
        const EntryVisitor&     visit = EntryVisitor())
    {
        // Draws from the caller's generator, which is left advanced, so numbers taken from it
        // beforehand change what is sampled.
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);

        BSSRDFSample bssrdf_sample(ScatteringMode::All);
        BSDFSample bsdf_sample = make_bsdf_sample(sphere.top());

        Drawn drawn;
        drawn.m_sampled = bssrdf.sample(sphere.shading_context(), sampling_context, data, sphere.top(), Up, bssrdf_sample, bsdf_sample);
        drawn.m_probability = bssrdf_sample.m_probability;
        drawn.m_value = bssrdf_sample.m_value;
        drawn.m_evaluated.set(0.0f);

        if (drawn.m_sampled)
        {
            const ShadingPoint& incoming = bssrdf_sample.m_incoming_point;
            drawn.m_incoming_point = incoming.get_point();
            bssrdf.evaluate(data, sphere.top(), Up, incoming, Vector3f(incoming.get_shading_normal()), ScatteringMode::All, drawn.m_evaluated);
            if (visit)
                visit(incoming);
        }

        return drawn;
    }

    // What the native model draws after the composite's choice of a closure, which takes
    // the generator's first number.
    Drawn draw_after_choice(const SubsurfaceSphere& sphere, const void* data, Xoroshiro128plus& rng, float& s)
    {
        // This context serves the choice alone. draw builds another one on the same generator,
        // which thus goes on from the second number, just as the composite's chosen model does.
        SamplingContext choice(rng, SamplingContext::RNGMode, 0, 1);
        choice.split_in_place(1, 1);
        s = choice.next2<float, 1>()[0];
        return draw(sphere, sphere.bssrdf(), data, rng);
    }

    TEST_CASE(SampleAndEvaluate_GivenOneSubsurfaceClosure_AreThoseOfTheNativeModel)
    {
        const struct
        {
            const char* m_profile;
            const char* m_model;
        } Rows[] =
        {
            { "better_dipole", "better_dipole_bssrdf" },
            { "standard_dipole", "standard_dipole_bssrdf" },
            { "directional_dipole", "directional_dipole_bssrdf" },
            { "normalized_diffusion", "normalized_diffusion_bssrdf" },
            { "gaussian", "gaussian_bssrdf" },
            { "randomwalk", "randomwalk_bssrdf" }
        };

        for (const auto& row : Rows)
        {
            SubsurfaceSphere sphere(row.m_model, bssrdf_test::bssrdf_params("0.8", "0.1"));
            BegunOSLBSSRDF osl(sphere.project());
            ASSERT_TRUE(osl.m_begun);
            round_shading_basis(sphere.top());

            ClosureTreeBuilder tree;
            sphere.top().get_osl_shader_globals().Ci = tree.component(SubsurfaceID, OSL::Color3(1.0f), subsurface(row.m_profile));

            std::size_t sampled = 0;
            for (std::size_t i = 0; i < 64; ++i)
            {
                // Clearing ends the life of the previous round's data, so the inputs have to be
                // evaluated again after it. Without it the arena would fill up over the rounds.
                sphere.shading_context().get_arena().clear();
                const void* osl_data = osl.m_bssrdf->evaluate_inputs(sphere.shading_context(), sphere.top());
                const void* native_data = sphere.evaluate_inputs();

                // Both generators start in the same state and skip i numbers, so round 3 begins at
                // the fourth number. The rounds get different draws while the two sides stay in
                // step.
                Xoroshiro128plus osl_rng, native_rng;
                for (std::size_t k = 0; k < i; ++k)
                {
                    osl_rng.rand_uint32();
                    native_rng.rand_uint32();
                }

                const Drawn a = draw(sphere, *osl.m_bssrdf, osl_data, osl_rng);
                float s;
                const Drawn b = draw_after_choice(sphere, native_data, native_rng, s);

                EXPECT_EQ(b.m_sampled, a.m_sampled);
                if (!a.m_sampled || !b.m_sampled)
                    continue;

                ++sampled;
                // Exact equality can be asked for here: a lone closure of weight 1 is chosen with
                // probability 1, so the composite has no other factor to apply.
                EXPECT_EQ(b.m_incoming_point, a.m_incoming_point);
                EXPECT_EQ(b.m_probability, a.m_probability);
                for (std::size_t c = 0; c < 3; ++c)
                {
                    EXPECT_EQ(b.m_value[c], a.m_value[c]);
                    EXPECT_EQ(b.m_evaluated[c], a.m_evaluated[c]);
                }
            }

            // More than 8 of the 64 rounds must yield an entry point, or the comparisons above
            // would have had next to nothing to work on.
            EXPECT_GT(8u, sampled);
        }
    }

    TEST_CASE(Sample_GivenTwoSubsurfaceClosures_PicksEachByWeightAndEvaluateSumsThem)
    {
        SubsurfaceSphere diffusion("normalized_diffusion_bssrdf", bssrdf_test::bssrdf_params("0.8", "0.1"));
        SubsurfaceSphere gaussian("gaussian_bssrdf", bssrdf_test::bssrdf_params("0.8", "0.1"));
        BegunOSLBSSRDF osl(diffusion.project());
        ASSERT_TRUE(osl.m_begun);

        // Luminances 0.25 and 0.75.
        ClosureTreeBuilder tree;
        // 1.5 x 0.5 makes 0.75, so the weights sum to 1 and equal the probabilities of the choice.
        // Splitting the second weight between a mul node and its child also shows that the factors
        // are multiplied on the way down.
        diffusion.top().get_osl_shader_globals().Ci =
            tree.add(
                tree.component(SubsurfaceID, OSL::Color3(0.25f), subsurface("normalized_diffusion")),
                tree.mul(OSL::Color3(1.5f), tree.component(SubsurfaceID, OSL::Color3(0.5f), subsurface("gaussian"))));

        const SubsurfaceSphere* spheres[] = { &diffusion, &gaussian };
        round_shading_basis(diffusion.top());
        round_shading_basis(gaussian.top());
        const float weights[] = { 0.25f, 0.75f };

        std::size_t picked[2] = { 0, 0 };
        std::size_t lit = 0;
        for (std::size_t i = 0; i < 200; ++i)
        {
            diffusion.shading_context().get_arena().clear();
            gaussian.shading_context().get_arena().clear();
            const void* osl_data = osl.m_bssrdf->evaluate_inputs(diffusion.shading_context(), diffusion.top());
            const void* native_data[] = { diffusion.evaluate_inputs(), gaussian.evaluate_inputs() };

            Xoroshiro128plus osl_rng, choice_rng;
            for (std::size_t k = 0; k < i; ++k)
            {
                osl_rng.rand_uint32();
                choice_rng.rand_uint32();
            }

            // Both models between the same two points, weighted.
            DynamicSpectrum31f expected(0.0f);
            // The visitor fills expected while the entry point is alive. Evaluation sums both
            // models at that point, whichever of them drew it.
            const Drawn a =
                draw(diffusion, *osl.m_bssrdf, osl_data, osl_rng, [&](const ShadingPoint& incoming)
                {
                    for (std::size_t j = 0; j < 2; ++j)
                    {
                        DynamicSpectrum31f value(0.0f);
                        spheres[j]->bssrdf().evaluate(
                            native_data[j], spheres[j]->top(), Up, incoming, Vector3f(incoming.get_shading_normal()), ScatteringMode::All, value);
                        value *= weights[j];
                        expected += value;
                    }
                });

            // The model the composite chose draws the same entry point as it would alone.
            float s;
            // Copied before the choice spends a number, because draw_after_choice makes the same
            // choice again on the generator it is given.
            Xoroshiro128plus native_rng = choice_rng;
            SamplingContext choice(choice_rng, SamplingContext::RNGMode, 0, 1);
            choice.split_in_place(1, 1);
            s = choice.next2<float, 1>()[0];
            // The first closure owns [0, 0.25) and the second the rest: s = 0.2 picks the
            // diffusion model, s = 0.25 the Gaussian one.
            const std::size_t k = s < 0.25f ? 0 : 1;
            ++picked[k];
            const Drawn b = draw_after_choice(*spheres[k], native_data[k], native_rng, s);

            EXPECT_EQ(b.m_sampled, a.m_sampled);
            if (!a.m_sampled || !b.m_sampled)
                continue;

            EXPECT_EQ(b.m_incoming_point, a.m_incoming_point);
            // Value and probability both carry the factor of the chosen closure, 0.75 for the
            // Gaussian one, so their quotient is that of the model alone.
            EXPECT_FEQ(b.m_probability * weights[k], a.m_probability);
            for (std::size_t c = 0; c < 3; ++c)
            {
                EXPECT_FEQ(b.m_value[c] * weights[k], a.m_value[c]);
                EXPECT_FEQ(expected[c], a.m_evaluated[c]);
            }
            // Black results would agree trivially, so the points that do receive light are counted
            // and more than 20 are required.
            if (expected[0] > 0.0f)
                ++lit;
        }

        // 200 choices at 0.25: 50 expected, 6.1 standard deviations.
        EXPECT_GT(25u, picked[0]);
        // Together with the line above this accepts 26 to 74 picks, about 4 standard deviations on
        // either side of 50.
        EXPECT_LT(75u, picked[0]);
        EXPECT_GT(20u, lit);
    }

    TEST_CASE(SampleAndEvaluate_GivenNoSubsurfaceClosure_ScatterNothing)
    {
        SubsurfaceSphere sphere("gaussian_bssrdf", bssrdf_test::bssrdf_params("0.8", "0.1"));
        BegunOSLBSSRDF osl(sphere.project());
        ASSERT_TRUE(osl.m_begun);

        // A BSDF closure and a subsurface closure of no weight.
        ClosureTreeBuilder tree;
        // Neither closure may enter the composite: the first is of another kind, and the second
        // has the right kind but contributes nothing.
        sphere.top().get_osl_shader_globals().Ci =
            tree.add(
                tree.component(DiffuseID, OSL::Color3(1.0f), DiffuseClosureParams{ OSL::Vec3(0.0f) }),
                tree.component(SubsurfaceID, OSL::Color3(0.0f), subsurface("gaussian")));

        const void* data = osl.m_bssrdf->evaluate_inputs(sphere.shading_context(), sphere.top());
        EXPECT_EQ(0, static_cast<const CompositeSubsurfaceClosure*>(data)->get_closure_count());

        Xoroshiro128plus rng;
        EXPECT_FALSE(draw(sphere, *osl.m_bssrdf, data, rng).m_sampled);

        // Starts at 1 so that the zero below proves that evaluate wrote it.
        DynamicSpectrum31f value(1.0f);
        osl.m_bssrdf->evaluate(data, sphere.top(), Up, sphere.top(), Up, ScatteringMode::All, value);
        EXPECT_EQ(0.0f, value[0]);
    }
}
