/*
 * Tests the latitude-longitude and mirror ball environment lights on small maps whose radiance and
 * densities are known in closed form. The helpers build a texture from a function of the texel,
 * wrap it in a scene setup, and pair it with parameters that name its instance; the cases then
 * sample, evaluate or render the light and compare with the expected numbers. Shared cases put
 * both models through the sampling harness, an irradiance estimate and a full render. The later
 * suites check what is particular to each model: texel lookup, shifts, poles, non-finite texels,
 * and the building and absence of the importance map.
 */
#include "renderer/meta/tests/environmentedftestharness.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/entity/onrenderbeginrecorder.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/environmentedf/environmentedffactoryregistrar.h"
#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace map_environment_edf_test
{
    using namespace foundation;
    using namespace renderer;
    using namespace renderer::environment_edf_test;

    // Adds to the scene the texture "map" of that size and its instance "map_inst",
    // filtered as asked ("bilinear" or "nearest").
    void insert_map(
        Scene&                              scene,
        const std::size_t                   width,
        const std::size_t                   height,
        const texture_test::TexelFunction&  texel,
        const char*                         filtering = "bilinear")
    {
        // The pieces are tied together by name: the instance refers to the texture "map", and the
        // radiance parameter refers to the instance "map_inst". Changing one name means changing
        // the others.
        scene.textures().insert(
            texture_test::make_texture("map", texture_test::make_canvas(width, height, width, height), texel));
        scene.texture_instances().insert(
            TextureInstanceFactory::create(
                "map_inst",
                ParamArray().insert("addressing_mode", "clamp").insert("filtering_mode", filtering),
                "map",
                Transformf::make_identity()));
    }

    // A setup that inserts that map.
    EnvironmentScene::Setup with_map(
        const std::size_t                   width,
        const std::size_t                   height,
        const texture_test::TexelFunction&  texel,
        const char*                         filtering = "bilinear")
    {
        // Captures by value because the setup runs after this function has returned. The texel
        // function is copied, but of filtering only the pointer is, so the string must outlive the
        // setup, as a literal does.
        return [=](TestSceneBase& base) { insert_map(base.m_scene, width, height, texel, filtering); };
    }

    // Constant, so the cases extend a copy of it, as in ParamArray(MapRadiance).insert(...), and
    // no row sees the parameters of another.
    const ParamArray MapRadiance = ParamArray().insert("radiance", "map_inst");

    // On a 5 x 5 map, whose texels the lookup places at the coordinates 0, 0.25, ... 1,
    // red is u and green is v; blue is constant.
    Color4f ramps(const std::size_t x, const std::size_t y)
    {
        // Row 0 is the top of the map, where v is 1, hence 4 - y. Texel (2, 1) gives red 0.5 and
        // green 0.75, so a colour looked up tells the coordinates it was read at.
        return Color4f(static_cast<float>(x) / 4.0f, static_cast<float>(4 - y) / 4.0f, 0.5f, 1.0f);
    }

    // Varied texels of an 8 x 6 map, black in the two rows given: those the vertical
    // shift places at the poles, so that, read without filtering, no density is singular
    // there (the integrals of the harness are exact).
    texture_test::TexelFunction varied_with_black_rows(const std::size_t first, const std::size_t second)
    {
        return
            [=](const std::size_t x, const std::size_t y)
            {
                if (y == first || y == second)
                    return Color4f(0.0f, 0.0f, 0.0f, 1.0f);

                // The remainder runs from 0 to 4, so value lies between 0.2 and 1.4 and blue
                // between 1.3 and 0.1: outside the two black rows each channel stays positive.
                // Texel (1, 2) has remainder 0 and gives (0.2, 0.1, 1.3).
                const float value = 0.2f + 0.3f * static_cast<float>((x + 2 * y) % 5);
                return Color4f(value, 0.5f * value, 1.5f - value, 1.0f);
            };
    }

    // The axis is aligned with none of the coordinate axes, so mixing up local and world
    // directions would change the results. It is normalized because the rotation takes a unit
    // axis; the angle is in radians.
    const Matrix4d Turned = Matrix4d::make_rotation(normalize(Vector3d(0.4, 0.2, 1.0)), 0.9);

    // The polar angle and azimuth of a local direction.
    void angles(const Vector3f& d, float& theta, float& phi)
    {
        // Theta is measured from +Y. Rounding can leave d.y slightly beyond 1 in a normalized
        // vector, for which acos would return NaN, hence the clamp.
        theta = std::acos(std::min(std::max(d.y, -1.0f), 1.0f));
        // Zero toward +X and pi / 2 toward +Z, within -pi to pi.
        phi = std::atan2(d.z, d.x);
    }

    // A map of radiance 1 everywhere: a uniform colour (width 0), whose map is 1 x 1, or
    // a texture of texels 1 of that size, and the polar shift in degrees.
    struct ConstantMap
    {
        const char*     m_model;
        std::size_t     m_width;
        std::size_t     m_height;
        float           m_vertical_shift;

        // Prefixes the failure messages of the cases that loop over ConstantMaps, to tell which
        // map failed, for instance "latlong_map_environment_edf 3x2 shifted 45.000000".
        std::string describe() const
        {
            return
                std::string(m_model) + " " + std::to_string(m_width) + "x" + std::to_string(m_height) +
                " shifted " + std::to_string(m_vertical_shift);
        }
    };

    // One, a few pixels, odd and even sizes, and a shift that wraps rows over the poles.
    const ConstantMap ConstantMaps[] =
    {
        { "latlong_map_environment_edf", 0, 0, 0.0f },
        { "latlong_map_environment_edf", 1, 1, 0.0f },
        { "latlong_map_environment_edf", 2, 1, 0.0f },
        { "latlong_map_environment_edf", 3, 2, 0.0f },
        { "latlong_map_environment_edf", 8, 5, 0.0f },
        { "latlong_map_environment_edf", 3, 2, 45.0f },
        { "mirrorball_map_environment_edf", 0, 0, 0.0f },
        { "mirrorball_map_environment_edf", 3, 3, 0.0f }
    };

    // Must choose on the same width as constant_map_setup(): "map_inst" may be named only when
    // that setup inserts it. The shift is passed only when it isn't 0, so the mirror ball entries
    // do not receive it.
    ParamArray constant_map_params(const ConstantMap& map)
    {
        ParamArray params = ParamArray().insert("radiance", map.m_width == 0 ? "1.0" : "map_inst");
        if (map.m_vertical_shift != 0.0f)
            params.insert("vertical_shift", map.m_vertical_shift);
        return params;
    }

    // Sets the alpha to 1 along with the colour, and has the signature with_map() and insert_map()
    // take for a texel function.
    Color4f white(std::size_t, std::size_t)
    {
        return Color4f(1.0f);
    }

    // A uniform colour needs no texture, so width 0 gives a setup that holds no function.
    EnvironmentScene::Setup constant_map_setup(const ConstantMap& map)
    {
        return map.m_width == 0 ? EnvironmentScene::Setup() : with_map(map.m_width, map.m_height, white);
    }

    // What is wrong with the samples of the EDF, drawn at the corners and edges of the
    // unit square, at the rows' borders and at random: a density that is not positive
    // and finite, a value that is not finite, or either not the one evaluated in the
    // direction drawn. Empty when nothing is.
    std::string check_samples(const EnvironmentScene& scene)
    {
        // The largest float below 1, that is 1 - 2^-24: the last value a sample in [0, 1) can
        // take.
        const float last = 1.0f - std::numeric_limits<float>::epsilon() / 2.0f;
        // Thirds, quarters, fifths and halves fall on the borders between equal pixels for the
        // sizes in ConstantMaps, where a search for the pixel of a sample could pick either side.
        // The 13 values give 169 pairs, to which 20000 random ones are added.
        const float edges[] = { 0.0f, 1.0e-7f, 0.2f, 0.25f, 1.0f / 3.0f, 0.4f, 0.5f, 0.6f, 2.0f / 3.0f, 0.75f, 0.8f, 1.0f - 1.0e-7f, last };

        std::vector<Vector2f> samples;
        for (const float s0 : edges)
        {
            for (const float s1 : edges)
                samples.emplace_back(s0, s1);
        }

        Xoroshiro128plus rng;
        for (std::size_t i = 0; i < 20000; ++i)
            samples.emplace_back(rand_float2(rng), rand_float2(rng));

        std::size_t invalid = 0;
        std::string first;
        for (const Vector2f& s : samples)
        {
            Vector3f outgoing;
            DynamicSpectrum31f value, evaluated;
            float probability, evaluated_probability;
            // The direction drawn is fed back to evaluate() and evaluate_pdf(), so the density is
            // obtained in three ways, and the value in two, that must agree within the tolerance.
            scene.env_edf().sample(scene.shading_context(), s, outgoing, value, probability);
            scene.env_edf().evaluate(scene.shading_context(), outgoing, evaluated, evaluated_probability);

            // Written as a negated comparison so that a NaN density counts as invalid too: NaN > 0
            // is false. The finiteness tests come first, so the comparisons after them start from
            // a finite density and value.
            if (!(probability > 0.0f) || !std::isfinite(probability) || !std::isfinite(value[0]) ||
                !feq(probability, evaluated_probability, 1.0e-4f) ||
                !feq(probability, scene.env_edf().evaluate_pdf(outgoing), 1.0e-4f) ||
                !feq(value[0], evaluated[0], 1.0e-4f))
            {
                // Each invalid sample is counted but only the first is described, which keeps the
                // message short when a whole map fails.
                if (invalid++ == 0)
                {
                    first =
                        "s (" + std::to_string(s[0]) + ", " + std::to_string(s[1]) + "): density " + std::to_string(probability) +
                        ", evaluated " + std::to_string(evaluated_probability) + ", value " + std::to_string(value[0]);
                }
            }
        }

        return invalid == 0 ? std::string() : std::to_string(invalid) + " invalid samples, the first at " + first;
    }

    // A Lambertian square of reflectance 1 facing an orthographic camera that it fills,
    // under the map turned so that its zenith faces the square, path traced with 4
    // samples a pixel and 16 environment samples a vertex: it reads 1 in expectation.
    rendering_test::Render render_white_square(const ConstantMap& map, const std::size_t resolution)
    {
        // The expected 1 follows from the irradiance: a constant radiance of 1 over the hemisphere
        // gives pi, and a Lambertian reflectance of 1 scatters it with 1 / pi.
        mesh_project_test::MeshProject project(resolution, resolution);
        Scene& scene = *project.m_project->get_scene();

        if (map.m_width > 0)
            insert_map(scene, map.m_width, map.m_height, white);

        auto_release_ptr<EnvironmentEDF> env_edf =
            EnvironmentEDFFactoryRegistrar(SearchPaths()).lookup(map.m_model)->create("env_edf", constant_map_params(map));
        // A quarter turn about X takes the local zenith +Y to +Z. It is set before the insertion
        // below, which hands the ownership of the EDF to the scene and leaves this pointer empty.
        env_edf->set_transform_sequence(single_key(Matrix4d::make_rotation(Vector3d(1.0, 0.0, 0.0), HalfPi<double>())));
        scene.environment_edfs().insert(env_edf);
        // The environment finds its light by name, so "env_edf" must match the name given to
        // create() above.
        scene.set_environment(EnvironmentFactory::create("environment", ParamArray().insert("environment_edf", "env_edf")));

        // Another chain of names: the square uses "material", which refers to "physical_shader"
        // and to "bsdf".
        project.m_assembly.bsdfs().insert(LambertianBRDFFactory().create("bsdf", ParamArray().insert("reflectance", "1.0")));
        project.m_assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));
        project.m_assembly.materials().insert(
            GenericMaterialFactory().create("material", ParamArray().insert("surface_shader", "physical_shader").insert("bsdf", "bsdf")));
        project.add_square("square", -3.0, true, Vector2f(0.0f), "material");

        return
            rendering_test::render(
                *project.m_project,
                ParamArray()
                    .insert_path("uniform_pixel_renderer.samples", "4")
                    .insert_path("pt.ibl_env_samples", "16"));
    }
}

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_Maps)
{
    using namespace map_environment_edf_test;

    TEST_CASE(BothModels_PassTheHarnessWithShiftsAndRotations)
    {
        // The black rows are texel rows, not rows of the sky, so they have to be chosen along with
        // the vertical shift of the same table row.
        struct Row
        {
            const char*     m_model;
            ParamArray      m_params;
            Matrix4d        m_matrix;
            std::size_t     m_black_rows[2];
        };

        // Shifted down by 30 degrees (a row), texel rows 5 and 4 lie at the poles.
        const Row rows[] =
        {
            { "latlong_map_environment_edf", MapRadiance, Matrix4d::make_identity(), { 0, 5 } },
            { "latlong_map_environment_edf", ParamArray(MapRadiance).insert("horizontal_shift", "90"), Matrix4d::make_identity(), { 0, 5 } },
            { "latlong_map_environment_edf", ParamArray(MapRadiance).insert("vertical_shift", "30"), Matrix4d::make_identity(), { 4, 5 } },
            {
                "latlong_map_environment_edf",
                ParamArray(MapRadiance).insert("horizontal_shift", "-40").insert("vertical_shift", "30").insert("exposure", "1"),
                Turned,
                { 4, 5 }
            },
            { "mirrorball_map_environment_edf", MapRadiance, Matrix4d::make_identity(), { 0, 5 } },
            { "mirrorball_map_environment_edf", MapRadiance, Turned, { 0, 5 } }
        };

        for (const Row& row : rows)
        {
            // On a map 6 texels high a row spans 180 / 6 = 30 degrees. Nearest filtering keeps the
            // black rows black up to their borders; bilinear filtering would blend light from the
            // neighbouring rows into them.
            const EnvironmentScene scene(
                row.m_model, row.m_params, single_key(row.m_matrix),
                with_map(8, 6, varied_with_black_rows(row.m_black_rows[0], row.m_black_rows[1]), "nearest"));
            // The harness returns a description of what failed, so comparing it with an empty
            // string puts the reason in the test report.
            EXPECT_EQ(std::string(), run_environment_edf_harness(scene));
        }
    }

    TEST_CASE(Irradiance_GivenConstantMap_IsPiTimesTheRadiance)
    {
        struct Row
        {
            const char*     m_model;
            ParamArray      m_params;
        };

        // A radiance L of 2: a uniform colour, and a texture of texels 1 with a multiplier
        // and an exposure (1 x 0.5 x 2^(1 x 2)).
        const ParamArray uniform = ParamArray().insert("radiance", "2.0");
        const ParamArray textured = ParamArray(MapRadiance).insert("radiance_multiplier", "0.5").insert("exposure", "1").insert("exposure_multiplier", "2");

        // The shifts of the third row only move texels around; since these are equal, the
        // irradiance must come out the same as without them.
        const Row rows[] =
        {
            { "latlong_map_environment_edf", uniform },
            { "latlong_map_environment_edf", textured },
            { "latlong_map_environment_edf", ParamArray(textured).insert("horizontal_shift", "25").insert("vertical_shift", "-70") },
            { "mirrorball_map_environment_edf", uniform },
            { "mirrorball_map_environment_edf", textured }
        };

        for (const Row& row : rows)
        {
            // The map is inserted for the uniform rows as well, whose radiance of "2.0" does not
            // refer to it.
            const EnvironmentScene scene(
                row.m_model, row.m_params, TransformSequence(),
                with_map(8, 4, white));

            const estimate_test::Estimate irradiance = estimate_irradiance(scene, Vector3f(0.0f, 1.0f, 0.0f), 100000);
            // A constant radiance L gives the integral of L cos(theta) over the hemisphere, which
            // is pi L: here 2 pi, about 6.283. The comparison is statistical, as the irradiance is
            // a Monte Carlo estimate.
            EXPECT_TRUE(irradiance.agrees_with(Pi<double>() * 2.0));
        }
    }

    TEST_CASE(Sample_GivenConstantMapOfEachSize_GivesPositiveFiniteDensitiesThatEvaluateAgreesWith)
    {
        for (const ConstantMap& map : ConstantMaps)
        {
            const EnvironmentScene scene(map.m_model, constant_map_params(map), TransformSequence(), constant_map_setup(map));
            const std::string failure = check_samples(scene);
            // The map is named only on failure; an empty result must stay empty to match the
            // expected string.
            EXPECT_EQ(std::string(), failure.empty() ? failure : map.describe() + ": " + failure);
        }
    }

    TEST_CASE(Render_GivenLambertianSquareUnderConstantMapOfEachSize_LogsNoInvalidSampleAndReadsOne)
    {
        for (const ConstantMap& map : ConstantMaps)
        {
            const std::size_t Resolution = 18;
            const rendering_test::Render render = render_white_square(map, Resolution);
            // An assertion and not an expectation, since the pixels read below are meaningful only
            // if the rendering succeeded.
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
            EXPECT_EQ(std::string(), render.m_problems.empty() ? render.m_problems : map.describe() + ": " + render.m_problems);

            // The pixels inside the border, which the square covers whole.
            const estimate_test::Estimate estimate =
                estimate_test::estimate(
                    (Resolution - 2) * (Resolution - 2),
                    [&, i = std::size_t(0)]() mutable
                    {
                        // Walks the 16 x 16 inner pixels row by row: i = 17 gives x = 2 and y = 2,
                        // which is the pixel at index 2 x 18 + 2 = 38. The number of draws
                        // requested above must not exceed 256, as i = 256 would already reach the
                        // border row y = 17.
                        const std::size_t x = 1 + i % (Resolution - 2), y = 1 + i / (Resolution - 2);
                        ++i;
                        return render.m_pixels[y * Resolution + x][0];
                    });
            // Single pixels are noisy, so it is their mean that is compared with 1, within the
            // error of the estimate.
            EXPECT_EQ(std::string(), estimate.agrees_with(1.0) ? std::string() : map.describe() + ": " + estimate.describe());
        }
    }
}

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_LatLongMap)
{
    using namespace map_environment_edf_test;

    TEST_CASE(Sample_GivenMapBlackButOneTexel_DrawsOnlyItsSolidAngle)
    {
        // Texel (5, 1) of 8 x 4: azimuths of u in [5/8, 6/8), polar angles in [45, 90) degrees.
        const EnvironmentScene scene(
            "latlong_map_environment_edf", MapRadiance, TransformSequence(),
            with_map(8, 4, [](std::size_t x, std::size_t y) { const float v = x == 5 && y == 1 ? 3.0f : 0.0f; return Color4f(v, v, v, 1.0f); }, "nearest"));

        const auto in_texel = [](const Vector3f& d)
        {
            // Maps the azimuth from -pi..pi to u in 0..1, so the texel covers azimuths from pi / 4
            // to pi / 2. The intervals are half-open, like the texels: a direction on a shared
            // border belongs to one of them only.
            float theta, phi;
            angles(d, theta, phi);
            const float u = (phi + Pi<float>()) / TwoPi<float>();
            return u >= 5.0f / 8.0f && u < 6.0f / 8.0f && theta >= 0.25f * Pi<float>() && theta < 0.5f * Pi<float>();
        };

        Xoroshiro128plus rng;
        std::size_t outside = 0;
        for (std::size_t i = 0; i < 10000; ++i)
        {
            Vector3f outgoing;
            DynamicSpectrum31f value;
            float probability;
            scene.env_edf().sample(scene.shading_context(), Vector2f(rand_float2(rng), rand_float2(rng)), outgoing, value, probability);

            // The negated test also counts a NaN density.
            if (!in_texel(outgoing) || !(probability > 0.0f))
                ++outside;
        }
        EXPECT_EQ(0, outside);

        // The whole probability in the texel: 32 / (2 pi^2 sin theta) inside, 0 outside.
        std::size_t wrong_density = 0;
        for (std::size_t i = 0; i < 10000; ++i)
        {
            // Directions are drawn over the whole sphere, not from the EDF, so that the zero
            // density outside the texel gets tested too. The texel covers about 4.4 percent of the
            // sphere, so some 440 of the 10000 directions fall inside.
            const Vector3f d = sample_sphere_uniform(Vector2f(rand_float2(rng), rand_float2(rng)));
            const float pdf = scene.env_edf().evaluate_pdf(d);
            float theta, phi;
            angles(d, theta, phi);
            // One texel of 32 holds the whole probability, a density of 32 over the unit square of
            // the map. Going to solid angle divides it by 2 pi x pi x sin(theta): at 60 degrees
            // that is 32 / 17.09, about 1.87.
            const float expected = in_texel(d) ? 32.0f / (2.0f * Pi<float>() * Pi<float>() * std::sin(theta)) : 0.0f;
            if (!feq(expected, pdf, 1.0e-4f))
                ++wrong_density;
        }
        EXPECT_EQ(0, wrong_density);
    }

    TEST_CASE(Evaluate_GivenShifts_ReadsTheShiftedTexel)
    {
        struct Row
        {
            float       m_horizontal_shift;
            float       m_vertical_shift;
            Vector3f    m_direction;
            Vector2f    m_expected_uv;
        };

        // A horizontal shift of 90 degrees is a quarter of the map, so +X reads u = 0.5 - 0.25. In
        // the last row the direction lies 135 degrees from the zenith and reads 135 - 30 = 105
        // degrees from the top, so v = 1 - 105 / 180 = 5 / 12.
        const Row rows[] =
        {
            { 0.0f, 0.0f, Vector3f(1.0f, 0.0f, 0.0f), Vector2f(0.5f, 0.5f) },
            { 0.0f, 0.0f, Vector3f(0.0f, 0.0f, 1.0f), Vector2f(0.75f, 0.5f) },
            { 0.0f, 0.0f, Vector3f(1.0f, 1.0f, 0.0f), Vector2f(0.5f, 0.75f) },
            // The texel at u = 0.5 is seen from local +Z.
            { 90.0f, 0.0f, Vector3f(0.0f, 0.0f, 1.0f), Vector2f(0.5f, 0.5f) },
            { 90.0f, 0.0f, Vector3f(1.0f, 0.0f, 0.0f), Vector2f(0.25f, 0.5f) },
            // 30 degrees down: the horizon reads the texel 60 degrees below the top.
            { 0.0f, 30.0f, Vector3f(1.0f, 0.0f, 0.0f), Vector2f(0.5f, 2.0f / 3.0f) },
            { 0.0f, 30.0f, Vector3f(1.0f, -1.0f, 0.0f), Vector2f(0.5f, 5.0f / 12.0f) }
        };

        for (const Row& row : rows)
        {
            const EnvironmentScene scene(
                "latlong_map_environment_edf",
                ParamArray(MapRadiance).insert("horizontal_shift", row.m_horizontal_shift).insert("vertical_shift", row.m_vertical_shift),
                TransformSequence(),
                with_map(5, 5, ramps));

            const DynamicSpectrum31f value = scene.radiance_spectrum(row.m_direction);
            // Red and green of the ramps are the coordinates of the lookup, so the colour is
            // compared directly with the expected u and v.
            EXPECT_FEQ_EPS(row.m_expected_uv[0], value[0], 1.0e-4f);
            EXPECT_FEQ_EPS(row.m_expected_uv[1], value[1], 1.0e-4f);
        }
    }

    TEST_CASE(Densities_AtThePolesAndTheFarEdges_AreFinite)
    {
        // With a uniform colour the importance map is a single pixel, so the density depends on
        // the polar angle alone, as 1 / (2 pi^2 sin(theta)), which has no finite value at the
        // poles.
        const EnvironmentScene scene("latlong_map_environment_edf", ParamArray().insert("radiance", "1.0"));
        const EnvironmentEDF& env_edf = scene.env_edf();

        // At the exact poles a pixel has no solid angle.
        EXPECT_EQ(0.0f, env_edf.evaluate_pdf(Vector3f(0.0f, 1.0f, 0.0f)));
        EXPECT_EQ(0.0f, env_edf.evaluate_pdf(Vector3f(0.0f, -1.0f, 0.0f)));

        // The first sample lands next to the zenith, never on it.
        Vector3f outgoing;
        DynamicSpectrum31f value;
        float probability;
        // The second coordinate 0 selects the top edge of the map. The direction equals the zenith
        // within the tolerance, yet its density must be positive, unlike the 0 at the pole itself.
        env_edf.sample(scene.shading_context(), Vector2f(0.3f, 0.0f), outgoing, value, probability);
        EXPECT_FEQ(Vector3f(0.0f, 1.0f, 0.0f), outgoing);
        EXPECT_TRUE(std::isfinite(probability) && probability > 0.0f);
        EXPECT_FEQ(env_edf.evaluate_pdf(outgoing), probability);
        EXPECT_EQ(1.0f, value[0]);

        // Azimuths that round onto the far edge of the map, and the last samples.
        const float density = 1.0f / (2.0f * Pi<float>() * Pi<float>());
        // On the horizon sin(theta) is 1, so the density is 1 / (2 pi^2), about 0.0507. A z this
        // small gives an azimuth of pi or -pi in single precision, thus u = 1 or u = 0; u = 1 lies
        // just past the last pixel and must still be given that pixel's density.
        EXPECT_FEQ(density, env_edf.evaluate_pdf(normalize(Vector3f(-1.0f, 0.0f, 1.0e-8f))));
        EXPECT_FEQ(density, env_edf.evaluate_pdf(normalize(Vector3f(-1.0f, 0.0f, -1.0e-8f))));

        const float last = 1.0f - std::numeric_limits<float>::epsilon() / 2.0f;
        env_edf.sample(scene.shading_context(), Vector2f(last, last), outgoing, value, probability);
        // A density of 0 passes here, unlike for the first sample: what is required at the far
        // corner is that nothing becomes infinite or NaN.
        EXPECT_TRUE(std::isfinite(probability) && probability >= 0.0f);
        EXPECT_TRUE(std::isfinite(value[0]));
    }

    TEST_CASE(Map_GivenNonFiniteTexels_GivesThemNoWeightAndBlack)
    {
        const float Inf = std::numeric_limits<float>::infinity();
        const float NaN = std::numeric_limits<float>::quiet_NaN();

        // Texel 1 of the top row holds infinity, texel 6 of the bottom row a NaN.
        const EnvironmentScene scene(
            "latlong_map_environment_edf", MapRadiance, TransformSequence(),
            with_map(8, 2, [=](std::size_t x, std::size_t y)
            {
                // Only red is spoiled; green and blue stay 1 in the two texels. Under the default
                // bilinear filtering a non-finite texel also spoils the lookups that blend it in.
                const float v = y == 0 && x == 1 ? Inf : y == 1 && x == 6 ? NaN : 1.0f;
                return Color4f(v, 1.0f, 1.0f, 1.0f);
            }));

        // The centres of the two texels: u = (x + 0.5) / 8 is the azimuth (2u - 1) pi.
        const auto texel_center = [](const float x, const float theta)
        {
            // Texel 1 gives (3 / 8 - 1) pi, or -112.5 degrees, and texel 6 gives 112.5 degrees.
            // The next line turns the angles into a direction and is the inverse of angles().
            const float phi = (2.0f * (x + 0.5f) / 8.0f - 1.0f) * Pi<float>();
            return Vector3f(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        };

        // With two rows of 90 degrees each, the row centres lie 45 and 135 degrees from the
        // zenith.
        for (const Vector3f& d : { texel_center(1.0f, 0.25f * Pi<float>()), texel_center(6.0f, 0.75f * Pi<float>()) })
        {
            EXPECT_EQ(0.0f, scene.radiance(d));
            EXPECT_EQ(0.0f, scene.env_edf().evaluate_pdf(d));
        }

        Xoroshiro128plus rng;
        std::size_t non_finite = 0;
        for (std::size_t i = 0; i < 10000; ++i)
        {
            Vector3f outgoing;
            DynamicSpectrum31f value;
            float probability;
            scene.env_edf().sample(scene.shading_context(), Vector2f(rand_float2(rng), rand_float2(rng)), outgoing, value, probability);
            // Zero is accepted as a density; a negative or non-finite one is not, and neither is a
            // non-finite value in either of the two channels looked at.
            if (!std::isfinite(probability) || probability < 0.0f || !std::isfinite(value[0]) || !std::isfinite(value[1]))
                ++non_finite;
        }
        EXPECT_EQ(0, non_finite);
    }

    TEST_CASE(Sample_GivenEDFNotBoundToTheEnvironment_WarnsOncePerFrameAndGivesNothing)
    {
        EnvironmentScene scene("latlong_map_environment_edf", ParamArray().insert("radiance", "1.0"), TransformSequence(), {}, false);
        // Building the scene must log no problem by itself: the warning belongs to the first
        // attempt to sample.
        EXPECT_EQ(std::string(), global_log_test::problems(scene.log()));

        // There are 200 calls here that could warn, and a single line is expected. It speaks of
        // sampling because sample() comes first; evaluate_pdf() then stays silent, so the two
        // share one warning per frame.
        const std::string log = global_log_test::logged([&]()
        {
            for (std::size_t i = 0; i < 100; ++i)
            {
                Vector3f outgoing;
                DynamicSpectrum31f value;
                float probability;
                scene.env_edf().sample(scene.shading_context(), Vector2f(0.5f), outgoing, value, probability);
                EXPECT_EQ(0.0f, probability);
                EXPECT_EQ(0.0f, value[0]);
                EXPECT_EQ(0.0f, scene.env_edf().evaluate_pdf(Vector3f(1.0f, 0.0f, 0.0f)));
            }
        });
        EXPECT_EQ(
            "warning: cannot sample environment edf \"/scene/env_edf\" because it is not bound to the environment.\n",
            log);

        // Evaluation needs no map.
        EXPECT_EQ(1.0f, scene.radiance(Vector3f(0.0f, 0.0f, 1.0f)));

        // The next frame warns once again.
        scene.begin_another_frame();
        EXPECT_EQ(
            "warning: cannot compute pdf for environment edf \"/scene/env_edf\" because it is not bound to the environment.\n",
            global_log_test::logged([&]()
            {
                // Only densities are asked for in this frame, so the warning has the other
                // wording, and the second call adds none.
                scene.env_edf().evaluate_pdf(Vector3f(1.0f, 0.0f, 0.0f));
                scene.env_edf().evaluate_pdf(Vector3f(0.0f, 1.0f, 0.0f));
            }));

        // Rendering threads sampling at once share the one warning of the frame.
        scene.begin_another_frame();
        const std::string threaded_log = global_log_test::logged([&]()
        {
            // The threads are joined inside the logged function, so the captured text holds what
            // the 4000 calls logged, and the references they capture remain valid while they run.
            std::vector<std::thread> threads;
            for (std::size_t t = 0; t < 4; ++t)
            {
                threads.emplace_back([&]()
                {
                    for (std::size_t i = 0; i < 1000; ++i)
                    {
                        Vector3f outgoing;
                        DynamicSpectrum31f value;
                        float probability;
                        scene.env_edf().sample(scene.shading_context(), Vector2f(0.5f), outgoing, value, probability);
                    }
                });
            }
            for (std::thread& thread : threads)
                thread.join();
        });
        EXPECT_EQ(
            "warning: cannot sample environment edf \"/scene/env_edf\" because it is not bound to the environment.\n",
            threaded_log);
    }

    TEST_CASE(OnRenderBegin_LogsTheBuildAndLeavesNoMapWhenAborted)
    {
        EnvironmentScene scene("latlong_map_environment_edf", MapRadiance, TransformSequence(), with_map(8, 4, ramps));
        EXPECT_TRUE(scene.log().find("info: building 8x4 importance map for environment edf \"/scene/env_edf\"...\n") != std::string::npos);
        // Matched only up to "in ", as the build time that follows differs from run to run.
        EXPECT_TRUE(scene.log().find("info: built importance map for environment edf \"/scene/env_edf\" in ") != std::string::npos);
        // Shows that a map exists before the aborted build, so the density of 0 at the end means
        // that it is gone and not that it was absent all along.
        EXPECT_GT(0.0f, scene.env_edf().evaluate_pdf(Vector3f(1.0f, 0.0f, 0.0f)));

        AbortSwitch abort_switch;
        // Raised before the call, so the build finds the abort already requested, whatever its
        // speed.
        abort_switch.abort();
        OnRenderBeginRecorder recorder;
        bool result = false;
        global_log_test::logged([&]()
        {
            result = scene.env_edf().on_render_begin(scene.base().m_project, nullptr, recorder, &abort_switch);
        });
        // Closes what on_render_begin() recorded, before the checks.
        recorder.on_render_end(scene.base().m_project);

        // An abort is not a failure: on_render_begin() still returns true.
        EXPECT_TRUE(result);
        // The lookup runs inside logged() with the text left unused, as only the density is
        // checked here.
        global_log_test::logged([&]() { EXPECT_EQ(0.0f, scene.env_edf().evaluate_pdf(Vector3f(1.0f, 0.0f, 0.0f))); });
    }
}

TEST_SUITE(Renderer_Modeling_EnvironmentEDF_MirrorBallMap)
{
    using namespace map_environment_edf_test;

    TEST_CASE(Evaluate_ReadsTheLightProbeLayout)
    {
        struct Row
        {
            Vector3f    m_direction;
            Vector2f    m_expected_uv;
        };

        // The distance from the centre of the map grows with the angle from +Z, as angle / (2 pi):
        // 0 at +Z, 0.25 at 90 degrees and 0.5 toward -Z. Exactly at -Z both x and y are 0 and give
        // no side to go to; the last row fixes the result to the side of +x.
        const Row rows[] =
        {
            { Vector3f(0.0f, 0.0f, 1.0f), Vector2f(0.5f, 0.5f) },
            { Vector3f(1.0f, 0.0f, 0.0f), Vector2f(0.75f, 0.5f) },
            { Vector3f(0.0f, 1.0f, 0.0f), Vector2f(0.5f, 0.75f) },
            { Vector3f(-1.0f, 0.0f, 0.0f), Vector2f(0.25f, 0.5f) },
            // Toward -Z, on the side of x: the circle of radius 0.5.
            { Vector3f(1.0e-3f, 0.0f, -1.0f), Vector2f(1.0f, 0.5f) },
            { Vector3f(0.0f, 0.0f, -1.0f), Vector2f(1.0f, 0.5f) }
        };

        const EnvironmentScene scene("mirrorball_map_environment_edf", MapRadiance, TransformSequence(), with_map(5, 5, ramps));
        EXPECT_EQ(std::string(), global_log_test::problems(scene.log()));

        for (const Row& row : rows)
        {
            const DynamicSpectrum31f value = scene.radiance_spectrum(row.m_direction);
            // The tolerance is ten times that of the latitude-longitude case because of the row
            // next to -Z: its direction is 0.001 radians off the axis, so u is about 0.00016 short
            // of 1.
            EXPECT_FEQ_EPS(row.m_expected_uv[0], value[0], 1.0e-3f);
            EXPECT_FEQ_EPS(row.m_expected_uv[1], value[1], 1.0e-3f);
            // This model has one density for the whole sphere, 1 / (4 pi) or about 0.0796,
            // whatever the texels hold. The direction is normalized here since the row next to -Z
            // is not exactly of unit length.
            EXPECT_FEQ(RcpFourPi<float>(), scene.env_edf().evaluate_pdf(normalize(row.m_direction)));
        }
    }

    TEST_CASE(Evaluate_GivenNonFiniteTexel_IsBlackWithTheUniformDensity)
    {
        const EnvironmentScene scene(
            "mirrorball_map_environment_edf", MapRadiance, TransformSequence(),
            with_map(5, 5, [](std::size_t x, std::size_t y)
            {
                // The centre of the 5 x 5 map, at u = v = 0.5, which the direction +Z reads.
                return x == 2 && y == 2 ? Color4f(std::numeric_limits<float>::infinity()) : Color4f(1.0f);
            }));

        DynamicSpectrum31f value;
        float probability;
        scene.env_edf().evaluate(scene.shading_context(), Vector3f(0.0f, 0.0f, 1.0f), value, probability);
        EXPECT_EQ(0.0f, value[0]);
        // The density stays uniform even where the value turns black, whereas the
        // latitude-longitude map gives such a texel a density of 0.
        EXPECT_EQ(RcpFourPi<float>(), probability);
        // The opposite direction reads the edge of the map, away from the infinite texel, and
        // keeps its radiance of 1.
        EXPECT_EQ(1.0f, scene.radiance(Vector3f(0.0f, 0.0f, -1.0f)));
    }
}

