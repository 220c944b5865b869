/*
 * These tests check each light model's sampling against closed-form results: intensities,
 * irradiances, emitted power, sampling densities and directions. A case builds a LightScene from a
 * model name and parameters, often with a light turned and moved by Placement, then asks the
 * harness for single samples or for Monte Carlo estimates over many of them. The geometric helpers
 * at the top recompute the expected axis, probe directions and cone falloff on their own, so that
 * the light's code is not checked against itself. Further suites cover the bounding spheres of
 * light targets and the metadata that the light factories publish. Logs are compared too, since
 * some bad inputs must fail the frame while others only warn.
 */
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/lighttestharness.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/meta/tests/projecttestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/scalarsource.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/light/lighttarget.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"
#include "foundation/math/matrix.h"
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

namespace lights_test
{
    using light_test::LightScene;

    // A light turned so that its axis is not a coordinate axis, and moved.
    const Transformd Placement(
        Matrix4d::make_translation(Vector3d(0.5, 4.0, -2.0)) *
        Matrix4d::make_rotation(normalize(Vector3d(1.0, 0.4, -0.3)), 2.1));

    // Goes through the registrar, as the lookup is by model name. The lookup's result is
    // dereferenced unchecked, so the name must be a registered one.
    auto_release_ptr<Light> create_light(const char* model, const ParamArray& params = ParamArray())
    {
        const LightFactoryRegistrar registrar{SearchPaths()};
        return registrar.lookup(model)->create("light", params);
    }

    // The light's -z axis in world space, along which directed lights emit.
    Vector3d emission_axis(const Transformd& transform)
    {
        // Transformed as a vector, the axis ignores the light's translation; normalizing removes
        // any scale. An identity transform gives (0, 0, -1).
        return -normalize(transform.vector_to_parent(Vector3d(0.0, 0.0, 1.0)));
    }

    // A unit vector perpendicular to the axis.
    Vector3d perpendicular(const Vector3d& axis)
    {
        // The helper vector must not be nearly parallel to the axis, or the cross product would
        // shrink toward zero and lose its direction. Once the axis, of unit length, is within
        // about 26 degrees of x (cosine 0.9), y takes over.
        return normalize(cross(axis, std::abs(axis.x) < 0.9 ? Vector3d(1.0, 0.0, 0.0) : Vector3d(0.0, 1.0, 0.0)));
    }

    // The direction at an angle (degrees) from the axis, toward the perpendicular.
    Vector3d off_axis(const Vector3d& axis, const Vector3d& side, const double angle)
    {
        // The result has unit length only because the axis and the side are themselves unit
        // vectors at right angles. An angle of 0 gives the axis, 90 the side.
        const double theta = deg_to_rad(angle);
        return std::cos(theta) * axis + std::sin(theta) * side;
    }

    // The expected cone falloff, smooth in the cosine rather than in the angle. Cosines fall as
    // angles grow, so the inner cosine is the larger one. At 12 degrees between half angles of 10
    // and 15, t is (0.97815 - 0.96593) / (0.98481 - 0.96593), about 0.647, which gives about
    // 0.715.
    double smoothstep_falloff(const double cos_theta, const double cos_inner, const double cos_outer)
    {
        // With equal inner and outer cosines, this test and the next one take every angle between
        // them, so the division below never sees a zero denominator.
        if (cos_theta >= cos_inner)
            return 1.0;
        if (cos_theta <= cos_outer)
            return 0.0;
        const double t = (cos_theta - cos_outer) / (cos_inner - cos_outer);
        return t * t * (3.0 - 2.0 * t);
    }
}

