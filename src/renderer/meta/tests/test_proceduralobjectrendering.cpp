#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdffactoryregistrar.h"
#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/modeling/light/ilightfactory.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/light/lightfactoryregistrar.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/diskobject.h"
#include "renderer/modeling/object/iobjectfactory.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/rectangleobject.h"
#include "renderer/modeling/object/sphereobject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/math/matrix.h"
#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Kernel_Rendering_ProceduralObjects)
{
    using namespace foundation;
    using namespace renderer;
    using mesh_project_test::MeshProject;

    const std::size_t Size = 16;

    const DiskObjectFactory g_disk_factory;
    const RectangleObjectFactory g_rectangle_factory;
    const SphereObjectFactory g_sphere_factory;

    // Each shape fills the 2 x 2 film of the orthographic camera, 5 units in front of
    // it; the planar ones are turned from facing +Y to facing the camera (+Z).
    struct Shape
    {
        const IObjectFactory*   m_factory;
        ParamArray              m_params;
        bool                    m_planar;
    };

    const std::vector<Shape>& shapes()
    {
        static const std::vector<Shape> shapes =
        {
            { &g_sphere_factory, ParamArray().insert("radius", "2"), false },
            { &g_rectangle_factory, ParamArray().insert("width", "4").insert("height", "4"), true },
            { &g_disk_factory, ParamArray().insert("radius", "2"), true }
        };

        return shapes;
    }

    const double Depth = 5.0;
    const double SphereRadius = 2.0;

    // The shape under a material of Lambertian reflectance 1 on both sides.
    void add_shape(MeshProject& project, const Shape& shape)
    {
        Assembly& assembly = project.m_assembly;

        assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("physical_shader", ParamArray()));
        assembly.bsdfs().insert(
            BSDFFactoryRegistrar(SearchPaths()).lookup("lambertian_brdf")->create("bsdf", ParamArray().insert("reflectance", "1.0")));
        assembly.materials().insert(
            GenericMaterialFactory().create(
                "material", ParamArray().insert("surface_shader", "physical_shader").insert("bsdf", "bsdf")));

        assembly.objects().insert(shape.m_factory->create("shape", shape.m_params));

        Matrix4d m = Matrix4d::make_translation(Vector3d(0.0, 0.0, -Depth));
        if (shape.m_planar)
            m = m * Matrix4d::make_rotation_x(HalfPi<double>());

        assembly.object_instances().insert(
            scene_test::make_object_instance(
                "shape_inst", "shape",
                StringDictionary().insert("default", "material"),
                StringDictionary().insert("default", "material"),
                ParamArray(),
                scene_test::make_transform(m)));
    }

    // A directional light of irradiance 1, shining along -Z tilted by the angle about X.
    void add_directional_light(MeshProject& project, const double tilt)
    {
        auto_release_ptr<Light> light =
            LightFactoryRegistrar(SearchPaths()).lookup("directional_light")->create("light", ParamArray().insert("irradiance", "1.0"));
        light->set_transform(Transformd(Matrix4d::make_rotation_x(tilt)));
        project.m_assembly.lights().insert(light);
    }

    // The frame of the shape path traced with 16 samples per pixel, with the built-in
    // kernel or with Embree, and what the render logged; empty when the render failed.
    std::vector<Color4f> render(Project& project, const bool use_embree, std::string& problems)
    {
        const rendering_test::Render result =
            rendering_test::render(
                project,
                ParamArray()
                    .insert("use_embree", use_embree ? "true" : "false")
                    .insert_path("uniform_pixel_renderer.samples", 16)
                    .insert_path("pt.max_bounces", 8));

        problems = result.m_problems;
        return result.m_result.m_status == MasterRenderer::RenderingResult::Succeeded ? result.m_pixels : std::vector<Color4f>();
    }

    // The mean of the red channel over the frame and its largest distance from the value
    // expected at each pixel, a function of the film position of the pixel's centre.
    template <typename Expected>
    void compare(const std::vector<Color4f>& pixels, const Expected& expected, double& mean, double& largest_deviation)
    {
        double sum = 0.0;
        largest_deviation = 0.0;

        for (std::size_t y = 0; y < Size; ++y)
        {
            for (std::size_t x = 0; x < Size; ++x)
            {
                const double value = pixels[y * Size + x][0];
                const double fx = -1.0 + (x + 0.5) * 2.0 / Size;
                const double fy = 1.0 - (y + 0.5) * 2.0 / Size;

                sum += value;
                largest_deviation = std::max(largest_deviation, std::abs(value - expected(fx, fy)));
            }
        }

        mean = sum / (Size * Size);
    }

    std::string describe(const Shape& shape, const bool use_embree, const double mean, const double largest_deviation)
    {
        return
            std::string(shape.m_factory->get_model()) + (use_embree ? " with Embree" : " with the built-in kernel") +
            ": mean " + std::to_string(mean) + ", largest deviation " + std::to_string(largest_deviation);
    }

    // A ray leaving an analytic surface must not find that very surface again: a sphere
    // would trap half of its paths inside itself, a plane all of them.
    TEST_CASE(Render_GivenWhiteLambertianShapeInWhiteFurnace_GivesOne)
    {
        for (const bool use_embree : { false, true })
        {
            for (const Shape& shape : shapes())
            {
                MeshProject project(Size, Size);
                add_shape(project, shape);
                scene_test::set_edf_environment(
                    *project.m_project->get_scene(), "constant_environment_edf", ParamArray().insert("radiance", "1.0"));

                std::string problems;
                const std::vector<Color4f> pixels = render(*project.m_project, use_embree, problems);
                ASSERT_EQ(Size * Size, pixels.size());
                EXPECT_EQ(std::string(), problems);

                // Every sample estimates 1, with a deviation (from the combination of the
                // environment's samples with the BSDF's) that gives pixels of 16 samples a
                // spread of at most 0.036: a pixel stays within 0.25 of 1, the mean of the
                // 256 pixels within 0.015, 7 deviations each.
                double mean, largest_deviation;
                compare(pixels, [](const double, const double) { return 1.0; }, mean, largest_deviation);

                const std::string found = describe(shape, use_embree, mean, largest_deviation);
                EXPECT_EQ(found, std::abs(mean - 1.0) <= 0.015 && largest_deviation <= 0.25 ? found : found + " (expected 1)");
            }
        }
    }

    // A shadow ray leaving the surface for the light must not be stopped by the surface.
    TEST_CASE(Render_GivenWhiteLambertianShapeUnderDirectionalLight_GivesAlbedoOverPiTimesIrradianceTimesCosine)
    {
        for (const bool use_embree : { false, true })
        {
            for (const Shape& shape : shapes())
            {
                // The planes are lit at 60 degrees from their normal; the sphere from the
                // camera, so that its whole disk is lit.
                const double tilt = shape.m_planar ? Pi<double>() / 3.0 : 0.0;

                MeshProject project(Size, Size);
                add_shape(project, shape);
                add_directional_light(project, tilt);

                std::string problems;
                const std::vector<Color4f> pixels = render(*project.m_project, use_embree, problems);
                ASSERT_EQ(Size * Size, pixels.size());
                EXPECT_EQ(std::string(), problems);

                // Nothing else lights the shape: every sample is exact, and a pixel is off
                // the value at its centre only by the turn of the sphere's normal across it,
                // less than 0.005.
                double mean, largest_deviation;
                compare(
                    pixels,
                    [&](const double fx, const double fy)
                    {
                        const double cos_theta =
                            shape.m_planar
                                ? std::cos(tilt)
                                : std::sqrt(1.0 - (fx * fx + fy * fy) / (SphereRadius * SphereRadius));
                        return cos_theta / Pi<double>();
                    },
                    mean,
                    largest_deviation);

                const std::string found = describe(shape, use_embree, mean, largest_deviation);
                EXPECT_EQ(found, largest_deviation <= 0.005 ? found : found + " (expected cos(theta) / pi at every pixel)");
            }
        }
    }
}
