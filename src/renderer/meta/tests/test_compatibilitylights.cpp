/*
 * Checks the distance decay, intensity, cone falloff and emission sampling of two light models,
 * along with how they handle bad parameters. Each test places a light in a small scene, from
 * parameters given as text, and queries it through the shared light harness. The light sits 5
 * units above the origin and points down at it, so expected positions, directions and distances
 * can be worked out by hand.
 */
#include "renderer/meta/tests/lighttestharness.h"
#include "renderer/modeling/light/light.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace compatibility_lights_test
{
    using namespace foundation;
    using namespace renderer;
    using light_test::LightScene;

    // Tests that loop over these pass the cone angles to both models, so that one parameter set
    // serves for the two.
    const char* const Models[] = { "max_omni_light", "max_spot_light" };

    // A light at (0, 0, 5) whose spot axis, -z, points at the origin.
    const Transformd AboveTheOrigin(
        Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0)),
        Matrix4d::make_translation(Vector3d(0.0, 0.0, -5.0)));

    // The distance factor the light gives the point at that distance along its axis.
    float attenuation_at(const LightScene& scene, const double distance)
    {
        // The lit point comes first and the light's position second. A distance of 20 puts the
        // point at z = 5 - 20 = -15.
        return scene.light().compute_distance_attenuation(Vector3d(0.0, 0.0, 5.0 - distance), Vector3d(0.0, 0.0, 5.0));
    }
}

