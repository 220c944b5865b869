#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/estimatetestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/specularbtdf.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/camera/orthographiccamera.h"
#include "renderer/modeling/camera/pinholecamera.h"
#include "renderer/modeling/edf/diffuseedf.h"
#include "renderer/modeling/edf/edf.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/meshobjectprimitives.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/volume/genericvolume.h"
#include "renderer/modeling/volume/volume.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

//
// Homogeneous media rendered whole, seen by a camera at z = 5 looking down -Z at the
// origin: a unit sphere (or the cube [-1, 1]^3) holds the medium, and its surface either
// only bounds it (a material with a volume and no BSDF) or is a specular BTDF of index 1,
// which lets everything through unbent.
//

TEST_SUITE(Renderer_Kernel_Lighting_ParticipatingMedia)
{
    using namespace foundation;
    using namespace renderer;

    enum Boundary { VolumeOnly, SpecularBoundary };
    enum Shape { Sphere, Cube };
    enum Lighting { ConstantEnvironment, EmitterBehind, EmittingEnclosure };

    struct Medium
    {
        float       m_absorption;
        float       m_scattering;
        Boundary    m_boundary;
    };

    std::string describe(const Medium& medium)
    {
        return
            std::string(medium.m_boundary == VolumeOnly ? "volume only" : "specular boundary") +
            ", absorption " + std::to_string(medium.m_absorption) +
            ", scattering " + std::to_string(medium.m_scattering);
    }

    std::string describe(const Medium& medium, const Lighting lighting)
    {
        return describe(medium) + (lighting == ConstantEnvironment ? ", environment" : ", emitters");
    }

    // Radiance 1: a constant environment, an emitting square behind the medium that
    // covers the whole film, or an emitting sphere of radius 10 around everything.
    void add_lighting(Project& project, Assembly& assembly, const Lighting lighting)
    {
        if (lighting == ConstantEnvironment)
        {
            scene_test::set_edf_environment(*project.get_scene(), "constant_environment_edf", ParamArray().insert("radiance", "1.0"));
            return;
        }

        assembly.edfs().insert(DiffuseEDFFactory().create("edf", ParamArray().insert("radiance", "1.0")));
        assembly.materials().insert(
            GenericMaterialFactory().create(
                "emitter_material", ParamArray().insert("surface_shader", "physical_shader").insert("edf", "edf")));

        const bool behind = lighting == EmitterBehind;
        assembly.objects().insert(
            auto_release_ptr<Object>(
                create_primitive_mesh(
                    "emitter",
                    behind
                        ? ParamArray().insert("primitive", "grid").insert("width", "6").insert("height", "6")
                        : ParamArray().insert("primitive", "sphere").insert("radius", "10").insert("resolution_u", "32").insert("resolution_v", "16")).release()));
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "emitter_inst", "emitter",
                StringDictionary().insert("default", "emitter_material"),
                StringDictionary().insert("default", "emitter_material"),
                ParamArray(),
                behind
                    ? Transformd(Matrix4d::make_translation(Vector3d(0.0, 0.0, -3.0)) * Matrix4d::make_rotation_x(HalfPi<double>()))
                    : Transformd::make_identity()));
    }

    auto_release_ptr<Project> medium_project(
        const Medium&   medium,
        const Shape     shape,
        const Lighting  lighting,
        const char*     film_dimensions)
    {
        auto_release_ptr<Project> project(DefaultProjectFactory::create());
        Scene& scene = *project->get_scene();

        // The rays of an orthographic camera start behind it, outside any enclosure; those
        // of a pinhole of focal length 5 cross the plane z = 0 within the film's extent.
        const ParamArray camera_params = ParamArray().insert("film_dimensions", film_dimensions);
        auto_release_ptr<Camera> camera =
            lighting == EmittingEnclosure
                ? PinholeCameraFactory().create("medium_camera", ParamArray(camera_params).insert("focal_length", "5"))
                : OrthographicCameraFactory().create("medium_camera", camera_params);
        camera->get_transform_sequence().set_transform(0.0f, Transformd(Matrix4d::make_translation(Vector3d(0.0, 0.0, 5.0))));
        scene.cameras().insert(camera);
        project->set_frame(rendering_test::create_frame("16 16", "8 8", ParamArray().insert("camera", "medium_camera")));

        Assembly& assembly = *scene.assemblies().get_by_name("assembly");
        assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));
        add_lighting(*project, assembly, lighting);

        assembly.volumes().insert(
            GenericVolumeFactory().create(
                "volume",
                ParamArray()
                    .insert("absorption", medium.m_absorption)
                    .insert("scattering", medium.m_scattering)
                    .insert("phase_function_model", "isotropic")));

        ParamArray material_params;
        material_params.insert("surface_shader", "physical_shader").insert("volume", "volume");
        if (medium.m_boundary == SpecularBoundary)
        {
            assembly.bsdfs().insert(
                SpecularBTDFFactory().create(
                    "bsdf", ParamArray().insert("reflectance", "1.0").insert("transmittance", "1.0").insert("ior", "1.0")));
            material_params.insert("bsdf", "bsdf");
        }
        assembly.materials().insert(GenericMaterialFactory().create("material", material_params));

        const ParamArray shape_params =
            shape == Sphere
                ? ParamArray().insert("primitive", "sphere").insert("radius", "1").insert("resolution_u", "128").insert("resolution_v", "64")
                : ParamArray().insert("primitive", "cube");
        assembly.objects().insert(auto_release_ptr<Object>(create_primitive_mesh("medium", shape_params).release()));
        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "medium_inst", "medium",
                StringDictionary().insert("default", "material"),
                StringDictionary().insert("default", "material")));

        return project;
    }

    // The pixels of the project rendered by the engine on two threads with that many
    // samples per pixel; none when the render failed.
    std::vector<Color4f> render(Project& project, const char* engine, const ParamArray& engine_params, const char* samples)
    {
        const rendering_test::Render render =
            rendering_test::render(
                project,
                ParamArray()
                    .insert("lighting_engine", engine)
                    .insert("rendering_threads", "2")
                    .insert_path("uniform_pixel_renderer.samples", samples)
                    .merge(engine_params));

        return render.m_result.m_status == MasterRenderer::RenderingResult::Succeeded ? render.m_pixels : std::vector<Color4f>();
    }

    double simpson(const double a, const double b, const std::size_t n, const std::function<double (double)>& f)
    {
        const double h = (b - a) / static_cast<double>(n);
        double sum = f(a) + f(b);
        for (std::size_t i = 1; i < n; ++i)
            sum += (i % 2 == 1 ? 4.0 : 2.0) * f(a + static_cast<double>(i) * h);
        return sum * h / 3.0;
    }

    // The radiance of a non-absorbing isotropic medium of extinction sigma filling the
    // unit sphere under a constant environment of radiance 1, along a ray at distance b
    // from the centre, counting light scattered at most once: the environment seen
    // through the chord, plus, at each depth t, sigma exp(-sigma t) times the mean over
    // all directions of the transmission out of the sphere.
    double single_scattering_in_unit_sphere(const double sigma, const double b)
    {
        const double chord = 2.0 * std::sqrt(1.0 - b * b);

        const auto escape = [sigma](const double r)
        {
            // Half the integral over the cosine mu between the direction and the radius.
            return 0.5 * simpson(-1.0, 1.0, 200, [=](const double mu)
            {
                const double l = -r * mu + std::sqrt(std::max(0.0, 1.0 - r * r * (1.0 - mu * mu)));
                return std::exp(-sigma * l);
            });
        };

        const double scattered = simpson(0.0, chord, 200, [&](const double t)
        {
            const double x = t - 0.5 * chord;
            return sigma * std::exp(-sigma * t) * escape(std::sqrt(b * b + x * x));
        });

        return std::exp(-sigma * chord) + scattered;
    }

    // A non-absorbing medium inside a furnace shows radiance 1 everywhere, however
    // often light scatters in it, whether the furnace is the environment (sampled from
    // points in the medium as from surfaces, or, with IBL off, found by phase-function
    // sampling alone) or emitting surfaces, chosen by their CDF or by the light tree,
    // whose choice depends on the point. Unlimited bounces with
    // Russian roulette leave no truncated remainder: the mean of the pixels is within four
    // standard errors of 1 (plus 1e-3 of rounding for the media that transmit every path
    // with weight 1 exactly). The specular boundary needs caustics: past a volume bounce
    // its specular transmission is a caustic.
    TEST_CASE(Furnace_NonAbsorbingMedium_ConvergesToOne)
    {
        const struct
        {
            Medium      m_medium;
            Lighting    m_lighting;
            const char* m_enable_ibl;
            const char* m_light_sampler;
            const char* m_samples;
        } cases[] =
        {
            { { 0.0f, 0.2f, VolumeOnly }, ConstantEnvironment, "true", "cdf", "16" },
            { { 0.0f, 2.0f, VolumeOnly }, ConstantEnvironment, "true", "cdf", "16" },
            { { 0.0f, 2.0f, VolumeOnly }, ConstantEnvironment, "false", "cdf", "16" },
            { { 0.0f, 0.2f, SpecularBoundary }, ConstantEnvironment, "true", "cdf", "16" },
            { { 0.0f, 2.0f, SpecularBoundary }, ConstantEnvironment, "true", "cdf", "16" },
            { { 0.0f, 0.2f, VolumeOnly }, EmittingEnclosure, "true", "cdf", "64" },
            { { 0.0f, 2.0f, VolumeOnly }, EmittingEnclosure, "true", "cdf", "64" },
            { { 0.0f, 2.0f, VolumeOnly }, EmittingEnclosure, "true", "lighttree", "64" }
        };

        for (const auto& c : cases)
        {
            auto_release_ptr<Project> project = medium_project(c.m_medium, Sphere, c.m_lighting, "1.6 1.6");
            const std::vector<Color4f> pixels =
                render(
                    *project,
                    "pt",
                    ParamArray()
                        .insert_path("pt.max_bounces", "-1")
                        .insert_path("pt.max_volume_bounces", "-1")
                        .insert_path("pt.enable_caustics", "true")
                        .insert_path("pt.enable_ibl", c.m_enable_ibl)
                        .insert_path("light_sampler.algorithm", c.m_light_sampler),
                    c.m_samples);
            ASSERT_FALSE(pixels.empty());

            const estimate_test::Estimate red = rendering_test::pixel_estimate(pixels, 0);
            if (!red.agrees_with(1.0, 1.0e-3))
            {
                const std::string name =
                    describe(c.m_medium, c.m_lighting) + ", IBL " + c.m_enable_ibl + ", " + c.m_light_sampler;
                EXPECT_EQ(name + ": 1", name + ": " + red.describe());
            }
        }
    }

    // No volume bounce leaves single scattering: the path goes straight through the
    // medium, and light reaching it from the environment or from emitting surfaces is
    // scattered once toward the camera. The film spans rays at distances up to
    // 0.1 sqrt(2) from the centre; the value grows with that distance, and the
    // tessellation shortens the chords by less than 1e-3.
    TEST_CASE(ZeroVolumeBounces_GivesSingleScattering)
    {
        const double MaxDistance = 0.1 * std::sqrt(2.0);

        const struct { float m_sigma; Lighting m_lighting; } cases[] =
        {
            { 0.2f, ConstantEnvironment },
            { 2.0f, ConstantEnvironment },
            { 0.2f, EmittingEnclosure },
            { 2.0f, EmittingEnclosure }
        };

        for (const auto& c : cases)
        {
            const float sigma = c.m_sigma;
            const Medium medium = { 0.0f, sigma, VolumeOnly };
            auto_release_ptr<Project> project = medium_project(medium, Sphere, c.m_lighting, "0.2 0.2");
            const std::vector<Color4f> pixels =
                render(*project, "pt", ParamArray().insert_path("pt.max_volume_bounces", "0"), "16");
            ASSERT_FALSE(pixels.empty());

            const estimate_test::Estimate red = rendering_test::pixel_estimate(pixels, 0);

            const double low = single_scattering_in_unit_sphere(sigma, 0.0);
            const double high = single_scattering_in_unit_sphere(sigma, MaxDistance);
            const double margin = 4.0 * red.m_standard_error + 1.0e-3 * high;
            if (!(red.m_mean >= low - margin && red.m_mean <= high + margin))
            {
                const std::string name = describe(medium, c.m_lighting);
                EXPECT_EQ(name + ": " + std::to_string(low) + " to " + std::to_string(high), name + ": " + red.describe());
            }
        }
    }

    // Seen through a slab of thickness 2, an emitter of radiance 1 shows the medium's
    // transmission exp(-2 sigma_a) in every pixel, with either engine and either
    // boundary. The path tracer takes it whole with no volume bounce; the bidirectional
    // engine's walks only attenuate, a boundary without BSDF is no vertex of its paths,
    // and one of specular BTDF is crossed by specular scattering only.
    TEST_CASE(AbsorbingMedium_TransmitsExponentialOfExtinctionTimesThickness)
    {
        const float SigmaA = 1.0f;
        const float expected = std::exp(-2.0f * SigmaA);

        const struct { const char* m_engine; ParamArray m_params; } engines[] =
        {
            { "pt", ParamArray().insert_path("pt.max_volume_bounces", "0") },
            { "bdpt", ParamArray() }
        };

        for (const auto& engine : engines)
        {
            for (const Boundary boundary : { VolumeOnly, SpecularBoundary })
            {
                const Medium medium = { SigmaA, 0.0f, boundary };
                auto_release_ptr<Project> project = medium_project(medium, Cube, EmitterBehind, "1.6 1.6");
                const std::vector<Color4f> pixels = render(*project, engine.m_engine, engine.m_params, "4");
                ASSERT_FALSE(pixels.empty());

                std::size_t wrong = 0;
                for (const Color4f& p : pixels)
                {
                    if (!feq(p[0], expected, 1.0e-4f))
                        ++wrong;
                }

                const std::string name = std::string(engine.m_engine) + ", " + describe(medium);
                EXPECT_EQ(name + ": 0 wrong pixels", name + ": " + std::to_string(wrong) + " wrong pixels");
            }
        }
    }
}