TEST_SUITE(Renderer_Modeling_Light_PointLight)
{
    using namespace lights_test;

    TEST_CASE(SampleTowardPoint_GivesTheIntensityWithTheInverseSquareFalloff)
    {
        struct Row
        {
            Matrix4d    m_matrix;
            // The expected world position is written out by hand rather than read from the matrix,
            // so that a wrong extraction of the position shows.
            Vector3d    m_position;
            Vector3d    m_target;
        };

        // A matrix whose last element is not 1: the position is the translation divided by it, (2,
        // 4, 6) / 2 = (1, 2, 3). A light that read the translation column directly would land in
        // the wrong place.
        Matrix4d homogeneous = Matrix4d::make_translation(Vector3d(2.0, 4.0, 6.0));
        homogeneous(3, 3) = 2.0;

        const Row rows[] =
        {
            { Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0)), Vector3d(0.0, 0.0, 5.0), Vector3d(0.0) },
            { Placement.get_local_to_parent(), Vector3d(0.5, 4.0, -2.0), Vector3d(-3.0, 1.0, 7.0) },
            { homogeneous, Vector3d(1.0, 2.0, 3.0), Vector3d(1.0, 2.0, -1.0) }
        };

        for (const Row& row : rows)
        {
            const LightScene scene(
                "point_light",
                ParamArray().insert("intensity", "3.0"),
                Transformd(row.m_matrix, inverse(row.m_matrix, 1.0e-14)));

            const light_test::PointSample sample = light_test::sample_toward(scene, row.m_target);
            const double distance = norm(row.m_target - row.m_position);

            EXPECT_FEQ(row.m_position, sample.m_position);
            EXPECT_FEQ((row.m_target - row.m_position) / distance, sample.m_outgoing);
            // There is only one position to choose, so the probability is exactly 1 and not a
            // density over an area.
            EXPECT_EQ(1.0f, sample.m_probability);
            // The value carries the bare intensity; the distance enters only through the
            // attenuation. In the first row, 5 units away, the product is 3 / 25 = 0.12.
            EXPECT_FEQ(3.0f, sample.m_value[0]);

            // The irradiance at the target, normal to the light.
            EXPECT_FEQ_EPS(3.0 / (distance * distance), static_cast<double>(sample.m_value[0] * sample.m_attenuation / sample.m_probability), 1.0e-6);
        }
    }

    TEST_CASE(OnFrameBegin_MultipliesTheIntensityOutInEitherSpectrumMode)
    {
        for (const DynamicSpectrumMode::Mode mode : { DynamicSpectrumMode::RGB, DynamicSpectrumMode::Spectral })
        {
            // Declared before the scene and so destroyed after it: the scene must be built,
            // sampled and torn down in one and the same spectrum mode.
            const source_test::ScopedSpectrumMode scoped_mode(mode);

            const LightScene scene(
                "point_light",
                ParamArray()
                    .insert("intensity", "1.0")
                    .insert("intensity_multiplier", "2.0")
                    .insert("exposure", "1.0"));

            const light_test::PointSample sample = light_test::sample_toward(scene, Vector3d(0.0, 0.0, -1.0));

            // Exposure counts in stops, so the value is 1 x 2 x 2^1 = 4. Every component is
            // compared, since the multiplier has to reach the whole spectrum and not just the
            // first channels.
            for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
                EXPECT_EQ(4.0f, sample.m_value[i]);
        }
    }

    TEST_CASE(SampleForEmission_EmitsTheWholePowerUniformlyOverTheSphere)
    {
        const LightScene scene("point_light", ParamArray().insert("intensity", "2.0"), Placement);
        const std::size_t SampleCount = 100000;

        const light_test::Estimate power = light_test::estimate_power(scene, SampleCount);
        // A uniform intensity of 2 over the 4 pi steradians of the sphere, about 25.13.
        EXPECT_TRUE(power.agrees_with(4.0 * Pi<double>() * 2.0));

        // Two moments per axis. A zero mean alone would also hold for light sent only along two
        // opposite directions; the squares of a unit vector's components add up to 1, so a uniform
        // distribution must give each of them 1/3.
        for (std::size_t axis = 0; axis < 3; ++axis)
        {
            const light_test::Estimate mean =
                light_test::estimate(scene, SampleCount, [axis](const light_test::EmissionSample& s) { return s.m_outgoing[axis]; });
            const light_test::Estimate mean_square =
                light_test::estimate(scene, SampleCount, [axis](const light_test::EmissionSample& s) { return s.m_outgoing[axis] * s.m_outgoing[axis]; });

            EXPECT_TRUE(mean.agrees_with(0.0));
            EXPECT_TRUE(mean_square.agrees_with(1.0 / 3.0));
        }

        const light_test::EmissionSample sample = light_test::sample_emission(scene, Vector2d(0.3, 0.6));
        EXPECT_FEQ(Vector3d(0.5, 4.0, -2.0), sample.m_position);
        EXPECT_FEQ(RcpFourPi<float>(), sample.m_probability);
    }

    TEST_CASE(OnFrameBegin_GivenVaryingOrZeroIntensity_FailsOrWarns)
    {
        // Starts as true, so that the check below can only pass if the call has set it to false.
        bool result = true;
        EXPECT_EQ(
            std::string("error: the \"intensity_multiplier\" input of \"/light\" must be bound to a scalar or a color.\n"),
            light_test::begin_with_varying_input("point_light", "intensity_multiplier", result));
        EXPECT_FALSE(result);

        // Zero intensity is legal: the scene is still set up, and the only trace is a warning. The
        // text is searched for within the log, which may hold other messages as well.
        const LightScene zero("point_light", ParamArray().insert("intensity", "0.0"));
        EXPECT_TRUE(
            zero.log().find("warning: \"/scene/assembly/light\" does not emit any light and will slow down rendering without contributing to the lighting.\n")
                != std::string::npos);
    }

    TEST_CASE(Create_MakesPointLightsEligibleForTheLightTreeAndFlagsParallelBeams)
    {
        // The whole set of flags is compared, not a single bit, so a model that gained an extra
        // flag would fail here too.
        EXPECT_EQ(Light::LightTreeEligible, create_light("point_light")->get_flags());
        EXPECT_EQ(0, create_light("spot_light")->get_flags());
        EXPECT_EQ(Light::ParallelBeam, create_light("directional_light")->get_flags());
        EXPECT_EQ(0, create_light("max_omni_light")->get_flags());
        EXPECT_EQ(0, create_light("max_spot_light")->get_flags());
        EXPECT_EQ(Light::ParallelBeam, create_light("sun_light")->get_flags());
    }
}