TEST_SUITE(Renderer_Modeling_Light_CompatibilityLights)
{
    using namespace compatibility_lights_test;

    TEST_CASE(ComputeDistanceAttenuation_FollowsTheDecayLaw)
    {
        struct Row
        {
            const char*     m_decay_start;      // nullptr: the default, 0
            const char*     m_decay_exponent;   // nullptr: the default, 2
            double          m_distance;
            float           m_expected;
        };

        // Past the start the factor is (start / distance) ^ exponent: (10 / 40) ^ 2.5 = 0.03125.
        // Up to and including the start it is 1. A start of 0 gives 0 even at distance 0, unless
        // the exponent is 0.
        const Row rows[] =
        {
            { "10", "1", 20.0, 0.5f },
            { "10", "2", 20.0, 0.25f },
            { "10", "3", 20.0, 0.125f },
            { "10", "2.5", 40.0, 0.03125f },
            { "10", "2", 5.0, 1.0f },
            { "10", "2", 10.0, 1.0f },
            // As specified, the defaults light nothing until a decay start is set.
            { nullptr, nullptr, 3.0, 0.0f },
            { "0", "1", 3.0, 0.0f },
            { nullptr, nullptr, 0.0, 0.0f },
            // Exponent 0: no decay at all, whatever the start.
            { nullptr, "0", 3.0, 1.0f },
            { "10", "0", 1000.0, 1.0f }
        };

        for (const char* model : Models)
        {
            for (const Row& row : rows)
            {
                ParamArray params = ParamArray().insert("intensity", "1.0").insert("inner_angle", "20").insert("outer_angle", "30");
                // A null entry leaves the parameter out altogether, which is what brings the
                // light's own default into play.
                if (row.m_decay_start != nullptr)
                    params.insert("decay_start", row.m_decay_start);
                if (row.m_decay_exponent != nullptr)
                    params.insert("decay_exponent", row.m_decay_exponent);

                const LightScene scene(model, params, AboveTheOrigin);
                EXPECT_FEQ(row.m_expected, attenuation_at(scene, row.m_distance));
            }
        }
    }

    // The text "far" is not a number, so the start falls back to 0. With the valid exponent of 1,
    // the factor at distance 3 is then 0 / 3 = 0.
    TEST_CASE(OnFrameBegin_GivenUnconvertibleDecay_ReportsItAndUsesTheDefault)
    {
        const LightScene scene(
            "max_omni_light",
            ParamArray().insert("intensity", "1.0").insert("decay_start", "far").insert("decay_exponent", "1"),
            AboveTheOrigin);
        EXPECT_TRUE(scene.log().find("invalid value \"far\" for parameter \"decay_start\"") != std::string::npos);
        EXPECT_EQ(0.0f, attenuation_at(scene, 3.0));
    }

    // The value is 2 * 3 = 6; an exposure of 4 applied as a power of two would make it 96. The
    // decay is reported apart from the value: (1 / 5) ^ 2 = 1 / 25 with the default exponent. The
    // origin lies on the spot's axis, so its cone takes nothing away.
    TEST_CASE(SampleTowardPoint_GivesTheIntensityTimesTheMultiplierWithoutExposure)
    {
        for (const char* model : Models)
        {
            const LightScene scene(
                model,
                ParamArray()
                    .insert("intensity", "2.0")
                    .insert("intensity_multiplier", "3.0")
                    .insert("exposure", "4.0")
                    .insert("inner_angle", "20")
                    .insert("outer_angle", "30")
                    .insert("decay_start", "1"),
                AboveTheOrigin);

            const light_test::PointSample sample = light_test::sample_toward(scene, Vector3d(0.0));
            EXPECT_FEQ(Vector3d(0.0, 0.0, 5.0), sample.m_position);
            EXPECT_FEQ(Vector3d(0.0, 0.0, -1.0), sample.m_outgoing);
            EXPECT_EQ(1.0f, sample.m_probability);
            EXPECT_FEQ(6.0f, sample.m_value[0]);
            EXPECT_FEQ(1.0f / 25.0f, sample.m_attenuation);
        }
    }

    // The angles given are those of the full cones, so the falloff runs from 10 to 15 degrees off
    // the axis.
    TEST_CASE(SpotLight_FallsOffBetweenTheConesAndEmitsInsideTheOuterOne)
    {
        const LightScene scene(
            "max_spot_light",
            ParamArray().insert("intensity", "1.0").insert("inner_angle", "20").insert("outer_angle", "30").insert("decay_start", "1"),
            AboveTheOrigin);

        // Off the axis by the angle whose cosine is halfway between those of the half
        // angles: smoothstep 0.5.
        const double t = std::tan(std::acos(0.5 * (std::cos(deg_to_rad(10.0)) + std::cos(deg_to_rad(15.0))))) * 5.0;
        // The offset t is about 1.13, some 12.7 degrees off the axis. The second point, at 45
        // degrees, is well outside the outer cone and must get exactly 0.
        EXPECT_FEQ_EPS(0.5f, light_test::sample_toward(scene, Vector3d(t, 0.0, 0.0)).m_value[0], 1.0e-4f);
        EXPECT_EQ(0.0f, light_test::sample_toward(scene, Vector3d(5.0, 0.0, 0.0)).m_value[0]);

        const light_test::EmissionSample sample = light_test::sample_emission(scene, Vector2d(0.3, 0.7));
        // Directions are uniform over the outer cone, so the density is one over its solid angle,
        // 2 pi (1 - cos 15 degrees), or about 4.67.
        EXPECT_FEQ(1.0f / ((1.0f - std::cos(deg_to_rad(15.0f))) * TwoPi<float>()), sample.m_probability);
        // The axis is -z, so -z of the direction is the cosine of its angle to the axis. The
        // 1.0e-9 leaves room for rounding at the cone's edge.
        EXPECT_GT(std::cos(deg_to_rad(15.0)) - 1.0e-9, -sample.m_outgoing.z);
    }

    TEST_CASE(OmniLight_EmitsUniformlyFromItsPosition)
    {
        const LightScene scene("max_omni_light", ParamArray().insert("intensity", "1.0"), AboveTheOrigin);

        // The position is fixed, so the two sample numbers choose only a direction, with density 1
        // / (4 pi) over the whole sphere.
        const light_test::EmissionSample sample = light_test::sample_emission(scene, Vector2d(0.3, 0.7));
        EXPECT_FEQ(Vector3d(0.0, 0.0, 5.0), sample.m_position);
        EXPECT_FEQ(RcpFourPi<float>(), sample.m_probability);
    }

    TEST_CASE(OmniLight_OnFrameBeginGivenVaryingInput_Fails)
    {
        for (const char* input : { "intensity", "intensity_multiplier" })
        {
            // Starts as true so that the failure has to be reported by the call. The message check
            // must come first, because it makes the call that sets the result.
            bool result = true;
            EXPECT_EQ(
                "error: the \"" + std::string(input) + "\" input of \"/light\" must be bound to a scalar or a color.\n",
                light_test::begin_with_varying_input("max_omni_light", input, result));
            EXPECT_FALSE(result);
        }
    }
}
