/*
 * Checks the BSDF that scatters light according to an OSL closure tree. A test builds a tree by
 * hand and gives it to the fixture, which stores it in a shading point's OSL globals and has the
 * BSDF turn it into a composite closure; that data then goes to sample, evaluate and evaluate_pdf.
 * Single closures supply the reference values for mixtures, and statistical checks compare sampled
 * directions with the density. The trees, the shading points and the context belong to the
 * fixture, so the data must not be used beyond one test.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/closureparams.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/directiontestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/oslbsdf.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OSL/oslclosure.h>

#include <cmath>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_BSDF_OSL)
{
    using namespace foundation;
    using namespace renderer;
    using bsdf_test::Frame;
    using shading_test::ClosureTreeBuilder;

    // The OSL BSDF over closure trees built by hand, with one rendering thread's context
    // for its arena. The points that the data were evaluated at are kept.
    struct Fixture
    {
        // The order of these members matters: the context is built from the project, and members
        // are destroyed in reverse, so the project outlives it.
        auto_release_ptr<Project>                           m_project;
        std::unique_ptr<shading_context_test::ThreadContext> m_context;
        auto_release_ptr<BSDF>                              m_bsdf;
        // A deque leaves references to its elements valid when more are appended, so data made
        // earlier may go on referring to their point. A vector could move the points as it grew.
        std::deque<ShadingPoint>                            m_points;
        ClosureTreeBuilder                                  m_tree;

        Fixture()
          : m_project(scene_test::make_project())
          , m_context(new shading_context_test::ThreadContext(*m_project))
          , m_bsdf(OSLBSDFFactory::create())
        {
        }

        // The data of the BSDF at a point of the frame where the group left the tree.
        const void* data(const Frame& frame, const OSL::ClosureColor* ci)
        {
            m_points.push_back(bsdf_test::make_hit_point(ObjectInstance::FrontSide));
            ShadingPoint& point = m_points.back();

            const Basis3f& b = frame.m_shading_basis;
            // The hit point comes with a geometry of its own. The builder replaces its normal and
            // basis by the frame's, so that the closures are set up in the same frame that the
            // checks later pass to the BSDF.
            ShadingPointBuilder builder(point);
            builder.set_geometric_normal(Vector3d(frame.m_geometric_normal));
            builder.set_shading_basis(
                Basis3d(Vector3d(b.get_normal()), Vector3d(b.get_tangent_u()), Vector3d(b.get_tangent_v())));

            // A null tree is accepted here and stands for a group that left no closure. The cast
            // is needed because the globals hold a pointer to non-const.
            point.get_osl_shader_globals().Ci = const_cast<OSL::ClosureColor*>(ci);
            // The fixture does not clear the arena between calls, so the data of several trees can
            // be used side by side, as the mixture test does.
            return m_bsdf->evaluate_inputs(m_context->get(), point);
        }

        // A zero normal means that the closure has none of its own, and it takes the shading basis
        // of the point.
        OSL::ClosureColor* diffuse(const float weight)
        {
            return m_tree.component(DiffuseID, OSL::Color3(weight), DiffuseClosureParams{ OSL::Vec3(0.0f) });
        }

        OSL::ClosureColor* glossy(const float weight, const OSL::Vec3& n, const OSL::Vec3& t, const float anisotropy)
        {
            GlossyClosureParams params = GlossyClosureParams();
            params.N = n;
            params.T = t;
            params.roughness = 0.4f;
            params.anisotropy = anisotropy;
            params.ior = 1.5f;
            params.fresnel_weight = 1.0f;
            return m_tree.component(GlossyID, OSL::Color3(weight), params);
        }

        OSL::ClosureColor* metal(const float weight, const OSL::Vec3& n, const OSL::Vec3& t)
        {
            MetalClosureParams params = MetalClosureParams();
            params.N = n;
            params.T = t;
            params.normal_reflectance = OSL::Color3(0.9f, 0.6f, 0.3f);
            params.edge_tint = OSL::Color3(0.95f);
            params.roughness = 0.3f;
            params.anisotropy = -0.6f;
            return m_tree.component(MetalID, OSL::Color3(weight), params);
        }

        OSL::ClosureColor* reflection(const float weight)
        {
            return m_tree.component(ReflectionID, OSL::Color3(weight), ReflectionClosureParams{ OSL::Vec3(0.0f), 1.5f });
        }

        float evaluate(const void* data, const Frame& frame, const Vector3f& o, const Vector3f& i, DirectShadingComponents& value) const
        {
            // Cleared first so that a caller reads zeros even if the BSDF returns a density of 0
            // without writing a value. The value carries no cosine factor, which is why the
            // diffuse closure gives 1 / pi whatever the directions; the returned number is the
            // density.
            value.set(0.0f);
            return m_bsdf->evaluate(data, false, false, frame.m_geometric_normal, frame.m_shading_basis, o, i, ScatteringMode::All, value);
        }
    };

    // The sampled incoming directions follow evaluate_pdf's density, for outgoing
    // directions up to 60 degrees from the normal. (At 85 degrees the glossy lobe is too
    // narrow in azimuth for the harness's integration of the density, whose four cells
    // per azimuth bin overstate its mass by about 2 percent.)
    std::string check_sampling_distribution(const BSDF& bsdf, const void* data, const Frame& frame)
    {
        std::string failures;

        for (const Vector3f& local : bsdf_test::outgoing_local_directions())
        {
            // In the basis's local space y is the cosine of the angle to the normal, and 0.5 is
            // the cosine of 60 degrees.
            if (local.y < 0.5f)
                continue;

            const Vector3f outgoing = frame.m_shading_basis.transform_to_parent(local);
            Xoroshiro128plus rng;

            const direction_test::ChiSquareResult result =
                direction_test::chi_square_test(
                    frame.m_shading_basis,
                    [&](Vector3f& incoming)
                    {
                        const BSDFSample sample = bsdf_test::draw_sample(bsdf, data, frame, outgoing, false, false, ScatteringMode::All, rng);
                        incoming = sample.m_incoming.get_value();
                        // Absorbed samples have no direction and Dirac samples no finite density,
                        // so false tells the harness not to take a direction from them.
                        return sample.m_mode != ScatteringMode::None && sample.m_probability != BSDF::DiracDelta;
                    },
                    [&](const Vector3f& incoming)
                    {
                        return bsdf.evaluate_pdf(data, false, frame.m_geometric_normal, frame.m_shading_basis, outgoing, incoming, ScatteringMode::All);
                    },
                    50000);

            // The p-value is the chance of a mismatch at least this large if the sampling were
            // right, so the low threshold leaves room for noise. Failures are gathered rather than
            // raised, so one run names each direction that fails.
            if (result.m_p_value < 1.0e-3)
                failures += bsdf_test::describe("sampling does not follow the density", frame, outgoing, false) + result.describe() + "; ";
        }

        return failures;
    }

    // Agreement of sample with evaluate, the sampling distribution, and, where the
    // closures share the point's normal, reciprocity and energy conservation.
    std::string run_checks(const BSDF& bsdf, const void* data, const Frame& frame, const bool shared_normal)
    {
        // An empty string means that the checks passed. Callers compare the result with an empty
        // string, so a failing test shows the collected descriptions.
        std::string failures;
        failures += bsdf_test::check_sample_consistency(bsdf, data, frame, ScatteringMode::All, 1000);
        failures += bsdf_test::check_sample_agreement(bsdf, data, frame, ScatteringMode::All, bsdf_test::UpperHemisphere, 1.0e-3f, 256);
        failures += check_sampling_distribution(bsdf, data, frame);

        if (shared_normal)
        {
            failures += bsdf_test::check_reciprocity(bsdf, data, frame, ScatteringMode::All, 1000);
            failures += bsdf_test::check_energy_conservation(bsdf, data, frame, ScatteringMode::All, { false }, 20000);
        }

        return failures;
    }

    TEST_CASE_F(Evaluate_GivenEmptyTree_ScattersNothing, Fixture)
    {
        const Frame frame = bsdf_test::test_frames()[0];
        // The qualifier is required: within its own initialiser the name data already means the
        // local variable, which hides the member function.
        const void* data = this->data(frame, nullptr);
        const Vector3f o = frame.m_shading_basis.get_normal();

        DirectShadingComponents value;
        EXPECT_EQ(0.0f, evaluate(data, frame, o, o, value));
        EXPECT_EQ(0.0f, value.m_beauty[0]);
        EXPECT_EQ(0.0f, m_bsdf->evaluate_pdf(data, false, frame.m_geometric_normal, frame.m_shading_basis, o, o, ScatteringMode::All));

        Xoroshiro128plus rng;
        EXPECT_EQ(ScatteringMode::None, bsdf_test::draw_sample(*m_bsdf, data, frame, o, false, true, ScatteringMode::All, rng).m_mode);

        // A glossy closure does not scatter diffusely.
        const void* glossy_data = this->data(frame, glossy(1.0f, OSL::Vec3(0.0f), OSL::Vec3(0.0f), 0.0f));
        EXPECT_EQ(ScatteringMode::None, bsdf_test::draw_sample(*m_bsdf, glossy_data, frame, o, false, true, ScatteringMode::Diffuse, rng).m_mode);
    }

    TEST_CASE_F(Evaluate_GivenDiffuseAndGlossyMixture_IsTheWeightedSumOfTheClosures, Fixture)
    {
        for (const Frame& frame : bsdf_test::test_frames())
        {
            const OSL::Vec3 zero(0.0f);
            const void* d = data(frame, diffuse(1.0f));
            const void* g = data(frame, glossy(1.0f, zero, zero, 0.0f));
            const void* m = data(frame, m_tree.add(diffuse(0.3f), glossy(0.7f, zero, zero, 0.0f)));

            // The untyped data are the composite closure itself. Its entries follow the order of
            // the tree, the left operand of add first, so 0 is the diffuse closure and 1 the
            // glossy one.
            const CompositeSurfaceClosure& c = *static_cast<const CompositeSurfaceClosure*>(m);
            ASSERT_EQ(2, c.get_closure_count());
            // Scalar weights steer the choice of a closure and need not equal 0.3 and 0.7, because
            // the glossy one includes its Fresnel term.
            const float s_d = c.get_closure_scalar_weight(0);
            const float s_g = c.get_closure_scalar_weight(1);

            Xoroshiro128plus rng;
            for (std::size_t k = 0; k < 64; ++k)
            {
                const Vector3f o = bsdf_test::random_upper_direction(rng, frame.m_shading_basis);
                const Vector3f i = bsdf_test::random_upper_direction(rng, frame.m_shading_basis);

                DirectShadingComponents f_d, f_g, f_m;
                const float p_d = evaluate(d, frame, o, i, f_d);
                const float p_g = evaluate(g, frame, o, i, f_g);
                const float p_m = evaluate(m, frame, o, i, f_m);

                // The diffuse closure is Lambertian reflection of reflectance 1.
                EXPECT_FEQ_EPS(RcpPi<float>(), f_d.m_beauty[0], 1.0e-5f);
                EXPECT_FEQ_EPS(RcpPi<float>(), f_d.m_diffuse[2], 1.0e-5f);

                // Values add up with the colour weights 0.3 and 0.7. The beauty component receives
                // both closures, whereas the diffuse and glossy components receive just their own.
                for (std::size_t b = 0; b < 3; ++b)
                {
                    EXPECT_FEQ_EPS(0.3f * f_d.m_beauty[b] + 0.7f * f_g.m_beauty[b], f_m.m_beauty[b], 1.0e-4f);
                    EXPECT_FEQ_EPS(0.3f * f_d.m_diffuse[b], f_m.m_diffuse[b], 1.0e-4f);
                    EXPECT_FEQ_EPS(0.7f * f_g.m_glossy[b], f_m.m_glossy[b], 1.0e-4f);
                }

                // The density is an average by normalised scalar weight. With s_d = 0.3 and s_g =
                // 0.1, say, it would be 0.75 p_d + 0.25 p_g.
                EXPECT_FEQ_EPS((s_d * p_d + s_g * p_g) / (s_d + s_g), p_m, 1.0e-4f);
            }

            EXPECT_EQ(std::string(), run_checks(*m_bsdf, m, frame, true));
        }
    }

    TEST_CASE_F(Sample_GivenAnisotropicClosuresInDifferentBases_AgreesWithEvaluateAndItsDensity, Fixture)
    {
        for (const Frame& frame : bsdf_test::test_frames())
        {
            const Vector3f n = frame.m_shading_basis.get_normal();
            // Tilted little enough that every outgoing direction of the checks stays
            // above each closure's normal.
            const OSL::Vec3 n1(n[0] + 0.04f, n[1], n[2]);
            // An offset of 0.04 tilts a unit normal by at most about 2.3 degrees, so a direction
            // 85 degrees from n stays within 87.3 degrees of the closure's normal. The two offsets
            // follow different axes, which gives the closures distinct bases.
            const OSL::Vec3 n2(n[0], n[1], n[2] - 0.04f);

            const void* m =
                data(
                    frame,
                    m_tree.add(
                        glossy(0.5f, n1, OSL::Vec3(0.0f, 0.0f, 1.0f), 0.7f),
                        m_tree.add(
                            metal(0.4f, n2, OSL::Vec3(1.0f, 0.0f, 0.0f)),
                            diffuse(0.2f))));

            const CompositeSurfaceClosure& c = *static_cast<const CompositeSurfaceClosure*>(m);
            ASSERT_EQ(3, c.get_closure_count());
            // Guards the premise of the test: if both closures had ended up with the point's
            // normal, the checks below would not cover closures in different bases.
            EXPECT_FALSE(c.get_closure_shading_basis(0).get_normal() == c.get_closure_shading_basis(1).get_normal());

            EXPECT_EQ(std::string(), run_checks(*m_bsdf, m, frame, false));
        }
    }

    TEST_CASE_F(Sample_GivenSpecularClosure_DividesItsValueByItsSelectionProbability, Fixture)
    {
        const Frame frame = bsdf_test::test_frames()[0];
        const Vector3f o = frame.m_shading_basis.transform_to_parent(normalize(Vector3f(0.3f, 1.0f, 0.2f)));

        // The mirror alone, of weight 1, gives the reference value.
        Xoroshiro128plus rng;
        const BSDFSample mirror = bsdf_test::draw_sample(*m_bsdf, data(frame, reflection(1.0f)), frame, o, false, false, ScatteringMode::All, rng);
        ASSERT_EQ(ScatteringMode::Specular, mirror.m_mode);
        ASSERT_EQ(BSDF::DiracDelta, mirror.m_probability);

        // Weights 0.25 and 0.25: each is chosen half of the time.
        const void* m = data(frame, m_tree.add(diffuse(0.25f), reflection(0.25f)));

        std::size_t specular_count = 0;
        // With 2000 samples the bound at the end is 4 x 0.5 / sqrt(2000) = 0.0447, so the mirror
        // must be chosen between 911 and 1089 times.
        const std::size_t SampleCount = 2000;
        for (std::size_t k = 0; k < SampleCount; ++k)
        {
            const BSDFSample sample = bsdf_test::draw_sample(*m_bsdf, m, frame, o, false, false, ScatteringMode::All, rng);

            if (sample.m_mode == ScatteringMode::Specular)
            {
                ++specular_count;
                EXPECT_EQ(BSDF::DiracDelta, sample.m_probability);
                // The Dirac marker cannot carry the probability of choosing the mirror, so the
                // value does: 0.25 x mirror / 0.5, half of the reference value.
                EXPECT_FEQ_EPS(0.25f / 0.5f * mirror.m_value.m_beauty[0], sample.m_value.m_beauty[0], 1.0e-5f);
                EXPECT_FEQ(mirror.m_incoming.get_value(), sample.m_incoming.get_value());
            }
            else
            {
                // The mirror adds nothing to the density of a diffuse direction.
                ASSERT_EQ(ScatteringMode::Diffuse, sample.m_mode);
                // A diffuse sample does have a density, cosine / pi, and the choice enters there
                // as the factor 0.5.
                EXPECT_FEQ_EPS(
                    0.5f * std::abs(dot(sample.m_incoming.get_value(), frame.m_shading_basis.get_normal())) * RcpPi<float>(),
                    sample.m_probability,
                    1.0e-4f);
            }
        }

        // Within 4 standard errors of one half.
        EXPECT_LT(
            4.0 * 0.5 / std::sqrt(double(SampleCount)),
            std::abs(static_cast<double>(specular_count) / SampleCount - 0.5));
    }

    TEST_CASE_F(Sample_GivenOnlyClosuresOfNoScalarWeight_ScattersNothing, Fixture)
    {
        const Frame frame = bsdf_test::test_frames()[0];
        const Vector3f o = frame.m_shading_basis.transform_to_parent(normalize(Vector3f(0.3f, 1.0f, 0.2f)));

        // A smooth glossy lobe at an index of 1 reflects nothing: its Fresnel term, and
        // so its scalar weight, is 0.
        GlossyClosureParams params = GlossyClosureParams();
        params.roughness = 0.0f;
        params.ior = 1.0f;
        params.fresnel_weight = 1.0f;
        // The weight in the tree is 1, so the zero comes from the closure's own parameters. A
        // choice in proportion to scalar weights has no meaning when they sum to 0, so the BSDF
        // has to report no scattering instead of picking a closure.
        const void* d = data(frame, m_tree.component(GlossyID, OSL::Color3(1.0f), params));

        Xoroshiro128plus rng;
        for (std::size_t k = 0; k < 16; ++k)
        {
            const BSDFSample sample = bsdf_test::draw_sample(*m_bsdf, d, frame, o, false, false, ScatteringMode::All, rng);
            EXPECT_EQ(ScatteringMode::None, sample.m_mode);
        }
    }

    TEST_CASE_F(EvaluateInputs_GivenTooManyClosures_ThrowsTheErrorThatFailsTheRender, Fixture)
    {
        OSL::ClosureColor* ci = diffuse(1.0f);
        // Starts from one closure and adds MaxClosures more, one over the limit: were the limit 4,
        // i would run from 1 to 4 and the tree would hold 5.
        for (std::size_t i = 1; i < CompositeClosure::MaxClosures + 1; ++i)
            ci = m_tree.add(ci, diffuse(1.0f));

        // Declared outside the try block and empty at first, so the comparison also fails if
        // nothing is thrown.
        std::string message;
        try
        {
            data(bsdf_test::test_frames()[0], ci);
        }
        catch (const ExceptionOSLRuntimeError& e)
        {
            message = e.what();
        }
        EXPECT_EQ(std::string("maximum number of closures in osl shader group exceeded"), message);
    }

    TEST_CASE_F(ComputeAbsorption_WithoutGlassIsOneAndIORIsOne, Fixture)
    {
        const Frame frame = bsdf_test::test_frames()[0];
        const void* d = data(frame, diffuse(1.0f));

        DynamicSpectrum31f absorption;
        // Over a distance of 3, absorption would bring the transmitted fraction below 1; exactly 1
        // means that the diffuse closure adds none.
        m_bsdf->compute_absorption(d, 3.0f, absorption);
        EXPECT_EQ(1.0f, absorption[0]);
        EXPECT_EQ(1.0f, absorption[2]);

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        EXPECT_EQ(1.0f, m_bsdf->sample_ior(sampling_context, d));
    }
}