TEST_SUITE(Renderer_Modeling_Light_SpotLight)
{
    using namespace lights_test;

    TEST_CASE(SampleTowardPoint_GivesTheIntensityWithTheConeFalloff)
    {
        const LightScene scene(
            "spot_light",
            ParamArray().insert("intensity", "2.0").insert("inner_angle", "20").insert("outer_angle", "30"),
            Placement);
        // Equality with the whole log means that these angles draw no message of their own.
        EXPECT_EQ(light_test::BoxWithoutMaterial, scene.log());

        const Vector3d axis = emission_axis(Placement);
        const Vector3d side = perpendicular(axis);
        const Vector3d position(0.5, 4.0, -2.0);
        // The angle parameters give the full opening of the cones, hence the halves: 20 and 30
        // degrees become 10 and 15 degrees from the axis.
        const double cos_inner = std::cos(deg_to_rad(10.0)), cos_outer = std::cos(deg_to_rad(15.0));

        // Two angles lie within the inner cone, three in the falloff between 10 and 15 degrees,
        // and two outside. None sits exactly on a boundary, where rounding would decide the
        // outcome.
        for (const double angle : { 0.0, 9.0, 11.0, 12.0, 14.5, 16.0, 90.0 })
        {
            // Since the probe direction has unit length, the target is exactly 3 units away and
            // the attenuation is 1/9 whatever the angle.
            const Vector3d target = position + 3.0 * off_axis(axis, side, angle);
            const light_test::PointSample sample = light_test::sample_toward(scene, target);

            EXPECT_FEQ(position, sample.m_position);
            EXPECT_EQ(1.0f, sample.m_probability);
            EXPECT_FEQ(1.0f / 9.0f, sample.m_attenuation);

            // Only the value follows the falloff. At 12 degrees it is 2 x 0.715, about 1.43; at 16
            // and 90 degrees it is 0.
            const double expected = 2.0 * smoothstep_falloff(std::cos(deg_to_rad(angle)), cos_inner, cos_outer);
            EXPECT_FEQ_EPS(expected, static_cast<double>(sample.m_value[0]), 1.0e-5);
        }
    }

    TEST_CASE(SampleTowardPoint_GivenInnerAngleBeyondTheOuterOne_CutsTheConeSharply)
    {
        // The half angles are 20 and 15 degrees, in the wrong order for a falloff. The outer cone
        // wins: 16 degrees is dark although it is inside the inner angle.
        const LightScene scene(
            "spot_light",
            ParamArray().insert("intensity", "1.0").insert("inner_angle", "40").insert("outer_angle", "30"));

        // No transform is passed, so the light sits at the origin and emits along -z.
        const Vector3d axis(0.0, 0.0, -1.0);
        EXPECT_EQ(1.0f, light_test::sample_toward(scene, off_axis(axis, Vector3d(1.0, 0.0, 0.0), 14.0)).m_value[0]);
        EXPECT_EQ(0.0f, light_test::sample_toward(scene, off_axis(axis, Vector3d(1.0, 0.0, 0.0), 16.0)).m_value[0]);
    }

    TEST_CASE(SampleForEmission_EmitsThePowerOfTheConeOnlyInsideIt)
    {
        // The inner angle is left out on purpose and takes its default of 20 degrees, from which
        // the 10 degree half angle below comes.
        const LightScene scene("spot_light", ParamArray().insert("intensity", "2.0").insert("outer_angle", "50"), Placement);
        const std::size_t SampleCount = 100000;

        const double cos_inner = std::cos(deg_to_rad(10.0)), cos_outer = std::cos(deg_to_rad(25.0));
        // Solid angle is proportional to the difference of cosines. The inner cone counts in full
        // and the falloff ring by half, as t * t * (3 - 2t) averages 1/2 over t from 0 to 1. The
        // result is 4 pi x (0.01519 + 0.03925), about 0.684.
        const double expected_power = 2.0 * TwoPi<double>() * ((1.0 - cos_inner) + 0.5 * (cos_inner - cos_outer));
        const light_test::Estimate power = light_test::estimate_power(scene, SampleCount);
        EXPECT_TRUE(power.agrees_with(expected_power));

        const Vector3d axis = emission_axis(Placement);
        // The function is 1 for a direction outside the cone and 0 otherwise, so a mean of exactly
        // 0 says that not one of the 10000 samples strayed. The small margin allows for rounding
        // on the cone's edge.
        const light_test::Estimate outside =
            light_test::estimate(
                scene, 10000,
                [&axis, cos_outer](const light_test::EmissionSample& s) { return dot(s.m_outgoing, axis) < cos_outer - 1.0e-9 ? 1.0 : 0.0; });
        EXPECT_EQ(0.0, outside.m_mean);

        const light_test::EmissionSample sample = light_test::sample_emission(scene, Vector2d(0.2, 0.7));
        // The density is that of uniform sampling over the outer cone, one over its solid angle: 1
        // / (0.09369 x 2 pi), about 1.70. It does not depend on the inner angle.
        EXPECT_FEQ(1.0f / ((1.0f - static_cast<float>(cos_outer)) * TwoPi<float>()), sample.m_probability);
    }

    TEST_CASE(SampleTowardPoint_GivenTexturedIntensity_ReadsTheGoboOverTheOuterCone)
    {
        for (const double tilt : { 0.0, 90.0, 30.0 })
        {
            // Equal inner and outer angles remove the falloff, so that inside the 15 degree half
            // angle the value is the texture's alone.
            const LightScene scene(
                "spot_light",
                ParamArray()
                    .insert("intensity", "gobo_inst")
                    .insert("inner_angle", "30")
                    .insert("outer_angle", "30")
                    .insert("tilt_angle", tilt),
                Placement,
                [](TestSceneBase& base)
                {
                    // Red varies with x only and green with y only, so the two channels tell a
                    // mistake in u from one in v. The light finds the texture through the instance
                    // named by its intensity parameter.
                    base.m_scene.textures().insert(
                        texture_test::make_texture(
                            "gobo", texture_test::make_canvas(8, 8, 8, 8),
                            [](std::size_t x, std::size_t y) { return Color4f(x / 8.0f, y / 8.0f, 0.5f, 1.0f); }));
                    base.create_texture_instance("gobo_inst", "gobo");
                });

            const Source* gobo = scene.light().get_inputs().source("intensity");
            ASSERT_TRUE(gobo != nullptr);

            // The gobo's axes: its up vector, tilted about the axis, carried to world space.
            const Vector3d axis = emission_axis(Placement);
            const double t = deg_to_rad(tilt);
            // The tilt turns the up vector about the light's own axis before the placement
            // applies: 0 degrees leaves it at +y, 90 degrees brings it to +x.
            const Vector3d up = Placement.vector_to_parent(Vector3d(std::sin(t), std::cos(t), 0.0));
            // The order of the operands sets the handedness. For an untransformed light without
            // tilt, -z cross y gives +x, and the next product gives +y back; swapping either one
            // would mirror the expected image.
            const Vector3d screen_s = normalize(cross(axis, up));
            const Vector3d screen_t = cross(screen_s, axis);

            struct Row
            {
                Vector3d    m_side;
                double      m_angle;
                Vector2f    m_expected_uv;
            };

            // The texture spans the outer cone edge to edge on a plane, so coordinates go with the
            // tangent of the angle, not with the angle. The ratio is 0.24933 / 0.26795, about
            // 0.9305, which puts u at about 0.965 on one side and 0.035 on the other.
            const double tan_ratio = std::tan(deg_to_rad(14.0)) / std::tan(deg_to_rad(15.0));
            const Row rows[] =
            {
                { screen_s, 0.0, Vector2f(0.5f, 0.5f) },
                { screen_s, 14.0, Vector2f(static_cast<float>((1.0 + tan_ratio) * 0.5), 0.5f) },
                { -screen_s, 14.0, Vector2f(static_cast<float>((1.0 - tan_ratio) * 0.5), 0.5f) },
                { screen_t, 14.0, Vector2f(0.5f, static_cast<float>((1.0 + tan_ratio) * 0.5)) }
            };

            for (const Row& row : rows)
            {
                const light_test::PointSample sample =
                    light_test::sample_toward(scene, Vector3d(0.5, 4.0, -2.0) + off_axis(axis, row.m_side, row.m_angle));

                DynamicSpectrum31f expected;
                // The expected colour comes from the same source, so texture filtering and colour
                // conversion act alike on both sides and only the coordinates are under test.
                gobo->evaluate(scene.shading_context().get_texture_cache(), SourceInputs(row.m_expected_uv), expected);

                EXPECT_FEQ_EPS(expected[0], sample.m_value[0], 1.0e-4f);
                EXPECT_FEQ_EPS(expected[1], sample.m_value[1], 1.0e-4f);
            }
        }
    }

    TEST_CASE(OnFrameBegin_GivenMissingOrEmptyCone_UsesTheDefaultAngles)
    {
        // The angles have documented defaults: leaving them out is no error.
        const LightScene missing("spot_light", ParamArray().insert("intensity", "1.0"));
        EXPECT_EQ(light_test::BoxWithoutMaterial, missing.log());
        // The default outer angle of 30 degrees gives a density of 1 / (0.03407 x 2 pi), about
        // 4.67.
        EXPECT_FEQ(
            1.0f / ((1.0f - std::cos(deg_to_rad(15.0f))) * TwoPi<float>()),
            light_test::sample_emission(missing, Vector2d(0.5)).m_probability);

        const LightScene empty(
            "spot_light",
            ParamArray().insert("intensity", "1.0").insert("inner_angle", "0").insert("outer_angle", "0"));
        EXPECT_TRUE(empty.log().find("invalid value \"0\" for parameter \"outer_angle\"; continuing using value \"30\".") != std::string::npos);

        // The default cone, with no falloff since the inner angle is 0.
        const light_test::EmissionSample sample = light_test::sample_emission(empty, Vector2d(0.5));
        // A cone of zero width has no solid angle, and its density would be a division by zero.
        // Falling back to the default angle keeps it finite.
        EXPECT_TRUE(std::isfinite(sample.m_probability));
        EXPECT_FEQ(1.0f / ((1.0f - std::cos(deg_to_rad(15.0f))) * TwoPi<float>()), sample.m_probability);
    }
}

