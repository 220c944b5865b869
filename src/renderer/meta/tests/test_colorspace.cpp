#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/meta/tests/sourcetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/lambertianbrdf.h"
#include "renderer/modeling/color/colorentity.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/light/directionallight.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/physicalsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

TEST_SUITE(Renderer_Modeling_Color_ColorSpace)
{
    using namespace foundation;
    using namespace renderer;
    using source_test::ScopedSpectrumMode;

    // The spectrum of a linear RGB colour in spectral mode, as every RGB colour of a
    // render becomes a spectrum.
    DynamicSpectrum31f to_spectrum(const Color3f& linear_rgb)
    {
        const ScopedSpectrumMode mode(DynamicSpectrumMode::Spectral);
        return DynamicSpectrum31f(linear_rgb);
    }

    Color3f read_back(const DynamicSpectrum31f& spectrum)
    {
        return ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, spectrum.data()));
    }

    TEST_CASE(ToSpectrum_GivesSpectraThatReadBackAsTheColour)
    {
        // Without white: exactly; with white, which reads back within 0.26%: within
        // 0.3%, relative to each component.
        const struct { Color3f m_color; float m_tolerance; } rows[] =
        {
            { Color3f(0.0f, 1.0f, 1.0f), 1.0e-5f },
            { Color3f(1.0f, 0.0f, 1.0f), 1.0e-5f },
            { Color3f(1.0f, 1.0f, 0.0f), 1.0e-5f },
            { Color3f(1.0f, 0.0f, 0.0f), 1.0e-5f },
            { Color3f(0.0f, 1.0f, 0.0f), 1.0e-5f },
            { Color3f(0.0f, 0.0f, 1.0f), 1.0e-5f },
            { Color3f(0.5f, 0.0f, 0.1f), 1.0e-5f },
            { Color3f(1.0f, 1.0f, 1.0f), 3.0e-3f },
            { Color3f(0.5f, 0.2f, 0.1f), 3.0e-3f },
            { Color3f(0.2f, 0.5f, 0.5f), 3.0e-3f },
            { Color3f(0.9f, 0.05f, 0.1f), 3.0e-3f },
            { Color3f(2.0f, 3.0f, 1.0f), 3.0e-3f }
        };

        for (const auto& row : rows)
        {
            // A band raised from below 0 would change the colour read back.
            EXPECT_FEQ_EPS(row.m_color, read_back(to_spectrum(row.m_color)), row.m_tolerance);
        }
    }

    // A reflectance of at most 1 reflects no band more than it receives: no band is
    // above its largest component, and white is 1 in every band.
    TEST_CASE(ToSpectrum_OfAReflectanceOfAtMostOne_HasNoBandAboveItsLargestComponent)
    {
        const float levels[] = { 0.0f, 0.05f, 0.3f, 0.5f, 0.8f, 0.99f, 1.0f };

        for (const float r : levels)
        {
            for (const float g : levels)
            {
                for (const float b : levels)
                {
                    const float largest = std::max(r, std::max(g, b));
                    const DynamicSpectrum31f spectrum = to_spectrum(Color3f(r, g, b));
                    float highest = 0.0f;
                    for (std::size_t i = 0; i < 31; ++i)
                        highest = std::max(highest, spectrum[i]);
                    EXPECT_TRUE(highest <= largest * (1.0f + 1.0e-6f));
                }
            }
        }

        const DynamicSpectrum31f white = to_spectrum(Color3f(1.0f));
        for (std::size_t i = 0; i < 31; ++i)
            EXPECT_EQ(1.0f, white[i]);
    }

    // A colour entity of that name in linear RGB.
    void insert_color(BaseGroup& group, const char* name, const Color3f& linear_rgb)
    {
        const float values[3] = { linear_rgb.r, linear_rgb.g, linear_rgb.b };
        group.colors().insert(
            ColorEntityFactory::create(name, ParamArray().insert("color_space", "linear_rgb"), FloatArray(3, values)));
    }

    // A Lambertian material "material" of the reflectance named.
    void insert_lambertian_material(Assembly& assembly, const char* reflectance)
    {
        assembly.bsdfs().insert(LambertianBRDFFactory().create("bsdf", ParamArray().insert("reflectance", reflectance)));
        assembly.surface_shaders().insert(PhysicalSurfaceShaderFactory().create("shader", ParamArray()));
        assembly.materials().insert(
            GenericMaterialFactory().create("material", ParamArray().insert("bsdf", "bsdf").insert("surface_shader", "shader")));
    }

    ParamArray spectrum_mode_params(const char* spectrum_mode, const char* samples)
    {
        return ParamArray().insert("spectrum_mode", spectrum_mode).insert_path("uniform_pixel_renderer.samples", samples);
    }

    // In spectral mode the light's spectrum and the reflectance's multiply band by band;
    // the product of two flat whites reads back within 0.3% of white. The
    // light is a delta light and the scene has no other light: no Monte Carlo error.
    TEST_CASE(Render_OfALambertianSquareUnderADirectionalLightOfColourEntities_GivesAlbedoOverPi)
    {
        for (const char* spectrum_mode : { "rgb", "spectral" })
        {
            mesh_project_test::MeshProject project(4, 4);
            insert_color(project.m_assembly, "albedo", Color3f(0.5f));
            insert_color(project.m_assembly, "irradiance", Color3f(1.0f));
            insert_lambertian_material(project.m_assembly, "albedo");

            // Along the light's -z axis: straight onto the square, which faces +z.
            project.m_assembly.lights().insert(
                DirectionalLightFactory().create("light", ParamArray().insert("irradiance", "irradiance")));
            project.add_square("square", -3.0, true, Vector2f(0.0f), "material");

            const rendering_test::Render render =
                rendering_test::render(*project.m_project, spectrum_mode_params(spectrum_mode, "1"));
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

            for (const Color4f& pixel : render.m_pixels)
                EXPECT_FEQ_EPS(Color4f(0.5f * RcpPi<float>(), 0.5f * RcpPi<float>(), 0.5f * RcpPi<float>(), 1.0f), pixel, 5.0e-3f);
        }
    }

    // A white sphere under a white environment, both colour entities, reflects the
    // environment unchanged. Bound: 1% for the Monte Carlo error of 256 samples in each
    // of the 16 pixels averaged (0.1% off a render of 1024 samples) and the product of
    // the two white spectra (under 0.3%).
    TEST_CASE(Render_OfAWhiteLambertianSphereInAWhiteFurnace_GivesOne)
    {
        for (const char* spectrum_mode : { "rgb", "spectral" })
        {
            mesh_project_test::MeshProject project(8, 8);
            Scene& scene = *project.m_project->get_scene();
            insert_color(scene, "white", Color3f(1.0f));
            insert_lambertian_material(project.m_assembly, "white");

            scene_test::set_edf_environment(scene, "constant_environment_edf", ParamArray().insert("radiance", "white"));

            project.add_sphere("sphere", 0.9, -3.0, "material");

            const rendering_test::Render render =
                rendering_test::render(*project.m_project, spectrum_mode_params(spectrum_mode, "256"));
            ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);

            // The pixels whose centre lies within 0.6 of the sphere's centre.
            Color4f sum(0.0f);
            std::size_t count = 0;
            for (std::size_t y = 0; y < 8; ++y)
            {
                for (std::size_t x = 0; x < 8; ++x)
                {
                    const float px = (x + 0.5f) / 4.0f - 1.0f, py = (y + 0.5f) / 4.0f - 1.0f;
                    if (px * px + py * py < 0.36f)
                    {
                        sum += render.m_pixels[y * 8 + x];
                        ++count;
                    }
                }
            }

            EXPECT_EQ(16, count);
            EXPECT_FEQ_EPS(Color4f(1.0f), sum / static_cast<float>(count), 1.0e-2f);
        }
    }
}
