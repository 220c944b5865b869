/*
 * Renders tiny scenes with a cryptomatte AOV and checks both the pixels it accumulates and the
 * files it writes. The fixture does its work in its constructor: it fills the project, hands the
 * AOV to the frame and renders, so a test starts from a finished image and reads it a pixel at a
 * time. Expected ids are computed here by hashing names and converting the hashes to floats, then
 * compared bit by bit. The file tests write under a common output directory, read the results back
 * through OpenImageIO and compare captured log text.
 */
#include "renderer/kernel/rendering/masterrenderer.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/meshprojecttestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/aov/cryptomatteaov.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/environmentshader/backgroundenvironmentshader.h"
#include "renderer/modeling/environmentshader/environmentshader.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/genericmaterial.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/containers.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/surfaceshader/constantsurfaceshader.h"
#include "renderer/modeling/surfaceshader/surfaceshader.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/tile.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/murmurhash.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <OpenImageIO/imageio.h>

#include <boost/filesystem.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_AOV_CryptomatteAOV)
{
    using namespace foundation;
    using namespace renderer;
    using mesh_project_test::MeshProject;

    // Samples per pixel. The render takes its setting from here and the coverage test derives its
    // tolerance from it, so the two stay in step.
    const std::size_t Samples = 64;

    std::uint32_t murmur(const std::string& s)
    {
        std::uint32_t h;
        // The seed of 0 and the byte count without the terminating null are part of the id: with
        // another seed or length the expected ids would no longer match the AOV's.
        MurmurHash3_x86_32(s.data(), static_cast<int>(s.size()), 0, &h);
        return h;
    }

    std::uint32_t float_bits(const float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        return bits;
    }

    // The published "uint32_to_float32" conversion: the id's bits as a float, bit 23
    // flipped where the exponent bits would be all 0 or all 1.
    float id_float(std::uint32_t id)
    {
        // Exponent 0 means zeros and denormals, 0xff infinities and NaNs. Flipping bit 23 leaves
        // both ranges: 0x00000001 becomes 0x00800001, with exponent 1, and 0x7f800000 becomes
        // 0x7f000000, with exponent 0xfe.
        const std::uint32_t exponent = (id >> 23) & 0xffu;
        if (exponent == 0 || exponent == 0xffu)
            id ^= 1u << 23;
        float f;
        std::memcpy(&f, &id, sizeof(f));
        return f;
    }

    std::string hex(const std::uint32_t id)
    {
        // Eight digits and the terminating null. The zero padding keeps the width fixed: 0x2a
        // gives "0000002a".
        char text[9];
        std::snprintf(text, sizeof(text), "%08x", id);
        return text;
    }

    // Two objects "left" and "right" side by side on a 3 x 3 frame: their edge halves
    // the middle column of pixels. The frame holds an object cryptomatte of 6 layers.
    struct TwoObjects
    {
        MeshProject                 m_project;
        rendering_test::Render      m_render;

        explicit TwoObjects(
            const ParamArray&                       aov_params = ParamArray(),
            const bool                              only_left_edge = false,
            const CryptomatteAOV::CryptomatteType   type = CryptomatteAOV::ObjectNames)
          : m_project(3, 3)
        {
            // Hits without a material end as magenta before any AOV records them.
            m_project.m_assembly.surface_shaders().insert(ConstantSurfaceShaderFactory().create("shader", ParamArray().insert("color", "0.5")));
            // The links are by name: the squares ask for "material", which asks for "shader".
            m_project.m_assembly.materials().insert(GenericMaterialFactory().create("material", ParamArray().insert("surface_shader", "shader")));

            // Or only the left one, its edge an eighth into the middle column of pixels,
            // in front of an environment: misses reach the AOVs only through an
            // environment shader.
            if (only_left_edge)
            {
                // Going from -1.0 to -1.25 draws the edge back by 0.25, which takes the middle
                // pixel from half covered to an eighth. That is 3/8 of a pixel, so a pixel spans
                // about 2/3 at this depth.
                m_project.add_square("left", -2.0, true, Vector2f(0.0f), "material", Vector3d(-1.25, 0.0, 0.0));

                Scene& scene = *m_project.m_project->get_scene();
                scene.environment_shaders().insert(BackgroundEnvironmentShaderFactory().create("background", ParamArray().insert("color", "0.0")));
                scene.set_environment(EnvironmentFactory::create("environment", ParamArray().insert("environment_shader", "background")));
            }
            else
            {
                m_project.add_square("left", -2.0, true, Vector2f(0.0f), "material", Vector3d(-1.0, 0.0, 0.0));
                m_project.add_square("right", -2.0, true, Vector2f(0.0f), "material", Vector3d(1.0, 0.0, 0.0));
            }

            AOVContainer aovs;
            aovs.insert(CryptomatteAOVFactory(type).create(aov_params));
            // One tile spans the whole frame, which lets pixel() look in tile (0, 0) for each
            // coordinate. The frame has to be in place before the render below, which fills its
            // AOV.
            m_project.m_project->set_frame(
                FrameFactory::create("frame", ParamArray().insert("resolution", "3 3").insert("tile_size", "3 3").insert("camera", "camera"), aovs));

            m_render =
                rendering_test::render(
                    *m_project.m_project,
                    ParamArray().insert_path("uniform_pixel_renderer.samples", Samples));
        }

        const CryptomatteAOV& aov() const
        {
            // The cast holds because the constructor puts a single AOV in the container, made by
            // the cryptomatte factory.
            return static_cast<const CryptomatteAOV&>(*m_project.m_project->get_frame()->aovs().get_by_index(0));
        }

        // Copies the channels of a pixel as floats: 0 to 2 are the preview, then rank r has its id
        // at 3 + 2r and its coverage at 4 + 2r. The length follows the image: 15 with 6 ranks, 3
        // with none.
        std::vector<float> pixel(const std::size_t x, const std::size_t y) const
        {
            const Image& image = aov().get_cryptomatte_image();
            const std::size_t n = image.properties().m_channel_count;
            const float* p = reinterpret_cast<const float*>(image.tile(0, 0).pixel(x, y));
            return std::vector<float>(p, p + n);
        }
    };

    TEST_CASE(Render_RanksTheObjectsOfEachPixelByCoverage)
    {
        const TwoObjects scene;
        ASSERT_EQ(MasterRenderer::RenderingResult::Succeeded, scene.m_render.m_result.m_status);
        EXPECT_EQ("", scene.m_render.m_problems);

        const std::uint32_t left = murmur("left");
        const std::uint32_t right = murmur("right");

        // Covered by one object: rank 0 is it at coverage 1, the preview comes from its
        // id, the other ranks are zero.
        const std::vector<float> full = scene.pixel(0, 1);
        // 3 preview channels and 6 ranks of 2. The size is asserted first because the lines below
        // index up to 14.
        ASSERT_EQ(15, full.size());
        EXPECT_EQ(float_bits(id_float(left)), float_bits(full[3]));
        EXPECT_EQ(1.0f, full[4]);
        EXPECT_EQ(float_bits(full[3]), float_bits(full[0]));
        // The product wraps at 32 bits, which drops the id's top byte and scales the rest to a
        // fraction of 1: 0x12345678 gives 0x34567800, which over 2^32 is about 0.2044.
        EXPECT_FEQ(static_cast<float>(left * 256u) / 4294967296.0f, full[1]);
        for (std::size_t i = 5; i < 15; ++i)
            EXPECT_EQ(0.0f, full[i]);

        // Half and half: both ranked, each at 0.5 within four standard errors of the
        // sample count, together covering the pixel.
        const std::vector<float> half = scene.pixel(1, 1);
        // A sample falls on a given object with probability 0.5, a variance of 0.25. With 64
        // samples the standard error is sqrt(0.25 / 64) = 0.0625, so the bound is 0.25 and
        // coverages from 0.25 to 0.75 pass.
        const double bound = 4.0 * std::sqrt(0.25 / Samples);
        EXPECT_TRUE(std::abs(half[4] - 0.5) <= bound);
        EXPECT_TRUE(std::abs(half[6] - 0.5) <= bound);
        EXPECT_FEQ(1.0f, half[4] + half[6]);
        EXPECT_TRUE(half[3] != half[5]);
        // Which object ranks first depends on how the samples fell, so either order is accepted;
        // the inequality above rules out the same id twice.
        EXPECT_TRUE(float_bits(half[3]) == float_bits(id_float(left)) || float_bits(half[3]) == float_bits(id_float(right)));
        EXPECT_TRUE(float_bits(half[5]) == float_bits(id_float(left)) || float_bits(half[5]) == float_bits(id_float(right)));
        EXPECT_EQ(float_bits(id_float(right)), float_bits(scene.pixel(2, 1)[3]));
    }

    TEST_CASE(Render_LeavesTheBackgroundOutOfTheFirstRank)
    {
        const TwoObjects scene(ParamArray(), true);

        // Mostly background, partly "left" (an eighth of the pixel, a little more
        // through the pixel filter): the background's pair is skipped, "left" takes
        // rank 0, and the preview is zero.
        const std::vector<float> edge = scene.pixel(1, 1);
        EXPECT_EQ(0.0f, edge[0]);
        EXPECT_EQ(0.0f, edge[1]);
        EXPECT_EQ(float_bits(id_float(murmur("left"))), float_bits(edge[3]));
        EXPECT_TRUE(edge[4] > 0.0f && edge[4] < 0.5f);
        // Rank 1 stays empty: the background is dropped, not moved down behind "left".
        EXPECT_EQ(0.0f, edge[5]);

        // Only background: every value is zero.
        for (const float v : scene.pixel(2, 1))
            EXPECT_EQ(0.0f, v);
    }

    TEST_CASE(Render_GivenMaterialNamesOrNoLayers_RecordsTheMaterialsOrKeepsThreeZeroChannels)
    {
        const TwoObjects materials(ParamArray(), false, CryptomatteAOV::MaterialNames);
        // Both squares have the same material, so the pixel they share holds one id at full
        // coverage where object names would give two halves.
        EXPECT_EQ(float_bits(id_float(murmur("material"))), float_bits(materials.pixel(1, 1)[3]));
        EXPECT_EQ(1.0f, materials.pixel(1, 1)[4]);

        const TwoObjects no_layers(ParamArray().insert("cryptomatte_num_layers", 0));
        const std::vector<float> p = no_layers.pixel(1, 1);
        ASSERT_EQ(3, p.size());
        EXPECT_EQ(0.0f, p[0]);

        // The directory has to exist beforehand: write_images fails on a missing one, which a
        // later test relies on.
        boost::filesystem::create_directories("unit tests/outputs/out");
        // The name written has ".cryptomatte" before its extension, so the file opened below
        // differs from the path passed here.
        global_log_test::logged([&]() { no_layers.aov().write_images("unit tests/outputs/out/no layers.exr", ImageAttributes()); });
        std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open("unit tests/outputs/out/no layers.cryptomatte.exr");
        ASSERT_TRUE(input != nullptr);
        EXPECT_EQ((std::vector<std::string>{ "R", "G", "B" }), input->spec().channelnames);
        input->close();
    }

    TEST_CASE(WriteImages_WritesTheLayersTheKeyAndTheManifest)
    {
        const TwoObjects scene;

        const boost::filesystem::path directory("unit tests/outputs/out");
        boost::filesystem::create_directories(directory);

        const std::string log = global_log_test::logged([&]()
        {
            EXPECT_TRUE(scene.aov().write_images("unit tests/outputs/out/shot.exr", ImageAttributes::create_default_attributes()));
        });
        EXPECT_EQ("", global_log_test::problems(log));

        std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open("unit tests/outputs/out/shot.cryptomatte.exr");
        ASSERT_TRUE(input != nullptr);
        const OIIO::ImageSpec& spec = input->spec();

        // Each numbered layer carries two ranks, as id, coverage, id, coverage in R, G, B, A. So 6
        // ranks make 3 layers, and 3 + 3 * 4 = 15 channels.
        const std::vector<std::string> expected_channels =
        {
            "R", "G", "B",
            "LanterrowObjectName00.R", "LanterrowObjectName00.G", "LanterrowObjectName00.B", "LanterrowObjectName00.A",
            "LanterrowObjectName01.R", "LanterrowObjectName01.G", "LanterrowObjectName01.B", "LanterrowObjectName01.A",
            "LanterrowObjectName02.R", "LanterrowObjectName02.G", "LanterrowObjectName02.B", "LanterrowObjectName02.A"
        };
        EXPECT_EQ(expected_channels, spec.channelnames);
        EXPECT_TRUE(spec.format == OIIO::TypeDesc::FLOAT);
        EXPECT_EQ(3, spec.width);

        // The attributes are grouped under the first 7 of the 8 hex digits of the layer name's
        // hash, so another layer name changes the paths looked up below.
        const std::string key = hex(murmur("LanterrowObjectName")).substr(0, 7);
        EXPECT_EQ("MurmurHash3_32", std::string(spec.get_string_attribute("cryptomatte/" + key + "/hash")));
        EXPECT_EQ("uint32_to_float32", std::string(spec.get_string_attribute("cryptomatte/" + key + "/conversion")));
        EXPECT_EQ("LanterrowObjectName", std::string(spec.get_string_attribute("cryptomatte/" + key + "/name")));

        // Names in ascending id order, the background left out.
        const std::uint32_t left = murmur("left");
        const std::uint32_t right = murmur("right");
        const std::string first = left < right ? "left" : "right";
        const std::string second = left < right ? "right" : "left";
        // The manifest lists the plain hash, not the bits of the converted float: where the
        // conversion adjusts the exponent, the two differ in bit 23.
        EXPECT_EQ(
            "{\"" + first + "\":\"" + hex(murmur(first)) + "\",\"" + second + "\":\"" + hex(murmur(second)) + "\"}",
            std::string(spec.get_string_attribute("cryptomatte/" + key + "/manifest")));

        std::vector<float> pixels(3 * 3 * 15);
        ASSERT_TRUE(input->read_image(0, 0, 0, 15, OIIO::TypeDesc::FLOAT, pixels.data()));
        // Pixel (1, 1) is number 1 * 3 + 1 = 4 in row order, so its floats are 60 to 74. Equality
        // is exact because an id changed by rounding would be another id.
        EXPECT_TRUE(std::vector<float>(pixels.begin() + 4 * 15, pixels.begin() + 5 * 15) == scene.pixel(1, 1));
        input->close();
    }

    TEST_CASE(WriteImages_GivenAPngPathOrAnUnwritablePath_WritesExrOrFailsSayingWhy)
    {
        const TwoObjects scene;

        boost::filesystem::create_directories("unit tests/outputs/out");
        // A file left by an earlier run would make the existence check below pass without a write.
        boost::filesystem::remove("unit tests/outputs/out/png shot.cryptomatte.exr");

        std::string log = global_log_test::logged([&]()
        {
            // Changing the format counts as success with a warning, so the call still returns
            // true.
            EXPECT_TRUE(scene.aov().write_images("unit tests/outputs/out/png shot.png", ImageAttributes::create_default_attributes()));
        });
        EXPECT_EQ("warning: aovs cannot be saved to png files; saving them to exr files instead.\n", global_log_test::problems(log));
        EXPECT_TRUE(boost::filesystem::exists("unit tests/outputs/out/png shot.cryptomatte.exr"));

        log = global_log_test::logged([&]()
        {
            EXPECT_FALSE(scene.aov().write_images("unit tests/outputs/missing directory/shot.exr", ImageAttributes::create_default_attributes()));
        });
        // A find() result of 0 means that the log starts with this text; what follows it is left
        // open.
        EXPECT_EQ(0, global_log_test::problems(log).find("error: failed to write image file unit tests/outputs/missing directory/shot.cryptomatte.exr for aov "));
    }

    TEST_CASE(Frame_WriteMultipartExr_LeavesTheCryptomatteToItsOwnFile)
    {
        const TwoObjects scene;
        const char* path = "unit tests/outputs/out/multipart.exr";

        boost::filesystem::create_directories("unit tests/outputs/out");
        global_log_test::logged([&]() { scene.m_project.m_project->get_frame()->write_main_and_aov_images_to_multipart_exr(path); });

        std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(path);
        ASSERT_TRUE(input != nullptr);
        // The frame has a single AOV, so a second subimage could only come from the cryptomatte.
        EXPECT_TRUE(input->seek_subimage(0, 0));
        EXPECT_FALSE(input->seek_subimage(1, 0));
        input->close();
    }

    TEST_CASE(Create_SetsTheTypeAndTheModelNames)
    {
        // The parameter contradicts the factory; the model name checked below shows that the
        // factory's type wins.
        const auto_release_ptr<AOV> objects = CryptomatteAOVFactory(CryptomatteAOV::ObjectNames).create(ParamArray().insert("cryptomatte_type", "material_names"));
        const auto_release_ptr<AOV> materials = CryptomatteAOVFactory(CryptomatteAOV::MaterialNames).create(ParamArray());

        EXPECT_EQ(std::string("cryptomatte_object_aov"), objects->get_model());
        EXPECT_EQ(std::string("cryptomatte_object_aov"), objects->get_name());
        EXPECT_EQ(std::string("cryptomatte_material_aov"), materials->get_model());
        EXPECT_EQ(std::string("CryptomatteMaterials"), CryptomatteAOVFactory(CryptomatteAOV::MaterialNames).get_model_metadata().get<std::string>("label"));

        // Built without the factory, so that the parameter decides the type. An unknown value logs
        // an error and falls back to object names, and the AOV is still constructed.
        const std::string log = global_log_test::logged([]() { auto_release_ptr<AOV> aov(new CryptomatteAOV(ParamArray().insert("cryptomatte_type", "names"))); });
        EXPECT_EQ("error: invalid value \"names\" for parameter \"cryptomatte_type\"; continuing using value \"object_names\".\n", global_log_test::problems(log));
    }
}