TEST_SUITE(Renderer_Modeling_Light_DirectionalLight)
{
    using namespace lights_test;

    // The scene's box runs from (-1, -1, -1) to (1, 1, 1).
    double safe_diameter(LightScene& scene)
    {
        return scene.base().m_scene.get_render_data().m_safe_diameter;
    }

    double scene_radius(LightScene& scene)
    {
        return scene.base().m_scene.get_render_data().m_radius;
    }

    TEST_CASE(SampleTowardPoint_GivesTheIrradianceFromOutsideTheScene)
    {
        LightScene scene("directional_light", ParamArray().insert("irradiance", "5.0"));
        // The box's diagonal is 2 sqrt(3), about 3.464; with a margin of 1% the safe diameter is
        // about 3.499.
        EXPECT_FEQ_EPS(1.01 * 2.0 * std::sqrt(3.0), safe_diameter(scene), 1.0e-6);

        const light_test::PointSample sample = light_test::sample_toward(scene, Vector3d(1.0, 2.0, 3.0));

        EXPECT_FEQ(Vector3d(0.0, 0.0, -1.0), sample.m_outgoing);
        // The sample lies upstream of the target, moved back against the emission direction by the
        // safe diameter: z is 3 + 3.499 here. For a target within the scene, that puts the light's
        // point outside it.
        EXPECT_FEQ(Vector3d(1.0, 2.0, 3.0 + safe_diameter(scene)), sample.m_position);
        EXPECT_EQ(5.0f, sample.m_value[0]);
        EXPECT_EQ(1.0f, sample.m_probability);
        // Parallel light does not weaken with distance, so the value is the irradiance itself,
        // with no inverse square to apply.
        EXPECT_EQ(1.0f, sample.m_attenuation);
    }

    TEST_CASE(SampleForEmission_CoversTheScenesDiskUniformly)
    {
        LightScene scene("directional_light", ParamArray().insert("irradiance", "5.0"), Placement);
        const Vector3d n = -emission_axis(Placement);
        // The centre depends on the light's direction only. The placement's translation must leave
        // no trace, as the disk faces the scene's centre, here the world origin.
        const Vector3d disk_center = safe_diameter(scene) * n;
        const double SceneRadius = scene_radius(scene);
        const std::size_t SampleCount = 100000;

        // All power crosses the disk of the scene's bounding sphere.
        const light_test::Estimate power = light_test::estimate_power(scene, SampleCount);
        EXPECT_TRUE(power.agrees_with(5.0 * Pi<double>() * SceneRadius * SceneRadius));

        const light_test::Estimate off_disk =
            light_test::estimate(
                scene, 10000,
                [&](const light_test::EmissionSample& s)
                {
                    const Vector3d d = s.m_position - disk_center;
                    // Three conditions hold for a good sample: it lies in the disk's plane, within
                    // its radius, and goes straight along the light's axis. The function yields 1
                    // when any of them fails, so the mean must be exactly 0.
                    const bool on_disk = std::abs(dot(d, n)) < 1.0e-9 && norm(d) <= SceneRadius * (1.0 + 1.0e-9);
                    return on_disk && feq(s.m_outgoing, -n) ? 0.0 : 1.0;
                });
        EXPECT_EQ(0.0, off_disk.m_mean);

        // Uniform over the disk: centred, with the mean square radius of half the radius squared.
        for (std::size_t axis = 0; axis < 3; ++axis)
        {
            const light_test::Estimate mean =
                light_test::estimate(scene, SampleCount, [&](const light_test::EmissionSample& s) { return s.m_position[axis] - disk_center[axis]; });
            EXPECT_TRUE(mean.agrees_with(0.0));
        }

        const light_test::Estimate square_radius =
            light_test::estimate(scene, SampleCount, [&](const light_test::EmissionSample& s) { return square_norm(s.m_position - disk_center); });
        // Tells sampling uniform in area from sampling uniform in radius: the mean of the squared
        // radius is R^2 / 2 for the former, but R^2 / 3 for the latter, which crowds the centre.
        EXPECT_TRUE(square_radius.agrees_with(SceneRadius * SceneRadius * 0.5));

        const light_test::EmissionSample centre = light_test::sample_emission(scene, Vector2d(0.5, 0.5));
        // The middle of the unit square must map to the middle of the disk. A plain polar mapping,
        // with the radius as the square root of a coordinate, would land at about 0.71 R instead.
        EXPECT_FEQ_EPS(disk_center, centre.m_position, 1.0e-9);
        EXPECT_FEQ(1.0f / (static_cast<float>(SceneRadius * SceneRadius) * Pi<float>()), centre.m_probability);
    }

    TEST_CASE(SampleTowardTargets_AimsAtOneTargetChosenByTheFirstCoordinate)
    {
        const LightScene scene("directional_light", ParamArray().insert("irradiance", "1.0"), Placement);

        LightTargetArray targets;
        targets.push_back(LightTarget(AABB3d(Vector3d(10.0), Vector3d(11.0))));
        targets.push_back(LightTarget(AABB3d(Vector3d(-5.0), Vector3d(-3.0))));
        // A cube of side 4, whose bounding sphere is centred on (2, 22, 2) with a radius of half
        // the diagonal, sqrt(12).
        targets.push_back(LightTarget(AABB3d(Vector3d(0.0, 20.0, 0.0), Vector3d(4.0, 24.0, 4.0))));

        LightTargetArray third;
        third.push_back(targets[2]);

        // The first coordinate both picks the target and is reused within it: 0.7 x 3 = 2.1 picks
        // index 2 and leaves 0.1. Hence the comparison with a sample at (0.1, 0.3) on an array
        // that holds the third target alone.
        const light_test::EmissionSample aimed = light_test::sample_emission(scene, Vector2d(0.7, 0.3), &targets);
        const light_test::EmissionSample expected = light_test::sample_emission(scene, Vector2d(0.1, 0.3), &third);
        EXPECT_FEQ_EPS(expected.m_position, aimed.m_position, 1.0e-9);
        EXPECT_FEQ(1.0f / (static_cast<float>(12.0) * Pi<float>()), aimed.m_probability);

        // Without targets, the scene's disk.
        const LightTargetArray none;
        // An empty array must act just as no array at all; picking a target out of zero would have
        // no valid index.
        EXPECT_FEQ(
            light_test::sample_emission(scene, Vector2d(0.7, 0.3)).m_position,
            light_test::sample_emission(scene, Vector2d(0.7, 0.3), &none).m_position);
    }

    TEST_CASE(OnFrameBegin_GivenVaryingIrradiance_Fails)
    {
        bool result = true;
        EXPECT_EQ(
            std::string("error: the \"irradiance\" input of \"/light\" must be bound to a scalar or a color.\n"),
            light_test::begin_with_varying_input("directional_light", "irradiance", result));
        EXPECT_FALSE(result);
    }
}

