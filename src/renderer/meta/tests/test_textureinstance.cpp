/*
 * Checks how a texture instance reads its lookup modes, finds its texture and settles the alpha
 * mode that "detect" leaves open. An instance starts with only the name of a texture; binding it
 * to a container resolves that name, and the first successful binding may load tiles to choose
 * between alpha channel and luminance. A test texture computes its texels from a function and
 * counts loads and unloads, which exposes early exits and repeated detection. Entities belong to
 * the scene or assembly once inserted, so the tests keep plain pointers and references to them.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/entity/exceptionunknownentity.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/scene/textureinstance.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/pixel.h"
#include "foundation/math/transform.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_TextureInstance)
{
    using texture_test::MemoryTexture;

    // The texture name is stored without being looked up, so it may refer to nothing until the
    // instance is bound. The log and path expectations below rely on the fixed name
    // "texture_inst".
    auto_release_ptr<TextureInstance> make_instance(const ParamArray& params, const char* texture_name = "texture")
    {
        return TextureInstanceFactory::create("texture_inst", params, texture_name, Transformf::make_identity());
    }

    TEST_CASE(Construction_ReadsTheLookupModes)
    {
        struct Row
        {
            ParamArray              params;
            TextureAddressingMode   addressing_mode;
            TextureFilteringMode    filtering_mode;
            TextureAlphaMode        alpha_mode;
            std::string             expected_log;
        };

        // The path has no scene in front because the instance is created on its own; once inserted
        // it becomes "/scene/texture_inst".
        const std::string context = "error: while defining texture instance \"/texture_inst\": ";

        // Omitted modes become wrap, bilinear and alpha_channel, and an invalid value falls back
        // to the same defaults with one error. The last row has two invalid values and fixes their
        // order: addressing mode before alpha mode.
        const Row rows[] =
        {
            { ParamArray(), TextureAddressingWrap, TextureFilteringBilinear, TextureAlphaModeAlphaChannel, "" },
            {
                ParamArray()
                    .insert("addressing_mode", "clamp")
                    .insert("filtering_mode", "nearest")
                    .insert("alpha_mode", "luminance"),
                TextureAddressingClamp, TextureFilteringNearest, TextureAlphaModeLuminance, ""
            },
            {
                ParamArray().insert("alpha_mode", "detect"),
                TextureAddressingWrap, TextureFilteringBilinear, TextureAlphaModeDetect, ""
            },
            {
                ParamArray().insert("filtering_mode", "bicubic"),
                TextureAddressingWrap, TextureFilteringBilinear, TextureAlphaModeAlphaChannel,
                context + "invalid value \"bicubic\" for parameter \"filtering_mode\"; continuing using value \"bilinear\".\n"
            },
            {
                ParamArray().insert("addressing_mode", "mirror").insert("alpha_mode", "red"),
                TextureAddressingWrap, TextureFilteringBilinear, TextureAlphaModeAlphaChannel,
                context + "invalid value \"mirror\" for parameter \"addressing_mode\"; continuing using value \"wrap\".\n" +
                context + "invalid value \"red\" for parameter \"alpha_mode\"; continuing using value \"alpha_channel\".\n"
            }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<TextureInstance> instance;
            const std::string log = global_log_test::logged([&]() { instance = make_instance(row.params); });

            EXPECT_EQ(row.addressing_mode, instance->get_addressing_mode());
            EXPECT_EQ(row.filtering_mode, instance->get_filtering_mode());
            EXPECT_EQ(row.alpha_mode, instance->get_alpha_mode());
            // Before any binding the effective mode equals the requested one, and that includes
            // "detect", which is still unresolved.
            EXPECT_EQ(row.alpha_mode, instance->get_effective_alpha_mode());
            EXPECT_EQ(row.expected_log, log);
        }
    }

    TEST_CASE(BindTexture_WithDetect_SettlesTheAlphaModeOnce)
    {
        // The largest std::size_t matches no coordinate of the 3 x 3 canvas, so rows that use it
        // are opaque throughout.
        const std::size_t None = ~std::size_t(0);

        struct Row
        {
            std::size_t         channel_count;
            PixelFormat         pixel_format;
            std::size_t         translucent_x;      // the texel whose alpha is 0.5, or None
            std::size_t         translucent_y;
            TextureAlphaMode    expected_mode;
            // Tiles are loaded until one holds a translucent texel. Texel (2, 0) lies in tile (1,
            // 0), the second, hence 2 loads; texel (2, 2) lies in the fourth, hence 4. An opaque
            // RGBA texture needs all 4, and one with 3 channels needs none, having no alpha to
            // inspect.
            std::size_t         expected_loads;
        };

        // 3 x 3 texels in 2 x 2 tiles, tile rows first: (0, 0), (1, 0), (0, 1), (1, 1).
        const Row rows[] =
        {
            { 3, PixelFormatFloat, None, None, TextureAlphaModeLuminance, 0 },
            { 4, PixelFormatFloat, None, None, TextureAlphaModeLuminance, 4 },
            { 4, PixelFormatUInt8, None, None, TextureAlphaModeLuminance, 4 },
            { 4, PixelFormatUInt32, None, None, TextureAlphaModeLuminance, 4 },
            { 4, PixelFormatFloat, 2, 2, TextureAlphaModeAlphaChannel, 4 },
            { 4, PixelFormatFloat, 2, 0, TextureAlphaModeAlphaChannel, 2 },
            { 4, PixelFormatHalf, 0, 0, TextureAlphaModeAlphaChannel, 1 }
        };

        for (const Row& row : rows)
        {
            auto_release_ptr<Scene> scene = SceneFactory::create();
            // The scene takes ownership below; this pointer remains for reading the counters while
            // the scene lives.
            MemoryTexture* texture =
                new MemoryTexture(
                    "texture",
                    texture_test::make_canvas(3, 3, 2, 2, row.channel_count, row.pixel_format),
                    [&row](const std::size_t x, const std::size_t y)
                    {
                        const bool translucent = x == row.translucent_x && y == row.translucent_y;
                        // In the integer formats, an alpha of 1.0 has to read back as fully
                        // opaque, or the UInt8 and UInt32 rows would be detected as alpha_channel.
                        return Color4f(0.2f, 0.4f, 0.6f, translucent ? 0.5f : 1.0f);
                    });
            scene->textures().insert(auto_release_ptr<Texture>(texture));
            scene->texture_instances().insert(make_instance(ParamArray().insert("alpha_mode", "detect")));
            TextureInstance& instance = *scene->texture_instances().get_by_index(0);

            const std::string log = global_log_test::logged([&]() { instance.bind_texture(scene->textures()); });

            EXPECT_EQ(static_cast<Texture*>(texture), instance.get_texture());
            // Detection leaves the requested mode alone and changes only the effective one.
            EXPECT_EQ(TextureAlphaModeDetect, instance.get_alpha_mode());
            EXPECT_EQ(row.expected_mode, instance.get_effective_alpha_mode());
            EXPECT_EQ(row.expected_loads, texture->get_load_count());
            // Equal counts mean that every loaded tile was released, also when the scan stopped
            // early.
            EXPECT_EQ(row.expected_loads, texture->get_unload_count());
            EXPECT_EQ(
                std::string("debug: texture instance \"/scene/texture_inst\" was detected to use the \"") +
                    (row.expected_mode == TextureAlphaModeAlphaChannel ? "alpha_channel" : "luminance") +
                    "\" alpha mode.\n",
                log);

            // Binding again does not detect again.
            instance.unbind_texture();
            // The settled mode survives the unbinding, and the load count after the next binding
            // shows that no tile was read again.
            EXPECT_EQ(row.expected_mode, instance.get_effective_alpha_mode());
            instance.bind_texture(scene->textures());
            EXPECT_EQ(row.expected_loads, texture->get_load_count());
        }
    }

    TEST_CASE(Binding_SearchesFromTheInnermostScopeAndDetectsWhereTheTextureIs)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        // Its single texel has alpha 0, so detection must choose the alpha channel once it can
        // reach this texture.
        MemoryTexture* texture =
            new MemoryTexture(
                "texture",
                texture_test::make_canvas(1, 1, 1, 1),
                [](std::size_t, std::size_t) { return Color4f(1.0f, 1.0f, 1.0f, 0.0f); });
        scene->textures().insert(auto_release_ptr<Texture>(texture));

        auto_release_ptr<Assembly> assembly = AssemblyFactory().create("assembly", ParamArray());
        assembly->texture_instances().insert(make_instance(ParamArray().insert("alpha_mode", "detect")));
        TextureInstance& instance = *assembly->texture_instances().get_by_index(0);
        // Taken before the insertion below, which moves ownership to the scene and leaves the
        // local pointer empty.
        const Assembly& assembly_ref = *assembly;
        scene->assemblies().insert(assembly);

        // The assembly holds no texture of that name, so the search has to continue outward to the
        // scene. This works only after the assembly has been inserted.
        EXPECT_EQ(static_cast<Texture*>(texture), instance.find_texture());

        // Makes the bindings below start from an unbound state, whatever find_texture() left
        // behind.
        instance.unbind_texture();
        const std::string log = global_log_test::logged([&]() { instance.bind_texture(assembly_ref.textures()); });
        // Binding to a container that lacks the name is no error: nothing is logged and detection
        // stays pending, so an outer scope can be tried next.
        EXPECT_EQ("", log);
        EXPECT_EQ(TextureAlphaModeDetect, instance.get_effective_alpha_mode());

        instance.bind_texture(scene->textures());
        // This call throws if no texture is bound, so it belongs after the last scope has been
        // tried.
        instance.check_texture();
        EXPECT_EQ(static_cast<Texture*>(texture), instance.get_texture());
        EXPECT_EQ(TextureAlphaModeAlphaChannel, instance.get_effective_alpha_mode());

        // The signature covers the bound texture.
        const std::uint64_t bound = instance.compute_signature();
        // Nothing in the instance itself changes here, so a different signature can only come from
        // the texture's version.
        texture->bump_version_id();
        EXPECT_NEQ(bound, instance.compute_signature());
    }

    TEST_CASE(CheckTexture_GivenNoScopeHoldingTheName_ThrowsNamingItAndTheInstance)
    {
        auto_release_ptr<Scene> scene = SceneFactory::create();
        scene->texture_instances().insert(make_instance(ParamArray(), "missing"));
        TextureInstance& instance = *scene->texture_instances().get_by_index(0);

        // An unsuccessful search returns null; it does not throw.
        EXPECT_EQ(static_cast<Texture*>(nullptr), instance.find_texture());

        instance.unbind_texture();
        // The failed binding passes quietly, which leaves the error to check_texture().
        instance.bind_texture(scene->textures());

        try
        {
            instance.check_texture();
            // Reached only if check_texture() returns, which makes the test fail when no exception
            // is thrown.
            EXPECT_TRUE(false);
        }
        catch (const ExceptionUnknownEntity& e)
        {
            // The exception carries the name that was not found and, separately, the path of the
            // instance that asked for it.
            EXPECT_EQ(std::string("missing"), e.get_string());
            EXPECT_EQ(std::string("/scene/texture_inst"), e.get_context_path());
        }
    }
}
