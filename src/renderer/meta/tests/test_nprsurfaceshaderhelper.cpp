/*
 * Runs hand-built closure trees through the NPR helper and compares the resulting colours and
 * alphas. The fixture traces one ray onto a unit sphere to get a shading point, then packs a tree
 * into a CompositeNPRClosure in the arena of the sphere's shading context. The tests either
 * evaluate the contour alone for its alpha or apply the closures to radiance and AOVs together.
 * The x offset of the ray decides the outcome: the middle of the sphere, its rim or a miss.
 */
#include "renderer/global/globaltypes.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/shading/closureparams.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/meta/tests/bssrdftestutils.h"
#include "renderer/meta/tests/shadingtestutils.h"
#include "renderer/modeling/surfaceshader/nprsurfaceshaderhelper.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"
#include "foundation/utility/arena.h"
#include "foundation/utility/test.h"

#include <OSL/oslclosure.h>

#include <cstddef>

TEST_SUITE(Renderer_Modeling_SurfaceShader_NPRSurfaceShaderHelper)
{
    using namespace foundation;
    using namespace renderer;
    using bssrdf_test::SubsurfaceSphere;
    using shading_test::ClosureTreeBuilder;

    // A unit sphere at the origin, hit from above at that distance from its axis by a ray
    // whose differentials spread by 0.002 radians per pixel.
    struct Fixture
    {
        SubsurfaceSphere    m_sphere;
        ClosureTreeBuilder  m_tree;
        // Must stay declared before m_sampling_context, which is constructed from it: members are
        // initialised in declaration order.
        Xoroshiro128plus    m_rng;
        SamplingContext     m_sampling_context;

        Fixture()
          : m_sphere("gaussian_bssrdf", bssrdf_test::bssrdf_params("0.8", "0.1"))
          , m_sampling_context(m_rng, SamplingContext::RNGMode, 0, 1)
        {
        }

        // The ray starts at z = 5 and looks down, so it meets the sphere at z = sqrt(1 - x * x),
        // and any x beyond 1 misses and gives false. The tests use a miss on purpose, so the
        // result has to be checked.
        bool hit(const double x, ShadingPoint& point) const
        {
            ShadingRay ray(Vector3d(x, 0.0, 5.0), Vector3d(0.0, 0.0, -1.0));
            // The two offset rays share the origin and differ in direction only. At x = 0 the
            // surface is 4 units away, so they land about 0.008 to the side, which sets the scale
            // of the area the contour probes cover.
            ray.m_has_differentials = true;
            ray.m_rx.m_org = ray.m_ry.m_org = ray.m_org;
            ray.m_rx.m_dir = normalize(Vector3d(0.002, 0.0, -1.0));
            ray.m_ry.m_dir = normalize(Vector3d(0.0, 0.002, -1.0));
            return m_sphere.shading_context().get_intersector().trace(ray, point);
        }

        // Fixes colour, opacity and width so that the expected results follow from them: pure red,
        // and an alpha of at most 0.8. The white weight leaves the red untinted.
        const OSL::ClosureColor* contour(const int object, const int occlusion, const float threshold, const int quality)
        {
            NPRContourClosureParams p = NPRContourClosureParams();
            p.color = OSL::Color3(1.0f, 0.0f, 0.0f);
            p.opacity = 0.8f;
            p.width = 1.0f;
            p.object_contours = object;
            p.occlusion_contours = occlusion;
            p.occlusion_threshold = threshold;
            p.quality = quality;
            return m_tree.component(NPRContourID, OSL::Color3(1.0f), p);
        }

        // This closure has no parameters; its weight is the whole colour.
        const OSL::ClosureColor* shading(const OSL::Color3& weight)
        {
            return m_tree.component(NPRShadingID, weight);
        }

        // The final 0 selects the first closure, so the tree passed in has to hold the contour
        // there. The callers pass a contour on its own.
        float contour_alpha(const ShadingPoint& point, const OSL::ClosureColor* ci)
        {
            const CompositeNPRClosure closures(ci, m_sphere.shading_context().get_arena());
            return
                NPRSurfaceShaderHelper::evaluate_npr_contour(
                    m_sampling_context, m_sphere.shading_context(), point, closures, 0).a;
        }
    };

    TEST_CASE_F(ApplyClosures_GivenOnlyAShadingClosure_GivesItsWeightWhateverTheLighting, Fixture)
    {
        ShadingPoint point;
        ASSERT_TRUE(hit(0.0, point));

        // The mode is shared by all spectra of this type, so it is set before the radiance is
        // filled, and the old one is kept to be put back at the end. The channels 0 to 2 read
        // below are then red, green and blue.
        const DynamicSpectrumMode::Mode previous_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::RGB);

        ShadingComponents radiance;
        // The starting values differ from each other and from the weight, so the checks can tell a
        // replaced component from an untouched one: beauty goes from 5 to the weight, direct
        // diffuse stays 3.
        radiance.m_beauty.set(5.0f);
        radiance.m_direct_diffuse.set(3.0f);
        AOVComponents components;

        const CompositeNPRClosure closures(shading(OSL::Color3(0.2f, 0.4f, 0.6f)), m_sphere.shading_context().get_arena());
        NPRSurfaceShaderHelper::apply_closures(m_sampling_context, m_sphere.shading_context(), point, closures, radiance, components);

        EXPECT_EQ(0.2f, radiance.m_beauty[0]);
        EXPECT_EQ(0.4f, radiance.m_beauty[1]);
        EXPECT_EQ(0.6f, radiance.m_beauty[2]);
        EXPECT_EQ(3.0f, radiance.m_direct_diffuse[0]);
        EXPECT_EQ(Color3f(0.2f, 0.4f, 0.6f), components.m_npr_shading);
        EXPECT_EQ(0.0f, components.m_npr_contour.a);

        // Without closures: black.
        const CompositeNPRClosure none(nullptr, m_sphere.shading_context().get_arena());
        // Reuses the radiance and AOVs filled by the first call, so the zeros below prove that the
        // old 0.4 was overwritten and not merely left out.
        NPRSurfaceShaderHelper::apply_closures(m_sampling_context, m_sphere.shading_context(), point, none, radiance, components);
        EXPECT_EQ(0.0f, radiance.m_beauty[1]);
        EXPECT_EQ(Color3f(0.0f), components.m_npr_shading);

        // Without this, later tests would run in the mode chosen here.
        DynamicSpectrum31f::set_mode(previous_mode);
    }

    TEST_CASE_F(Contour_InsideTheSphere_HasNoObjectContourAndKeepsTheShadingColour, Fixture)
    {
        ShadingPoint point;
        ASSERT_TRUE(hit(0.0, point));

        // At the centre the probes all land on the same sphere, so the alpha is exactly 0 at low
        // and high quality alike.
        for (const int quality : { 1, 4 })
            EXPECT_EQ(0.0f, contour_alpha(point, contour(1, 0, 0.0f, quality)));

        ShadingComponents radiance;
        AOVComponents components;
        const CompositeNPRClosure closures(
            m_tree.add(shading(OSL::Color3(0.5f)), contour(1, 0, 0.0f, 2)),
            m_sphere.shading_context().get_arena());
        NPRSurfaceShaderHelper::apply_closures(m_sampling_context, m_sphere.shading_context(), point, closures, radiance, components);
        EXPECT_EQ(0.5f, radiance.m_beauty[0]);
        // The contour colour is stored even where nothing is drawn, and is not multiplied by
        // alpha. With alpha 0 the blend is 0.5 * (1 - 0) + 1 * 0, which leaves the beauty at 0.5.
        EXPECT_EQ(Color4f(1.0f, 0.0f, 0.0f, 0.0f), components.m_npr_contour);
    }

    TEST_CASE_F(Contour_AtTheSilhouette_IsDrawnWherePartOfTheProbesMissTheSphere, Fixture)
    {
        // The footprint is about 0.03 wide: from 0.01 inside the rim, some probes miss.
        ShadingPoint point;
        ASSERT_TRUE(hit(0.99, point));

        const float alpha = contour_alpha(point, contour(1, 0, 0.0f, 1));
        // These macros take the bound first: alpha must be below 0.8 and above 0. The opacity of
        // 0.8 is the ceiling, and the small margin allows for rounding.
        EXPECT_LT(0.8f + 1.0e-6f, alpha);
        EXPECT_GT(0.0f, alpha);

        // The contour is blended over the shading colour by its alpha.
        ShadingComponents radiance;
        AOVComponents components;
        const CompositeNPRClosure closures(
            m_tree.add(shading(OSL::Color3(0.0f, 1.0f, 0.0f)), contour(1, 0, 0.0f, 1)),
            m_sphere.shading_context().get_arena());
        NPRSurfaceShaderHelper::apply_closures(m_sampling_context, m_sphere.shading_context(), point, closures, radiance, components);
        // Red over green gives red = alpha and green = 1 - alpha; an alpha of 0.4 would give 0.4
        // and 0.6. The alpha comes from the separate evaluation above, so two evaluations of the
        // same contour at the same point have to agree.
        EXPECT_FEQ(alpha, radiance.m_beauty[0]);
        EXPECT_FEQ(1.0f - alpha, radiance.m_beauty[1]);
    }

    TEST_CASE_F(Contour_OfOcclusion_IsFoundWhereTheAxialProbesStepByMoreThanTheThreshold, Fixture)
    {
        // Near the top the axial probes land about 5e-4 farther from the origin than the point.
        ShadingPoint point;
        ASSERT_TRUE(hit(0.0, point));

        // The step of about 5e-4 stays below 0.01, so there is no contour. With a threshold of 0
        // the same step counts, and the contour appears at its full opacity of 0.8.
        EXPECT_EQ(0.0f, contour_alpha(point, contour(0, 1, 0.01f, 2)));
        EXPECT_EQ(0.8f, contour_alpha(point, contour(0, 1, 0.0f, 2)));
    }

    TEST_CASE_F(IsSameObject_DependsOnTheFeaturesForProbesThatMiss, Fixture)
    {
        ShadingPoint point, other, miss;
        ASSERT_TRUE(hit(0.0, point));
        ASSERT_TRUE(hit(0.5, other));
        ASSERT_FALSE(hit(2.0, miss));

        // Both hits lie on the one sphere, so object and material match although the positions
        // differ.
        EXPECT_TRUE(NPRSurfaceShaderHelper::is_same_object(NPRContourInputValues::ObjectContours | NPRContourInputValues::MaterialContours, point, other));
        EXPECT_FALSE(NPRSurfaceShaderHelper::is_same_object(NPRContourInputValues::ObjectContours, point, miss));
        EXPECT_FALSE(NPRSurfaceShaderHelper::is_same_object(NPRContourInputValues::MaterialContours, point, miss));
        // With neither objects nor materials to compare, a miss still counts as the same object.
        EXPECT_TRUE(NPRSurfaceShaderHelper::is_same_object(NPRContourInputValues::OcclusionContours, point, miss));
    }
}