TEST_SUITE(Renderer_Modeling_Light_LightTarget)
{
    TEST_CASE(Construction_GivenBox_BoundsItWithItsSphere)
    {
        const LightTarget target(AABB3d(Vector3d(0.0), Vector3d(2.0)));
        EXPECT_EQ(Vector3d(1.0), target.m_center);
        // Half of the diagonal of a box of side 2: the sphere passes through the corners.
        EXPECT_FEQ(std::sqrt(3.0), target.m_radius);
    }

    TEST_CASE(Arrays_CompareTheBoxesOnlyAndResizeFromTheEnd)
    {
        LightTarget a(AABB3d(Vector3d(0.0), Vector3d(1.0)));
        LightTarget b = a;
        // The centre and the radius no longer match the box, yet the two targets must still
        // compare equal, which shows that only the boxes count.
        b.m_center = Vector3d(5.0);
        b.m_radius = 9.0;
        const LightTarget c(AABB3d(Vector3d(1.0), Vector3d(2.0)));

        EXPECT_TRUE(a == b);
        EXPECT_TRUE(a != c);

        // The first element differs from the others, so that after shrinking to one element the
        // centre tells which end was dropped: 0.5 for the first, 1.5 for the rest.
        const LightTarget values[] = { a, c, c };
        LightTargetArray three(3, values);
        EXPECT_TRUE(three == LightTargetArray(3, values));
        EXPECT_TRUE(three != LightTargetArray(2, values));

        three.resize(1);
        ASSERT_EQ(1, three.size());
        EXPECT_EQ(Vector3d(0.5), three[0].m_center);
    }
}

