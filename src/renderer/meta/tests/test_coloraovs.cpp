/*
 * Tests the colour AOVs at three levels: what their factories describe and create, what value an
 * accumulator writes into a shading result, and how rendered AOV images relate to the beauty. The
 * accumulator tests feed hand-made components through record(), which gives the AOV an image in a
 * stack, lets its accumulator write once and returns the slot written. The render tests configure
 * the Cornell box through make_glossy_left_wall_with_aovs() and compare float pixels. An AOV's
 * image index is also its slot in ShadingResult::m_aovs, so the order in which images are created
 * matters. The spectral test changes a static mode of the spectrum class and must restore it.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/cornellboxtestutils.h"
#include "renderer/meta/tests/metadatatestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/aovfactoryregistrar.h"
#include "renderer/modeling/aov/coloraovs.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/glossybrdf.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_AOV_ColorAOVs)
{
    // Every component and AOV input of a lit point, each of its own value.
    ShadingComponents make_lit_shading_components()
    {
        ShadingComponents shading_components;
        shading_components.m_direct_diffuse = DynamicSpectrum31f(Color3f(0.2f, 0.3f, 0.4f));
        shading_components.m_indirect_diffuse = DynamicSpectrum31f(Color3f(0.1f, 0.1f, 0.1f));
        // The direct and indirect glossy parts differ in each channel but add up to a flat 0.75,
        // so a model that dropped or swapped a part would not match the expected rows.
        shading_components.m_direct_glossy = DynamicSpectrum31f(Color3f(0.25f, 0.5f, 0.75f));
        shading_components.m_indirect_glossy = DynamicSpectrum31f(Color3f(0.5f, 0.25f, 0.0f));
        // Channels above 1 show that the recorded value is not clamped at the top: the emission
        // row expects 2 and 3 unchanged.
        shading_components.m_emission = DynamicSpectrum31f(Color3f(1.0f, 2.0f, 3.0f));
        return shading_components;
    }

    AOVComponents make_lit_aov_components()
    {
        AOVComponents aov_components;
        aov_components.m_albedo = DynamicSpectrum31f(Color3f(0.7f, 0.6f, 0.5f));
        aov_components.m_npr_shading = Color3f(0.9f, 0.8f, 0.7f);
        // The contour has an alpha of its own. It must differ from the main alpha that a test
        // passes to record(), or the two sources of alpha could not be told apart.
        aov_components.m_npr_contour = Color4f(1.0f, 0.0f, 0.0f, 0.25f);
        return aov_components;
    }

    // The value that the model's accumulator records for a layer, at the AOV's image
    // index 1 of a stack that already holds another image.
    Color4f record(
        const char*                 model,
        const ShadingComponents&    shading_components,
        const AOVComponents&        aov_components,
        const float                 main_alpha)
    {
        const AOVFactoryRegistrar registrar{SearchPaths()};
        auto_release_ptr<AOV> aov = registrar.lookup(model)->create(ParamArray());

        ImageStack stack(4, 4, 4, 4);
        // This image takes index 0, which pushes the AOV's own image to index 1. With the AOV at
        // index 0, an accumulator that ignored its image index would still pass.
        stack.append("other", 4, PixelFormatFloat);
        // The image has to exist before the accumulator writes, because its place in the stack
        // decides which slot of the result receives the value.
        aov->create_image(4, 4, 4, 4, stack);

        ShadingResult result;
        result.m_main = Color4f(0.0f, 0.0f, 0.0f, main_alpha);
        // Both slots start at -1, a value that none of the lit components can produce, so an
        // untouched slot is recognisable afterwards.
        result.m_aovs[0] = Color4f(-1.0f);
        result.m_aovs[1] = Color4f(-1.0f);
        // Covers the slots of both images in the stack, the unrelated one and the AOV's.
        result.m_aov_count = 2;

        auto_release_ptr<AOVAccumulator> accumulator = aov->create_accumulator();
        accumulator->write(
            PixelContext(Vector2i(0, 0), Vector2d(0.5, 0.5)),
            aov_test::unread_shading_point(),
            shading_components,
            aov_components,
            result);

        // Nothing else of the result changes.
        if (result.m_aovs[0] != Color4f(-1.0f) || result.m_main != Color4f(0.0f, 0.0f, 0.0f, main_alpha))
            return Color4f(-2.0f);

        // Still -1 here if the accumulator wrote nothing. The -2 returned above instead marks a
        // write that strayed into slot 0 or the main colour; neither value equals an expected
        // colour of the tests.
        return result.m_aovs[1];
    }

    TEST_CASE(Factories_DescribeAndCreateTheirModels)
    {
        struct Row
        {
            const char*     m_model;
            const char*     m_label;
            // The model name without its "_aov" suffix. The beauty splitting test at the end
            // relies on this relation to find images by name.
            const char*     m_entity_name;
            // Null means that the metadata must not contain the key at all, not that its value is
            // empty.
            const char*     m_default_model;
        };

        const Row rows[] =
        {
            { "albedo_aov",             "Albedo",           "albedo",           nullptr },
            { "diffuse_aov",            "Diffuse",          "diffuse",          nullptr },
            { "direct_diffuse_aov",     "Direct Diffuse",   "direct_diffuse",   nullptr },
            { "direct_glossy_aov",      "Direct Glossy",    "direct_glossy",    nullptr },
            { "emission_aov",           "Emission",         "emission",         nullptr },
            { "glossy_aov",             "Glossy",           "glossy",           nullptr },
            { "indirect_diffuse_aov",   "Indirect Diffuse", "indirect_diffuse", nullptr },
            { "indirect_glossy_aov",    "Indirect Glossy",  "indirect_glossy",  nullptr },
            { "npr_contour_aov",        "NPR Contour",      "npr_contour",      "false" },
            { "npr_shading_aov",        "NPR Shading",      "npr_shading",      "false" }
        };

        // The registrar knows other models too (the cryptomattes).
        const AOVFactoryRegistrar registrar{SearchPaths()};

        for (const Row& row : rows)
        {
            const IAOVFactory* found = registrar.lookup(row.m_model);
            // Has to be an assertion that ends the test case, since the pointer is dereferenced on
            // the next line.
            ASSERT_TRUE(found != nullptr);
            const IAOVFactory& factory = *found;

            EXPECT_EQ(std::string(row.m_model), factory.get_model());

            const Dictionary metadata = factory.get_model_metadata();
            EXPECT_EQ(std::string(row.m_model), metadata.strings().get("name"));
            EXPECT_EQ(std::string(row.m_label), metadata.strings().get("label"));
            // Presence is compared first, in both directions, so that the value is read only for
            // the rows that expect one: the two NPR models.
            EXPECT_EQ(row.m_default_model != nullptr, metadata.strings().exist("default_model"));
            if (row.m_default_model != nullptr)
                EXPECT_EQ(std::string(row.m_default_model), metadata.strings().get("default_model"));
            // Comparing the whole list also fails when a factory gains a further input, so a new
            // parameter needs a change here.
            EXPECT_EQ(std::vector<std::string>{ "output_filename" }, metadata_test::names_of(factory.get_input_metadata()));

            const auto_release_ptr<AOV> aov = factory.create(ParamArray().insert("output_filename", "a.exr"));
            EXPECT_EQ(std::string(row.m_entity_name), aov->get_name());
            EXPECT_EQ(std::string(row.m_model), aov->get_model());
            EXPECT_EQ(AOV::get_class_uid(), aov->get_class_uid());
            EXPECT_EQ(std::string("a.exr"), aov->get_parameters().strings().get("output_filename"));
            EXPECT_EQ(4, aov->get_channel_count());
            EXPECT_TRUE(aov->has_color_data());
        }

        // An unknown model name gives a null pointer rather than an error, which callers have to
        // check before they create an AOV.
        EXPECT_TRUE(registrar.lookup("depth") == nullptr);
        EXPECT_TRUE(registrar.lookup("") == nullptr);
    }

    // The main alpha is 0.5 here, distinct from both full opacity and the contour's 0.25. Nine
    // models take it over, while npr_contour_aov keeps the alpha of its component.
    TEST_CASE(Write_InRGBMode_StoresTheModelValueWithTheMainAlpha)
    {
        const ShadingComponents shading_components = make_lit_shading_components();
        const AOVComponents aov_components = make_lit_aov_components();

        struct Row
        {
            const char*     m_model;
            Color4f         m_expected;
        };

        // The combined models are sums of their parts: diffuse red is 0.2 + 0.1 = 0.3, and glossy
        // is 0.25 + 0.5, 0.5 + 0.25 and 0.75 + 0.0, which gives 0.75 in each channel.
        const Row rows[] =
        {
            { "albedo_aov",             Color4f(0.7f, 0.6f, 0.5f, 0.5f) },
            { "diffuse_aov",            Color4f(0.3f, 0.4f, 0.5f, 0.5f) },
            { "direct_diffuse_aov",     Color4f(0.2f, 0.3f, 0.4f, 0.5f) },
            { "indirect_diffuse_aov",   Color4f(0.1f, 0.1f, 0.1f, 0.5f) },
            { "emission_aov",           Color4f(1.0f, 2.0f, 3.0f, 0.5f) },
            { "glossy_aov",             Color4f(0.75f, 0.75f, 0.75f, 0.5f) },
            { "direct_glossy_aov",      Color4f(0.25f, 0.5f, 0.75f, 0.5f) },
            { "indirect_glossy_aov",    Color4f(0.5f, 0.25f, 0.0f, 0.5f) },
            { "npr_shading_aov",        Color4f(0.9f, 0.8f, 0.7f, 0.5f) },
            { "npr_contour_aov",        Color4f(1.0f, 0.0f, 0.0f, 0.25f) }
        };

        for (const Row& row : rows)
            EXPECT_FEQ(row.m_expected, record(row.m_model, shading_components, aov_components, 0.5f));
    }

    // An accumulator says it reads the shading components exactly when its value
    // depends on them; a container reads them when one of its accumulators does.
    TEST_CASE(ReadsShadingComponents_IsTrueExactlyForModelsWhoseValueDependsOnThem)
    {
        const ShadingComponents lit = make_lit_shading_components();
        const AOVComponents aov_components = make_lit_aov_components();

        const char* models[] =
        {
            "albedo_aov", "diffuse_aov", "direct_diffuse_aov", "indirect_diffuse_aov", "emission_aov",
            "glossy_aov", "direct_glossy_aov", "indirect_glossy_aov", "npr_shading_aov", "npr_contour_aov"
        };

        const AOVFactoryRegistrar registrar{SearchPaths()};

        for (const char* model : models)
        {
            // Dependence is measured, not listed: the model is recorded once with lit and once
            // with default components, the AOV components staying the same. A difference can then
            // only come from the shading components. This needs lit values that are nonzero for
            // each model that reads them.
            const bool depends =
                record(model, lit, aov_components, 1.0f) != record(model, ShadingComponents(), aov_components, 1.0f);

            const auto_release_ptr<AOV> aov = registrar.lookup(model)->create(ParamArray());
            EXPECT_EQ(depends, aov->create_accumulator()->reads_shading_components());

            // An empty container has no reader, so it must answer false.
            AOVAccumulatorContainer container;
            EXPECT_FALSE(container.reads_shading_components());
            // The albedo accumulator does not read the components, so the container's answer is
            // decided by the second one. As it is inserted first, a container that asked only its
            // first accumulator would fail for the diffuse, glossy and emission models.
            container.insert(registrar.lookup("albedo_aov")->create(ParamArray())->create_accumulator());
            container.insert(aov->create_accumulator());
            EXPECT_EQ(depends, container.reads_shading_components());
        }
    }

    TEST_CASE(Write_InSpectralMode_StoresTheColourOfTheSpectrumWithoutNegativeChannels)
    {
        // The mode is static, so it affects spectra beyond this test. It is set before the
        // components are built and filled, and the old value is kept for restoring.
        const DynamicSpectrum31f::Mode saved_mode = DynamicSpectrum31f::set_mode(DynamicSpectrumMode::Spectral);

        // All the light at 520 nm: a green whose red lies outside the sRGB gamut.
        RegularSpectrum31f bands(0.0f);
        // Bands are 10 nm apart from 400 nm, so index 12 is 400 + 12 * 10 = 520 nm.
        bands[12] = 1.0f;

        ShadingComponents shading_components;
        for (std::size_t i = 0; i < 31; ++i)
            shading_components.m_direct_diffuse[i] = bands[i];

        // The reference colour is converted without clamping, so it keeps the negative red that
        // the accumulator is expected to remove.
        const Color3f rgb = ciexyz_to_linear_rgb(spectrum_to_ciexyz(g_std_lighting_conditions, bands));
        const Color4f recorded = record("direct_diffuse_aov", shading_components, AOVComponents(), 1.0f);

        // Restored before the checks, which only use RGB values already computed, so that later
        // tests run in the mode they expect.
        DynamicSpectrum31f::set_mode(saved_mode);

        // Checks the premise: the unclamped red must be below zero, or the next line would not
        // exercise the clamping at all.
        EXPECT_LT(0.0f, rgb.r);
        EXPECT_EQ(0.0f, recorded.r);
        EXPECT_FEQ(rgb.g, recorded.g);
        // Blue is clamped by the same rule as red; taking the maximum keeps the check valid
        // whichever sign the conversion gives.
        EXPECT_EQ(std::max(rgb.b, 0.0f), recorded.b);
        EXPECT_EQ(1.0f, recorded.a);
    }

    // The first and third AOVs are both diffuse and share image 0, while the glossy one owns image
    // 1. Three AOVs therefore need only two images and two value slots.
    TEST_CASE(Create_GivenTwoAOVsOfOneModelInAFrame_TheyShareOneImageAndOneValueSlot)
    {
        AOVContainer aovs;
        aovs.insert(DiffuseAOVFactory().create(ParamArray()));
        aovs.insert(GlossyAOVFactory().create(ParamArray()));
        aovs.insert(DiffuseAOVFactory().create(ParamArray()));

        auto_release_ptr<Frame> frame = FrameFactory::create("frame", ParamArray().insert("resolution", "4 4"), aovs);

        EXPECT_EQ(2, frame->aov_images().size());
        EXPECT_TRUE(&frame->aovs().get_by_index(0)->get_image() == &frame->aovs().get_by_index(2)->get_image());

        ShadingComponents shading_components;
        shading_components.m_direct_diffuse = DynamicSpectrum31f(Color3f(0.5f, 0.5f, 0.5f));

        ShadingResult result;
        result.m_main = Color4f(1.0f);
        result.m_aovs[0] = result.m_aovs[1] = Color4f(0.0f);
        // Counts images, not AOVs: the duplicate diffuse AOV adds no slot.
        result.m_aov_count = 2;

        AOVAccumulatorContainer accumulators(*frame);
        accumulators.write(
            PixelContext(Vector2i(0, 0), Vector2d(0.5, 0.5)),
            aov_test::unread_shading_point(),
            shading_components,
            AOVComponents(),
            result);

        // Both diffuse accumulators are kept and write slot 0 one after the other. The slot still
        // holds 0.5, not 1.0, so a write replaces the value and does not add to it.
        EXPECT_EQ(3, accumulators.size());
        EXPECT_EQ(Color4f(0.5f, 0.5f, 0.5f, 1.0f), result.m_aovs[0]);
        // No glossy light was set, so the colour is black, but the alpha has changed from 0 to the
        // main alpha of 1. That shows the slot was written.
        EXPECT_EQ(Color4f(0.0f, 0.0f, 0.0f, 1.0f), result.m_aovs[1]);
    }

    // The Cornell box of 16x16 pixels with a glossy left wall and a frame of these AOVs.
    void make_glossy_left_wall_with_aovs(Project& project, const std::vector<const char*>& models)
    {
        Assembly& assembly = *project.get_scene()->assemblies().get_by_name("assembly");
        assembly.bsdfs().insert(
            GlossyBRDFFactory().create("glossy_brdf", ParamArray().insert("reflectance", "white").insert("roughness", "0.2")));
        // The material refers to the BRDF by name, so this string must match the one it was
        // inserted under. Without this change the wall would give no glossy light for the tests to
        // split.
        assembly.materials().get_by_name("red_material")->get_parameters().insert("bsdf", "glossy_brdf");

        project.set_frame(
            aov_test::create_frame_with_aovs("16 16", "8 8", models, ParamArray().insert("camera", "camera")));
    }

    // The beauty does not depend on whether the components are gathered: a frame whose
    // AOVs read them and one whose only AOV does not render the same beauty, bit for bit.
    TEST_CASE(Render_WithOrWithoutAOVsThatReadTheComponents_GivesTheSameBeauty)
    {
        const auto render = [](const std::vector<const char*>& models)
        {
            return cornell_box_test::CornellBoxRender(
                16, 4, "2",
                [&](Project& project) { make_glossy_left_wall_with_aovs(project, models); });
        };

        const cornell_box_test::CornellBoxRender all = render({ "diffuse_aov", "emission_aov" });
        const cornell_box_test::CornellBoxRender beauty = render({ "albedo_aov" });

        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, all.m_result.m_status);
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, beauty.m_result.m_status);
        // Guards the loop below, which indexes both images with one counter.
        ASSERT_EQ(all.m_pixels.size(), beauty.m_pixels.size());

        for (std::size_t p = 0; p < all.m_pixels.size(); ++p)
        {
            for (std::size_t c = 0; c < 4; ++c)
                EXPECT_EQ(all.m_pixels[p][c], beauty.m_pixels[p][c]);
        }
    }

    // The Cornell box with a glossy left wall: every camera sample's light is diffuse,
    // glossy or emitted, and its direct and indirect parts make up each kind.
    TEST_CASE(Render_OfLambertianAndGlossyMaterialsAndAnEmitter_SplitsTheBeautyExactly)
    {
        const std::size_t Size = 16;
        const std::vector<const char*> models =
        {
            "diffuse_aov", "direct_diffuse_aov", "indirect_diffuse_aov",
            "glossy_aov", "direct_glossy_aov", "indirect_glossy_aov", "emission_aov"
        };

        // Indexed by model, then pixel, then channel. The first index follows the order of the
        // models list, which the checks below use by number, so the list and these indices must
        // change together.
        std::vector<std::vector<float>> aov_pixels[7];
        Color3f totals[7] = { Color3f(0.0f), Color3f(0.0f), Color3f(0.0f), Color3f(0.0f), Color3f(0.0f), Color3f(0.0f), Color3f(0.0f) };

        const cornell_box_test::CornellBoxRender render(
            Size, 4, "2",
            [&](Project& project) { make_glossy_left_wall_with_aovs(project, models); },
            [&](const Project& project)
            {
                const Frame& frame = *project.get_frame();
                for (std::size_t i = 0; i < models.size(); ++i)
                {
                    // Drops the four characters of "_aov" to get the name of the image:
                    // "diffuse_aov" has 11 characters, and the first 7 give "diffuse".
                    const std::string name(models[i], std::strlen(models[i]) - 4);
                    for (std::size_t p = 0; p < Size * Size; ++p)
                        aov_pixels[i].push_back(aov_test::read_aov_pixel(frame, name.c_str(), p % Size, p / Size));
                }
            });

        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, render.m_result.m_status);
        // Pixels are stored row by row: pixel 35 is x = 35 % 16 = 3, y = 35 / 16 = 2. The count
        // must be right before the loop indexes them.
        ASSERT_EQ(Size * Size, aov_pixels[0].size());

        // Each image is the average of the same samples: sums hold to float rounding
        // of the pixel's magnitude.
        const auto expect_sum = [&](const float expected, const std::vector<float>& parts, const float magnitude)
        {
            float sum = 0.0f;
            for (const float part : parts)
                sum += part;
            // The tolerance grows with the pixel: for a magnitude of 2 it is 2e-5 + 1e-7. The
            // constant term is needed for black pixels, where a purely relative bound would be 0
            // and a strict comparison of 0 with 0 would fail.
            EXPECT_LT(1.0e-5f * magnitude + 1.0e-7f, std::abs(expected - sum));
        };

        for (std::size_t p = 0; p < Size * Size; ++p)
        {
            const Color4f& beauty = render.m_pixels[p];

            for (std::size_t c = 0; c < 4; ++c)
            {
                const float d = aov_pixels[0][p][c], dd = aov_pixels[1][p][c], id = aov_pixels[2][p][c];
                const float g = aov_pixels[3][p][c], dg = aov_pixels[4][p][c], ig = aov_pixels[5][p][c];
                const float e = aov_pixels[6][p][c];
                // Adds absolute values of the beauty and its three kinds of light, so the bound
                // reflects the size of the summed terms even if some of them cancelled.
                const float magnitude = std::abs(beauty[c]) + std::abs(d) + std::abs(g) + std::abs(e);

                // Every AOV value carries the main alpha.
                if (c == 3)
                {
                    for (const float alpha : { d, dd, id, g, dg, ig, e })
                        EXPECT_EQ(beauty[3], alpha);
                    // Alpha is copied into each AOV rather than split between them, so the sums
                    // below would not hold for this channel.
                    continue;
                }

                // Three separate identities: the beauty is diffuse plus glossy plus emission, and
                // diffuse and glossy are each their direct plus indirect part. Testing them apart
                // shows which split is broken.
                expect_sum(beauty[c], { d, g, e }, magnitude);
                expect_sum(d, { dd, id }, magnitude);
                expect_sum(g, { dg, ig }, magnitude);
            }

            for (std::size_t i = 0; i < models.size(); ++i)
                totals[i] += Color3f(aov_pixels[i][p][0], aov_pixels[i][p][1], aov_pixels[i][p][2]);
        }

        // None of the parts is empty.
        for (std::size_t i = 0; i < models.size(); ++i)
            EXPECT_TRUE(totals[i][0] + totals[i][1] + totals[i][2] > 0.0f);
    }
}
