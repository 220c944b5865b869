/*
 * Checks the sun light by placing it in a small test scene, sampling it toward a point and
 * comparing the result with a separate computation of the attenuated solar radiance. sun_at turns
 * a zenith angle into the light's transform, LightScene builds a scene from it and the parameters,
 * and central_value or sample_toward reads a sample back. attenuated_radiance gives the expected
 * numbers for three bands, so the tests that use it switch to spectral mode before they build the
 * scene they measure. The other tests compare samples with one another, or check the light's
 * transform and the messages logged by the scene.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/lighttestharness.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/color/wavelengths.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/scalar.h"
#include "foundation/math/textforms.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace sun_light_test
{
    using namespace foundation;
    using namespace renderer;
    using light_test::LightScene;

    // The sun's angular radius at the default distance, and its solid angle as the
    // light computes it, in single precision (whose cancellation in 1 - cos costs about
    // 0.2 percent).
    const double DefaultAngularRadius = std::atan(0.6957 / 149.6);
    // Computing this in double would shift the expected values by about 0.2 percent, more than the
    // 1.0e-4 tolerance of the radiance checks. The angle is about 0.00465 and its cosine about
    // 0.9999892, so a float keeps few digits of the difference.
    const double DefaultSolidAngle = TwoPi<float>() * (1.0f - std::cos(std::atan(0.6957f / 149.6f)));

    // A light transform that puts the sun at that zenith angle (degrees), in the y-z
    // plane: it carries the light's +z onto (0, cos theta, sin theta).
    Transformd sun_at(const double theta)
    {
        // Turning +z about x by an angle a gives (0, -sin a, cos a), hence the quarter turn taken
        // off theta. At 0 degrees a is -90 and the axis is +y, straight up; at 90 degrees a is 0
        // and the axis stays +z.
        const Matrix4d m = Matrix4d::make_rotation(Vector3d(1.0, 0.0, 0.0), deg_to_rad(theta) - HalfPi<double>());
        return Transformd(m, inverse(m));
    }

    // The unit vector toward the sun in the space of the light's parent. A sample's outgoing
    // direction runs the other way, which is why the tests negate its dot product with this axis.
    Vector3d light_axis(const Transformd& transform)
    {
        return normalize(transform.vector_to_parent(Vector3d(0.0, 0.0, 1.0)));
    }

    // The attenuated solar radiance of three bands, 400, 550 and 700 nm, at a zenith
    // angle (degrees) and effective turbidity, from the constants of the model.
    struct Band
    {
        // Index into the 31-sample spectrum, at 400 + 10 x index nm: 15 is 550 nm.
        std::size_t     m_index;
        double          m_solar;        // extraterrestrial radiance
        double          m_ozone;        // optical depth per air mass
        // The first coefficient scales the air mass in the numerator of the water term, the second
        // scales it inside the power below. Two zeros make the term exp(0) = 1, so it drops out.
        double          m_water[2];
    };

    const Band Bands[] =
    {
        { 0, 21127.5, 0.0, { 0.0, 0.0 } },
        { 15, 25503.8, 0.02975, { 0.0, 0.0 } },
        { 30, 20240.4, 0.00805, { 0.011448, 0.96336 } }
    };

    // Multiplies the extraterrestrial radiance by four transmittances, each an exponential in the
    // air mass m. Theta must stay below 93.885 degrees: h is raised to a fractional power, and a
    // negative h would give NaN.
    double attenuated_radiance(const Band& band, const double theta, const double turbidity)
    {
        const double h = 93.885 - theta;
        // Air mass relative to a vertical path: about 1 at 0 degrees and 10.3 at 85, where 1 / cos
        // alone would give 11.5.
        const double m = 1.0 / (std::cos(deg_to_rad(theta)) + 0.15 * std::pow(h, -1.253));
        // Linear in the effective turbidity: 4 gives 0.13846 and 8 gives 0.32278.
        const double beta = 0.04608 * turbidity - 0.04586;
        const double lambda = 0.4 + 0.01 * band.m_index;

        return
            band.m_solar *
            std::exp(-0.008735 * std::pow(lambda, -4.08) * m) *
            std::exp(-std::pow(lambda, -1.3) * beta * m) *
            std::exp(-band.m_ozone * m) *
            std::exp(-band.m_water[0] * m / std::pow(1.0 + band.m_water[1] * m, 0.45));
    }

    // The value of a sample from the centre of the disk toward the origin.
    DynamicSpectrum31f central_value(const LightScene& scene)
    {
        return light_test::sample_toward(scene, Vector3d(0.0)).m_value;
    }

    // A scene whose environment EDF "sky" is a Hosek-Wilkie sky of those parameters,
    // turned by the matrix.
    LightScene::Setup with_sky(const ParamArray& sky_params, const Matrix4d& sky_matrix = Matrix4d::make_identity())
    {
        // Captures by copy, because both parameters are references that may be bound to the
        // caller's temporaries, and the setup runs after this function has returned.
        return
            [=](TestSceneBase& base)
            {
                const EnvironmentEDFFactoryRegistrar registrar{SearchPaths()};
                // The light's environment_edf parameter refers to this name, so the two must
                // match.
                auto_release_ptr<EnvironmentEDF> sky = registrar.lookup("hosek_environment_edf")->create("sky", sky_params);
                TransformSequence transforms;
                transforms.set_transform(0.0f, Transformd(sky_matrix, inverse(sky_matrix)));
                sky->set_transform_sequence(transforms);
                base.m_scene.environment_edfs().insert(sky);
            };
    }
}

TEST_SUITE(Renderer_Modeling_Light_SunLight)
{
    using namespace sun_light_test;

    // The light's own turbidity of 2 is raised by 2, so the expected values are computed at 4.
    TEST_CASE(DefaultSun_GivesTheRadianceOfTurbidity4TimesTheSolidAngle)
    {
        EXPECT_FEQ_EPS(6.79e-5, DefaultSolidAngle, 0.005);
        // The margin of 0.5 percent leaves room for the float constant's error.
        EXPECT_FEQ_EPS(TwoPi<double>() * (1.0 - std::cos(DefaultAngularRadius)), DefaultSolidAngle, 0.005);

        // Bands are read by index up to 30, which calls for spectral samples rather than three RGB
        // channels.
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);

        for (const double theta : { 0.0, 50.0, 85.0 })
        {
            const LightScene scene("sun_light", ParamArray().insert("turbidity", "2.0"), sun_at(theta));
            // The scene's box is reported for having no material; equality means that nothing else
            // was logged.
            EXPECT_EQ(light_test::BoxWithoutMaterial, global_log_test::problems(scene.log()));

            const DynamicSpectrum31f value = central_value(scene);
            for (const Band& band : Bands)
            {
                EXPECT_FEQ_EPS(
                    attenuated_radiance(band, theta, 4.0) * DefaultSolidAngle,
                    static_cast<double>(value[band.m_index]),
                    1.0e-4);
            }
        }
    }

    TEST_CASE(Sample_FarBelowTheHorizon_IsBlackAndNearItReddened)
    {
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
        const ParamArray params = ParamArray().insert("turbidity", "2.0");

        // 95 degrees is past the limit of the air mass formula, so exact zeros are expected here,
        // not NaN.
        const DynamicSpectrum31f below = central_value(LightScene("sun_light", params, sun_at(95.0)));
        for (std::size_t i = 0; i < DynamicSpectrum31f::size(); ++i)
            EXPECT_EQ(0.0f, below[i]);

        // At 93 degrees the air mass is large: red passes, blue hardly.
        const DynamicSpectrum31f low = central_value(LightScene("sun_light", params, sun_at(93.0)));
        const DynamicSpectrum31f high = central_value(LightScene("sun_light", params, sun_at(0.0)));
        // These macros take the bound first: low[0] must be above 0, which also keeps the division
        // below meaningful.
        EXPECT_GT(0.0f, low[0]);
        // The ratio of red to blue at 93 degrees must exceed 20 times the ratio at the zenith.
        // Using ratios cancels any scale common to a sample's bands.
        EXPECT_GT(20.0f * high[30] / high[0], low[30] / low[0]);
    }

    TEST_CASE(Irradiance_OnAPlaneFacingTheSun_DoesNotDependOnItsSize)
    {
        // Irradiance = mean of value x cos / probability over the disk; the cosines of a
        // disk of angular radius a average 1 - a^2 / 4, a margin of 1e-4 for size 2.
        const auto irradiance = [](const char* size_multiplier)
        {
            const LightScene scene(
                "sun_light", ParamArray().insert("turbidity", "2.0").insert("size_multiplier", size_multiplier), sun_at(30.0));
            const Vector3d n = light_axis(scene.light().get_effective_transform());

            // A fresh generator per call, so that one estimate does not depend on how many numbers
            // another has drawn.
            Xoroshiro128plus rng;
            return
                estimate_test::estimate(
                    10000,
                    [&]()
                    {
                        const light_test::PointSample sample =
                            light_test::sample_toward(scene, Vector3d(0.2, -0.3, 0.1), Vector2d(rand_double2(rng), rand_double2(rng)));
                        // Dividing by the probability turns the mean into an integral over the
                        // disk, which is what must stay equal when the disk grows. The max counts
                        // light arriving from behind the plane as 0.
                        return sample.m_value[0] * sample.m_attenuation * std::max(0.0, -dot(sample.m_outgoing, n)) / sample.m_probability;
                    });
        };

        const estimate_test::Estimate point = irradiance("0.0");
        // At size 0 the disk shrinks to a single direction, so the samples are identical and have
        // no spread. Their mean can then serve as the reference for the real disks.
        EXPECT_EQ(0.0, point.m_standard_error);

        for (const char* size_multiplier : { "1.0", "2.0" })
        {
            const estimate_test::Estimate disk = irradiance(size_multiplier);
            // For size 2 the angular radius is about 0.0093, so a^2 / 4 is about 2.2e-5, inside
            // the margin.
            EXPECT_TRUE(disk.agrees_with(point.m_mean, 1.0e-4));
        }
    }

    TEST_CASE(SampleTowardPoint_GivenSizeMultiplier2_DoublesTheDiskRadius)
    {
        const auto angle_to_axis = [](const char* size_multiplier)
        {
            const LightScene scene(
                "sun_light", ParamArray().insert("turbidity", "2.0").insert("size_multiplier", size_multiplier), sun_at(20.0));
            const Vector3d n = light_axis(scene.light().get_effective_transform());

            // s = (1, 0.5) is on the rim of the concentric disk.
            const light_test::PointSample sample = light_test::sample_toward(scene, Vector3d(0.0), Vector2d(1.0, 0.5));
            // Rounding can lift the cosine just above 1 when the sample lies on the axis, as at
            // size 0; without the cap acos would return NaN.
            return std::acos(std::min(-dot(sample.m_outgoing, n), 1.0));
        };

        // The disk's radius is that of the sun seen at the scene's safe diameter.
        EXPECT_FEQ_EPS(DefaultAngularRadius, angle_to_axis("1.0"), 1.0e-6);
        // The multiplier scales the radius inside the arctangent, not the resulting angle.
        EXPECT_FEQ_EPS(std::atan(2.0 * 0.6957 / 149.6), angle_to_axis("2.0"), 1.0e-6);
        EXPECT_FEQ_EPS(0.0, angle_to_axis("0.0"), 1.0e-6);
    }

    TEST_CASE(OnFrameBegin_GivenBoundSky_TakesItsSunAndTurbidityAndKeepsItsOwnTransform)
    {
        // The sky's sun angles in degrees, theta measured from +y and phi from +x toward +z, and
        // the matrix that turns the sky.
        struct Row
        {
            float       m_sun_theta;
            float       m_sun_phi;
            Matrix4d    m_sky_matrix;
        };

        const Matrix4d turned = Matrix4d::make_rotation(normalize(Vector3d(0.3, 1.0, -0.2)), 0.7);

        const Row rows[] =
        {
            { 0.0f, 0.0f, Matrix4d::make_identity() },
            { 60.0f, 30.0f, Matrix4d::make_identity() },
            { 60.0f, 30.0f, turned },
            // Straight down; and toward -z, onto which the rotation has no shortest arc.
            { 180.0f, 0.0f, Matrix4d::make_identity() },
            { 90.0f, 270.0f, Matrix4d::make_identity() },
            { 90.0f, 270.0f, turned }
        };

        // Its axis, about (0, 0.342, 0.940), differs from those expected below, so a light that
        // ignored the sky would fail.
        const Transformd own = sun_at(70.0);

        for (const Row& row : rows)
        {
            const LightScene scene(
                "sun_light",
                ParamArray().insert("turbidity", "1.0").insert("environment_edf", "sky"),
                own,
                with_sky(
                    ParamArray()
                        .insert("sun_theta", row.m_sun_theta)
                        .insert("sun_phi", row.m_sun_phi)
                        .insert("turbidity", "3.0")
                        .insert("turbidity_multiplier", "2.0"),
                    row.m_sky_matrix));
            EXPECT_EQ(light_test::BoxWithoutMaterial, global_log_test::problems(scene.log()));

            const double t = deg_to_rad(static_cast<double>(row.m_sun_theta));
            const double p = deg_to_rad(static_cast<double>(row.m_sun_phi));
            // The sun's direction with y up, carried through the sky's transform. For 60 and 30
            // degrees it is (0.75, 0.5, 0.433) before the turn.
            const Vector3d expected_axis =
                normalize(Transformd(row.m_sky_matrix, inverse(row.m_sky_matrix)).vector_to_parent(
                    Vector3d(std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p))));

            const Transformd& effective = scene.light().get_effective_transform();
            EXPECT_LT(1.0e-6, norm(expected_axis - light_axis(effective)));
            // The light's two matrices must stay inverses of each other, also for the directions
            // where building the rotation is a special case.
            EXPECT_FEQ_EPS(Matrix4d::make_identity(), effective.get_local_to_parent() * effective.get_parent_to_local(), 1.0e-9);

            // What the user set stays, to be saved with the project.
            EXPECT_EQ(own.get_local_to_parent(), scene.light().get_transform().get_local_to_parent());
        }

        // The turbidity of the sky, 3 x 2, plus 2.
        const source_test::ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
        // The light's own turbidity of 1 would lead to 3 instead of 8, so the result tells which
        // of the two was used.
        const LightScene scene(
            "sun_light",
            ParamArray().insert("turbidity", "1.0").insert("environment_edf", "sky"),
            own,
            with_sky(ParamArray().insert("sun_theta", "0").insert("sun_phi", "0").insert("turbidity", "3.0").insert("turbidity_multiplier", "2.0")));

        const DynamicSpectrum31f value = central_value(scene);
        for (const Band& band : Bands)
        {
            EXPECT_FEQ_EPS(
                attenuated_radiance(band, 0.0, 8.0) * DefaultSolidAngle,
                static_cast<double>(value[band.m_index]),
                1.0e-4);
        }
    }

    TEST_CASE(OnFrameBegin_GivenTexturedDistanceOrSize_WarnsAndUsesTheDefaults)
    {
        const LightScene::Setup with_texture =
            [](TestSceneBase& base)
            {
                // The texels share one value, yet a textured input does not count as uniform, so
                // the warnings below are still expected.
                base.m_scene.textures().insert(
                    texture_test::make_texture(
                        "map", texture_test::make_canvas(2, 2, 2, 2),
                        [](std::size_t, std::size_t) { return Color4f(0.5f); }));
                base.create_texture_instance("map_inst", "map");
            };

        const DynamicSpectrum31f reference = central_value(LightScene("sun_light", ParamArray().insert("turbidity", "2.0"), sun_at(40.0)));

        const LightScene distance(
            "sun_light", ParamArray().insert("turbidity", "2.0").insert("distance", "map_inst"), sun_at(40.0), with_texture);
        EXPECT_EQ(
            light_test::BoxWithoutMaterial +
            std::string("warning: distance between sun and scene \"/scene/assembly/light\" is not uniform, using default value of 149.6 million km.\n"),
            global_log_test::problems(distance.log()));
        EXPECT_FEQ(reference[1], central_value(distance)[1]);

        const LightScene size(
            "sun_light", ParamArray().insert("turbidity", "2.0").insert("size_multiplier", "map_inst"), sun_at(40.0), with_texture);
        EXPECT_EQ(
            light_test::BoxWithoutMaterial + std::string("warning: size multiplier of the sun light \"/scene/assembly/light\" is not uniform.\n"),
            global_log_test::problems(size.log()));
        EXPECT_FEQ(reference[1], central_value(size)[1]);

        // A distance of 0 would give the sun no disk.
        const LightScene zero("sun_light", ParamArray().insert("turbidity", "2.0").insert("distance", "0"), sun_at(40.0));
        // Asks for something beyond the box's message in the log, without fixing the wording.
        EXPECT_NEQ(std::string(light_test::BoxWithoutMaterial), global_log_test::problems(zero.log()));
        EXPECT_FEQ(reference[1], central_value(zero)[1]);
    }
}
