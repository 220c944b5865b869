/*
 * Checks an EDF driven by OSL closures by giving it closure trees assembled in the test. The
 * fixture plants a tree in the shader globals of a made-up hit point, and the EDF turns that into
 * the input block that evaluate() and sample() read. The cases cover a tree without emission,
 * where the two calls treat their outputs differently, and a weighted sum worked out by hand.
 */
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/meta/tests/bsdftestharness.h"
#include "renderer/meta/tests/edftestharness.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/shadingcontexttestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/edf/osledf.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <OSL/oslclosure.h>

#include <cstddef>
#include <memory>
#include <string>

TEST_SUITE(Renderer_Modeling_EDF_OSL)
{
    using namespace foundation;
    using namespace renderer;
    using shading_test::ClosureTreeBuilder;

    // m_project must stay declared above m_context, which is built from it: members are destroyed
    // in reverse order, so the context goes before its project.
    struct Fixture
    {
        auto_release_ptr<Project>                           m_project;
        std::unique_ptr<shading_context_test::ThreadContext> m_context;
        auto_release_ptr<EDF>                               m_edf;
        ShadingPoint                                        m_point;
        ClosureTreeBuilder                                  m_tree;

        Fixture()
          : m_project(scene_test::make_project())
          , m_context(new shading_context_test::ThreadContext(*m_project))
          , m_edf(OSLEDFFactory::create())
          , m_point(bsdf_test::make_hit_point(ObjectInstance::FrontSide))
        {
        }

        // The tree reaches the EDF only through the point, so it has to be stored there before
        // evaluate_inputs() runs. A later call replaces the tree of an earlier one.
        const void* data(OSL::ClosureColor* ci)
        {
            m_point.get_osl_shader_globals().Ci = ci;
            return m_edf->evaluate_inputs(m_context->get(), m_point);
        }
    };

    // Its closures come from the shader run at each point, never from a frame block.
    TEST_CASE_F(UniformInputs_AreNeverOffered, Fixture)
    {
        ASSERT_TRUE(project_test::begin_frame(*m_edf));
        EXPECT_TRUE(m_edf->get_uniform_inputs() == nullptr);
        project_test::end_frame(*m_edf);
    }

    TEST_CASE_F(GivenEmptyTree_EmitsNothingAndSampleLeavesItsOutputs, Fixture)
    {
        // The tree is empty of emission but not null: it holds one transparent closure of weight
        // 1.
        const void* data = this->data(m_tree.component(TransparentID, OSL::Color3(1.0f)));
        const bsdf_test::Frame frame = bsdf_test::test_frames()[0];

        // The 7s are markers that no right answer equals, so the zeros below must have been
        // written by evaluate().
        DynamicSpectrum31f value(7.0f);
        float probability = 7.0f;
        m_edf->evaluate(data, frame.m_geometric_normal, frame.m_shading_basis, frame.m_shading_basis.get_normal(), value, probability);
        EXPECT_EQ(0.0f, value[0]);
        EXPECT_EQ(0.0f, probability);

        Xoroshiro128plus rng;
        SamplingContext sampling_context(rng, SamplingContext::RNGMode, 0, 1);
        Vector3f outgoing(7.0f);
        // evaluate() has just zeroed these two, so they are marked again; otherwise an untouched
        // output would look like a written zero.
        value.set(7.0f);
        probability = 7.0f;
        m_edf->sample(sampling_context, data, frame.m_geometric_normal, frame.m_shading_basis, Vector2f(0.5f), outgoing, value, probability);
        EXPECT_EQ(Vector3f(7.0f), outgoing);
        EXPECT_EQ(7.0f, value[0]);
        EXPECT_EQ(7.0f, probability);
    }

    TEST_CASE_F(GivenTwoEmissionClosures_EmitsTheirSumAndSamplesAgreeWithEvaluate, Fixture)
    {
        // The product node scales the weight of its child, 0.5 x (1, 0, 2) = (0.5, 0, 1), so
        // weights must be carried down the branches before the two are added.
        const void* data =
            this->data(
                m_tree.add(
                    m_tree.component(EmissionID, OSL::Color3(2.0f, 4.0f, 1.0f)),
                    m_tree.mul(OSL::Color3(0.5f), m_tree.component(EmissionID, OSL::Color3(1.0f, 0.0f, 2.0f)))));

        for (const bsdf_test::Frame& frame : bsdf_test::test_frames())
        {
            // Upwards (2, 4, 1) + (0.5, 0, 1), with the cosine density; nothing below.
            const Vector3f up = frame.m_shading_basis.transform_to_parent(normalize(Vector3f(0.2f, 1.0f, 0.4f)));
            DynamicSpectrum31f value;
            float probability;
            m_edf->evaluate(data, frame.m_geometric_normal, frame.m_shading_basis, up, value, probability);
            EXPECT_FEQ(2.5f, value[0]);
            EXPECT_FEQ(4.0f, value[1]);
            EXPECT_FEQ(2.0f, value[2]);
            // The local direction has length sqrt(1.2), so its cosine is 1 / 1.0954 = 0.913 and
            // the density about 0.291.
            EXPECT_FEQ(dot(up, frame.m_shading_basis.get_normal()) * RcpPi<float>(), probability);

            // Both outputs still hold the results of the upward call, so the zeros also show that
            // they are overwritten.
            m_edf->evaluate(data, frame.m_geometric_normal, frame.m_shading_basis, -up, value, probability);
            EXPECT_EQ(0.0f, value[1]);
            EXPECT_EQ(0.0f, probability);
        }

        EXPECT_EQ(std::string(), edf_test::run_edf_harness(*m_edf, data));
    }
}