TEST_SUITE(Renderer_Modeling_Light_LightFactories)
{
    using namespace lights_test;

    TEST_CASE(GetInputMetadata_ListsEachModelsInputsThenTheCommonOnes)
    {
        const LightFactoryRegistrar registrar{SearchPaths()};

        struct Row
        {
            const char*                 m_model;
            // The names are compared in order, and the checks by index further down rely on that
            // order. Adding an input in the middle of a list means updating both.
            std::vector<std::string>    m_expected;
        };

        const Row rows[] =
        {
            { "point_light", { "intensity", "intensity_multiplier", "exposure", "cast_indirect_light", "importance_multiplier" } },
            { "directional_light", { "irradiance", "irradiance_multiplier", "exposure", "cast_indirect_light", "importance_multiplier" } },
            {
                "spot_light",
                { "intensity", "intensity_multiplier", "exposure", "exposure_multiplier", "inner_angle", "outer_angle", "tilt_angle",
                  "cast_indirect_light", "importance_multiplier" }
            },
            {
                "max_omni_light",
                { "intensity", "intensity_multiplier", "decay_start", "decay_exponent", "cast_indirect_light", "importance_multiplier" }
            },
            {
                "max_spot_light",
                { "intensity", "intensity_multiplier", "inner_angle", "outer_angle", "tilt_angle", "decay_start", "decay_exponent",
                  "cast_indirect_light", "importance_multiplier" }
            },
            {
                "sun_light",
                { "environment_edf", "turbidity", "radiance_multiplier", "size_multiplier", "distance",
                  "cast_indirect_light", "importance_multiplier" }
            }
        };

        for (const Row& row : rows)
        {
            const ILightFactory* factory = registrar.lookup(row.m_model);
            // Stops the case at an unknown model, as the factory is dereferenced right after.
            ASSERT_TRUE(factory != nullptr);
            EXPECT_EQ(row.m_expected, metadata_test::names_of(factory->get_input_metadata()));
            // Creation has to work without any parameter, and the light must report the very name
            // it was looked up by.
            EXPECT_EQ(std::string(row.m_model), factory->create("light", ParamArray())->get_model());
        }

        EXPECT_EQ(std::string("true"), registrar.lookup("point_light")->get_model_metadata().strings().get("default_model"));
        EXPECT_FALSE(registrar.lookup("spot_light")->get_model_metadata().strings().exist("default_model"));

        // Indices follow the list above: 1 is intensity_multiplier and 8 is importance_multiplier.
        const DictionaryArray spot = registrar.lookup("spot_light")->get_input_metadata();
        EXPECT_EQ(std::string("Texture Instances"), spot[1].dictionaries().get("entity_types").strings().get("texture_instance"));
        EXPECT_EQ(std::string("hard"), spot[8].dictionaries().get("min").strings().get("type"));

        const DictionaryArray max_spot = registrar.lookup("max_spot_light")->get_input_metadata();
        EXPECT_EQ(std::string("Texture Instances"), max_spot[0].dictionaries().get("entity_types").strings().get("texture_instance"));
        // Index 6 is decay_exponent.
        EXPECT_EQ(std::string("2.0"), max_spot[6].strings().get("default"));
        EXPECT_EQ(std::string("4.0"), max_spot[6].dictionaries().get("max").strings().get("value"));

        const DictionaryArray sun = registrar.lookup("sun_light")->get_input_metadata();
        EXPECT_EQ(std::string("entity"), sun[0].strings().get("type"));
        EXPECT_EQ(std::string("Environment EDFs"), sun[0].dictionaries().get("entity_types").strings().get("environment_edf"));
        EXPECT_FALSE(sun[0].strings().exist("default"));
        // Index 1 is turbidity, and 4 below is distance. The values are compared as text, so a
        // change of format such as 8 for 8.0 would fail.
        EXPECT_EQ(std::string("8.0"), sun[1].dictionaries().get("max").strings().get("value"));
        EXPECT_EQ(std::string("149.6"), sun[4].strings().get("default"));

        struct ModelRow
        {
            const char*     m_model;
            const char*     m_label;
            const char*     m_help;
        };

        const ModelRow models[] =
        {
            { "max_omni_light", "Autodesk 3ds Max Omni Light", "A light source compatible with the Omni light of Autodesk 3ds Max" },
            { "max_spot_light", "Autodesk 3ds Max Spot Light", "A light source compatible with the Spot light of Autodesk 3ds Max" },
            { "sun_light", "Sun Light", "Physically-based sun light" }
        };

        for (const ModelRow& row : models)
        {
            const Dictionary model = registrar.lookup(row.m_model)->get_model_metadata();
            EXPECT_EQ(std::string(row.m_label), model.strings().get("label"));
            EXPECT_EQ(std::string(row.m_help), model.strings().get("help"));
            // The key must be absent, not merely false, on a model that is not the default.
            EXPECT_FALSE(model.strings().exist("default_model"));
        }
    }
}
