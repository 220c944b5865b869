/*
 * Checks the store that keeps texture tiles in memory up to a capacity, and the caches in front of
 * it. Tiles are addressed by an assembly uid, a texture uid and packed tile coordinates. Acquiring
 * a key loads the tile if need be, converts it to linear RGB and pins its record; releasing drops
 * the pin, and only unpinned records can be evicted when a load leaves the store full. The cases
 * watch this through the load and unload counts of test textures, the owner counts of records, the
 * texels read back and the captured global log.
 */
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/texture/disktexture2d.h"
#include "renderer/modeling/texture/memorytexture2d.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Kernel_Texturing_TextureStore)
{
    using texture_test::MemoryTexture;

    const std::uint64_t SceneScope = ~std::uint64_t(0);

    // A texture whose texel (x, y) has x in red and y in green.
    MemoryTexture* make_texture(const std::size_t width, const std::size_t height, const std::size_t tile_size)
    {
        // The caller owns the new texture and has to wrap it for the scene; the plain pointer is
        // used afterwards to read the load and unload counts.
        return
            new MemoryTexture(
                "texture",
                texture_test::make_canvas(width, height, tile_size, tile_size),
                [](const std::size_t x, const std::size_t y) { return Color4f(float(x), float(y), 0.0f, 1.0f); });
    }

    TEST_CASE(TileKey_PacksTheTileCoordinates)
    {
        const TextureStore::TileKey key = TextureStore::TileKey::make(1, 2, 3, 5);

        // y sits in the upper 16 bits and x in the lower 16: 5 * 65536 + 3 = 327683. Either
        // coordinate therefore has to stay below 65536.
        EXPECT_EQ(5u * 65536u + 3u, key.m_tile_xy);
        EXPECT_EQ(3, key.get_tile_x());
        EXPECT_EQ(5, key.get_tile_y());
        EXPECT_TRUE(key == TextureStore::TileKey::make(1, 2, 3, 5));
        EXPECT_TRUE(key != TextureStore::TileKey::make(1, 2, 5, 3));
        EXPECT_TRUE(key != TextureStore::TileKey::make(0, 2, 3, 5));
    }

    // An owner count is the number of caches holding a record, not the number of lookups: the
    // repeated get is a hit and leaves it at 1, while a second cache raises it to 2. At 0 the
    // record can be evicted but is not unloaded; it stays in the store, which is why the reference
    // is still readable after both caches are gone.
    TEST_CASE(Caches_PinTheRecordsTheyHoldAndTheStoreLoadsEachTileOnce)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(4, 2, 2);
        scene->textures().insert(auto_release_ptr<Texture>(texture));
        const TextureStore::TileKey key = TextureStore::TileKey::make(SceneScope, texture->get_uid(), 1, 0);

        {
            TextureStore store(*scene);
            std::unique_ptr<TextureCache> first(new TextureCache(store));
            std::unique_ptr<TextureCache> second(new TextureCache(store));

            TextureStore::TileRecord& record = first->get(key);
            EXPECT_EQ(1u, record.m_owners.load());
            // Tile (1, 0) of 2 x 2 tiles begins at texel column 2, so its first red value is 2.
            EXPECT_EQ(2.0f, record.m_tile->get_component<float>(0, 0, 0));

            EXPECT_EQ(&record, &first->get(key));
            EXPECT_EQ(1, first->get_hit_count());
            EXPECT_EQ(1, first->get_miss_count());
            EXPECT_EQ(1u, record.m_owners.load());

            EXPECT_EQ(&record, &second->get(key));
            EXPECT_EQ(2u, record.m_owners.load());
            EXPECT_EQ(1, texture->get_load_count());

            first.reset();
            EXPECT_EQ(1u, record.m_owners.load());
            second.reset();
            EXPECT_EQ(0u, record.m_owners.load());
            EXPECT_EQ(0, texture->get_unload_count());
        }

        // The store hands its tiles back when it goes.
        EXPECT_EQ(1, texture->get_unload_count());
    }

    TEST_CASE(Store_FindsTexturesOfNestedAssembliesByTheirAssemblyUid)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(2, 2, 1);

        auto_release_ptr<Assembly> inner = AssemblyFactory().create("inner", ParamArray());
        // The uid is read while inner still holds the assembly: inserting it into outer hands
        // ownership over.
        const std::uint64_t inner_uid = inner->get_uid();
        inner->textures().insert(auto_release_ptr<Texture>(texture));
        auto_release_ptr<Assembly> outer = AssemblyFactory().create("outer", ParamArray());
        outer->assemblies().insert(inner);
        scene->assemblies().insert(outer);

        TextureStore store(*scene);
        TextureCache cache(store);

        // The key names the inner assembly directly; the outer one does not appear in it. Tiles
        // are one texel in size, so tile (1, 1) holds texel (1, 1) at its pixel (0, 0).
        const Tile& tile = *cache.get(TextureStore::TileKey::make(inner_uid, texture->get_uid(), 1, 1)).m_tile;

        EXPECT_EQ(1.0f, tile.get_component<float>(0, 0, 0));
        EXPECT_EQ(1.0f, tile.get_component<float>(0, 0, 1));
    }

    // One cache asks for 4096 different tiles but has room for 2048 records, so at least half of
    // the pins must have been given back. The collected pointers stay valid because the store's
    // default capacity of 2^30 bytes is far from reached, so the store itself evicts nothing.
    TEST_CASE(Cache_DropsItsHoldOnTheRecordsItEvicts)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(64, 64, 1);
        scene->textures().insert(auto_release_ptr<Texture>(texture));

        TextureStore store(*scene);
        TextureCache cache(store);

        // Far more tiles than the 512 x 4 ways.
        std::vector<const TextureStore::TileRecord*> records;
        for (std::size_t y = 0; y < 64; ++y)
        {
            for (std::size_t x = 0; x < 64; ++x)
                records.push_back(&cache.get(TextureStore::TileKey::make(SceneScope, texture->get_uid(), x, y)));
        }

        std::size_t held = 0;
        for (const TextureStore::TileRecord* record : records)
        {
            // With a single cache, a record is either held once or not at all.
            ASSERT_TRUE(record->m_owners.load() <= 1u);
            held += record->m_owners.load();
        }

        EXPECT_EQ(4096, texture->get_load_count());
        EXPECT_TRUE(held > 0 && held <= 512 * 4);
        EXPECT_EQ(4096, cache.get_miss_count());
    }

    //
    // Textures of the models, in any colour space, and stores over them.
    //

    typedef texture_test::TexelFunction TexelFunction;

    // An image of the canvas whose texels the function gives.
    auto_release_ptr<Image> make_image(const CanvasProperties& props, const TexelFunction& texel)
    {
        auto_release_ptr<Image> image(new Image(props));

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                const Color4f c = texel(x, y);
                // Division picks the tile and the remainder the pixel in it: with tiles 4 wide, x
                // = 9 is pixel 1 of tile 2.
                Tile& tile = image->tile(x / props.m_tile_width, y / props.m_tile_height);
                // Takes only the first m_channel_count components, so a three-channel image drops
                // the alpha; the tile stores them in its own pixel format.
                tile.set_pixel(x % props.m_tile_width, y % props.m_tile_height, &c[0], props.m_channel_count);
            }
        }

        return image;
    }

    ParamArray color_space_params(const char* color_space)
    {
        return ParamArray().insert("color_space", color_space);
    }

    // A scene holding one texture and a store over it with the given parameters.
    struct StoreFixture
    {
        auto_release_ptr<Scene>         m_scene;
        Texture*                        m_texture;
        // Declared last and so destroyed first, while the scene and the texture that gets its
        // tiles back still exist.
        std::unique_ptr<TextureStore>   m_store;

        StoreFixture(auto_release_ptr<Texture> texture, const ParamArray& store_params = ParamArray())
          : m_scene(SceneFactory::create())
          , m_texture(texture.get())
        {
            m_scene->textures().insert(texture);
            m_store.reset(new TextureStore(*m_scene, store_params));
        }

        TextureStore::TileKey key(const std::size_t tile_x, const std::size_t tile_y) const
        {
            return TextureStore::TileKey::make(SceneScope, m_texture->get_uid(), tile_x, tile_y);
        }

        // The texel as the store holds it, acquired and released at once.
        Color4f texel(const std::size_t x, const std::size_t y)
        {
            const CanvasProperties& props = m_texture->properties();
            TextureStore::TileRecord& record = m_store->acquire_tile(key(x / props.m_tile_width, y / props.m_tile_height));

            // get_pixel fills only the channels the texture has; the others keep this zero, and
            // the expected colours of the tests count on that.
            Color4f c(0.0f);
            record.m_tile->get_pixel(x % props.m_tile_width, y % props.m_tile_height, &c[0], props.m_channel_count);

            // Without the release the record would stay pinned, and a store with a small budget
            // could not evict it. c is a copy, so it outlives the tile.
            TextureStore::release_tile(record);
            return c;
        }
    };

    auto_release_ptr<Texture> make_memory_texture(
        const char*                 color_space,
        const CanvasProperties&     props,
        const TexelFunction&        texel)
    {
        return MemoryTexture2dFactory().create("texture", color_space_params(color_space), make_image(props, texel));
    }

    // Conversion touches colour channels only. One-channel CIE XYZ and the second channel of a
    // two-channel sRGB texture pass through. Negative results of the XYZ matrix become 0, yet
    // values above 1 are kept in float tiles: (1, 0, 0) gives red 3.240479. Linear RGB is not
    // clamped at all, so -1 stays -1.
    TEST_CASE(AcquireTile_ConvertsPixelsToLinearRGBInTheTilesOwnFormat)
    {
        struct Row
        {
            const char*     m_color_space;
            std::size_t     m_channel_count;
            PixelFormat     m_pixel_format;
            Color4f         m_stored;
            Color4f         m_expected;     // as read back from the converted tile
            float           m_eps;
        };

        const float Exact = 1.0e-6f;
        // Wider tolerance for the float sRGB rows with mid-range values. 0.04 lies on the linear
        // part of the sRGB curve, hence the division by 12.92 in its expected value.
        const float FastSRGB = 3.0e-4f;
        const float u8 = 1.0f / 255.0f;

        const Row rows[] =
        {
            // Red and blue of this texel would be negative.
            { "ciexyz", 3, PixelFormatFloat, Color4f(0.0f, 1.0f, 0.0f, 0.0f), Color4f(0.0f, 1.875991f, 0.0f, 0.0f), Exact },
            { "ciexyz", 4, PixelFormatFloat, Color4f(1.0f, 0.0f, 0.0f, 0.25f), Color4f(3.240479f, 0.0f, 0.055648f, 0.25f), Exact },
            { "ciexyz", 1, PixelFormatFloat, Color4f(0.5f, 0.0f, 0.0f, 0.0f), Color4f(0.5f, 0.0f, 0.0f, 0.0f), Exact },
            { "srgb", 4, PixelFormatFloat, Color4f(0.0f, 0.0f, 0.0f, 0.5f), Color4f(0.0f, 0.0f, 0.0f, 0.5f), Exact },
            { "srgb", 3, PixelFormatFloat, Color4f(0.04f, 0.5f, 1.0f, 0.0f), Color4f(0.04f / 12.92f, 0.2140411f, 1.0f, 0.0f), FastSRGB },
            { "srgb", 2, PixelFormatFloat, Color4f(0.5f, 0.5f, 0.0f, 0.0f), Color4f(0.2140411f, 0.5f, 0.0f, 0.0f), FastSRGB },
            // An 8-bit texture stays 8-bit: 128 / 255 becomes 0.2158605, stored as 55.
            { "srgb", 4, PixelFormatUInt8, Color4f(128 * u8, 0.0f, 1.0f, 128 * u8), Color4f(55 * u8, 0.0f, 1.0f, 128 * u8), Exact },
            { "linear_rgb", 4, PixelFormatFloat, Color4f(0.5f, 2.0f, -1.0f, 0.75f), Color4f(0.5f, 2.0f, -1.0f, 0.75f), Exact }
        };

        for (const Row& row : rows)
        {
            const CanvasProperties props(1, 1, 1, 1, row.m_channel_count, row.m_pixel_format);
            StoreFixture fixture(make_memory_texture(row.m_color_space, props, [&](std::size_t, std::size_t) { return row.m_stored; }));

            const TextureStore::TileRecord& record = fixture.m_store->acquire_tile(fixture.key(0, 0));
            EXPECT_EQ(row.m_pixel_format, record.m_tile->get_pixel_format());
            EXPECT_EQ(row.m_channel_count, record.m_tile->get_channel_count());

            const Color4f texel = fixture.texel(0, 0);
            EXPECT_FEQ_EPS(row.m_expected, texel, row.m_eps);
        }
    }

    TEST_CASE(AcquireTile_GivenLinearRGBTexture_HandsOutTheTexturesOwnTileUnchanged)
    {
        const CanvasProperties props(2, 1, 1, 1, 4, PixelFormatFloat);
        auto_release_ptr<Image> image = make_image(props, [](std::size_t x, std::size_t) { return Color4f(float(x) - 0.5f); });
        // The address is taken before the image changes hands; the image lives on inside the
        // texture, so the tile stays where it is.
        const Tile* own_tile = &image->tile(1, 0);

        StoreFixture fixture(MemoryTexture2dFactory().create("texture", color_space_params("linear_rgb"), image));

        TextureStore::TileRecord& record = fixture.m_store->acquire_tile(fixture.key(1, 0));
        // Equal addresses show that a linear RGB tile is handed out without a copy.
        EXPECT_EQ(own_tile, record.m_tile);
        EXPECT_EQ(0.5f, record.m_tile->get_component<float>(0, 0, 0));
        TextureStore::release_tile(record);
    }

    // Catches pixels being converted twice: 0.5 becomes 0.2140411, and a second pass over that
    // would give about 0.038. Each reload after an eviction, and a further store, must therefore
    // read the same first value, while the image passed in keeps its sRGB value 0.5.
    TEST_CASE(MemoryTextures_AreConvertedOnceHoweverOftenTheirTilesAreLoaded)
    {
        const CanvasProperties props(2, 1, 1, 1, 3, PixelFormatFloat);
        auto_release_ptr<Image> image = make_image(props, [](std::size_t, std::size_t) { return Color4f(0.5f); });
        const Image& own_image = *image;

        auto_release_ptr<Texture> texture = MemoryTexture2dFactory().create("texture", color_space_params("srgb"), image);

        // A store without capacity evicts tile 0 as soon as tile 1 is loaded.
        StoreFixture fixture(texture, ParamArray().insert("max_size", 0));
        const float first = fixture.texel(0, 0)[0];
        EXPECT_FEQ_EPS(0.2140411f, first, 3.0e-4f);

        fixture.texel(1, 0);
        EXPECT_EQ(first, fixture.texel(0, 0)[0]);
        EXPECT_EQ(first, fixture.texel(1, 0)[0]);

        // A second store over the same texture reads the same values.
        TextureStore other_store(*fixture.m_scene);
        TextureStore::TileRecord& record = other_store.acquire_tile(fixture.key(0, 0));
        EXPECT_EQ(first, record.m_tile->get_component<float>(0, 0, 0));
        TextureStore::release_tile(record);

        EXPECT_EQ(0.5f, own_image.tile(0, 0).get_component<float>(0, 0, 0));
    }

    // Texels of 8-bit sRGB test images: every component distinct across the canvas.
    Color4f srgb_test_texel(const std::size_t x, const std::size_t y)
    {
        // All components are k / 255 with k from 0 to 255, so 8-bit storage holds them without
        // loss. Texel (10, 2) is (76, 32, 20, 52) / 255.
        return Color4f(
            float((x * 7 + y * 3) % 256) / 255.0f,
            float((x + y * 11) % 256) / 255.0f,
            float((x * y) % 256) / 255.0f,
            float((x * 5 + y) % 256) / 255.0f);
    }

    // The memory size of one tile of the canvas.
    std::uint64_t tile_memory_size(const CanvasProperties& props)
    {
        // Asks a temporary tile of the same shape, so tests can state budgets in whole tiles, in
        // the unit that the store counts in.
        return Tile(props.m_tile_width, props.m_tile_height, props.m_channel_count, props.m_pixel_format).get_memory_size();
    }

    // The two fixtures have separate textures with equal texels and go through the same
    // conversion, so exact equality is required. The tiny store changes tiles whenever the walk
    // crosses a tile edge, about every four texels along a row.
    TEST_CASE(AcquireTile_UnderABudgetOfOneTile_ReadsTheSameTexelsAsAnUnlimitedStore)
    {
        // 10 x 6 tiles, cut at the right and bottom edges.
        const CanvasProperties props(37, 23, 4, 4, 4, PixelFormatUInt8);

        StoreFixture unlimited(make_memory_texture("srgb", props, srgb_test_texel));
        StoreFixture tiny(
            make_memory_texture("srgb", props, srgb_test_texel),
            ParamArray()
                .insert("max_size", tile_memory_size(props))
                .insert("track_tile_unloading", true));

        const global_log_test::CapturedGlobalLog log;
        std::size_t mismatches = 0;

        // Forwards, then backwards, so that every tile is evicted and loaded again.
        for (std::size_t pass = 0; pass < 2; ++pass)
        {
            for (std::size_t i = 0; i < props.m_pixel_count; ++i)
            {
                // The second pass mirrors the index: with 37 * 23 = 851 texels, i = 0 gives j =
                // 850, which is texel (36, 22) in tile (9, 5).
                const std::size_t j = pass == 0 ? i : props.m_pixel_count - 1 - i;
                const std::size_t x = j % props.m_canvas_width;
                const std::size_t y = j / props.m_canvas_width;

                if (tiny.texel(x, y) != unlimited.texel(x, y))
                    ++mismatches;
            }
        }

        EXPECT_EQ(0, mismatches);
        // Checked while the tiny store is alive, so the messages come from evictions, not from its
        // destruction. (9, 5) and (0, 0) are opposite corner tiles.
        EXPECT_TRUE(log.contains("unloading tile (9, 5) from texture"));
        EXPECT_TRUE(log.contains("unloading tile (0, 0) from texture"));
    }

    // A tiled image file of the canvas, written under the outputs directory.
    std::string write_image_file(const char* filename, const CanvasProperties& props, const TexelFunction& texel)
    {
        const std::string path = std::string("unit tests/outputs/") + filename;
        const auto_release_ptr<Image> image = make_image(props, texel);

        GenericImageFileWriter writer(path.c_str());
        writer.append_image(image.get());
        writer.write();

        return path;
    }

    // Runs twice, for a texture in memory and for one read from a file. The expected texels are
    // gathered on one thread from an unlimited store; four threads then compare against them while
    // sharing a store that has room for one tile.
    TEST_CASE(AcquireTile_FromSeveralThreadsUnderATinyBudget_ReadsTheSameTexelsAsAnUnlimitedStore)
    {
        // More tiles than the 512 x 4 ways of a thread's cache, so that threads keep
        // dropping and acquiring records while the store keeps evicting.
        const CanvasProperties memory_props(64, 64, 1, 1, 4, PixelFormatUInt8);
        const CanvasProperties file_props(64, 64, 1, 1, 4, PixelFormatFloat);
        const std::string filename =
            write_image_file("test_texturestore_threads.exr", file_props, srgb_test_texel);

        // The lambdas capture nothing and so convert to plain function pointers of one type; each
        // ignores the argument it does not need. Entry t goes with entry t of props_of.
        auto_release_ptr<Texture> (*const make_textures[])(const CanvasProperties&, const std::string&) =
        {
            [](const CanvasProperties& props, const std::string&)
            {
                return make_memory_texture("srgb", props, srgb_test_texel);
            },
            [](const CanvasProperties&, const std::string& path)
            {
                return
                    DiskTexture2dFactory().create(
                        "texture",
                        ParamArray().insert("filename", path).insert("color_space", "srgb"),
                        SearchPaths());
            }
        };

        const CanvasProperties* const props_of[] = { &memory_props, &file_props };

        for (std::size_t t = 0; t < 2; ++t)
        {
            const CanvasProperties& props = *props_of[t];

            StoreFixture unlimited(make_textures[t](props, filename));
            std::vector<Color4f> expected;
            for (std::size_t i = 0; i < props.m_pixel_count; ++i)
                expected.push_back(unlimited.texel(i % props.m_canvas_width, i / props.m_canvas_width));

            StoreFixture tiny(make_textures[t](props, filename), ParamArray().insert("max_size", tile_memory_size(props)));
            const std::uint64_t texture_uid = tiny.m_texture->get_uid();

            const std::size_t ThreadCount = 4;
            // One counter per thread, sized before the threads start, so they write to separate
            // elements and need no lock. The counters are read only after the joins.
            std::vector<std::size_t> mismatches(ThreadCount, 0);
            std::vector<std::thread> threads;

            for (std::size_t k = 0; k < ThreadCount; ++k)
            {
                // k is copied because the loop changes it while threads run; the rest is captured
                // by reference and outlives the threads, which are joined below.
                threads.emplace_back(
                    [&, k]()
                    {
                        // Each thread has its own cache; only the store behind it is shared. The
                        // cache gives up its pins when the lambda returns, before the store is
                        // destroyed.
                        TextureCache cache(*tiny.m_store);

                        // Each thread walks the texels in its own order.
                        for (std::size_t i = 0; i < 2 * props.m_pixel_count; ++i)
                        {
                            // The stride 2k + 1 is odd and the texel count 4096 is a power of two,
                            // so each run of 4096 steps visits every texel once. Thread 0 goes 0,
                            // 1, 2 and thread 1 goes 977, 980, 983.
                            const std::size_t j = (i * (2 * k + 1) + k * 977) % props.m_pixel_count;
                            const Tile& tile =
                                *cache.get(
                                    TextureStore::TileKey::make(
                                        SceneScope, texture_uid, j % props.m_canvas_width, j / props.m_canvas_width)).m_tile;

                            // The cache's pin covers the tile only until a later get replaces its
                            // entry, so the texel is copied out at once. Tiles are 1 x 1, hence
                            // pixel (0, 0).
                            Color4f c;
                            tile.get_pixel(0, 0, c);

                            if (c != expected[j])
                                ++mismatches[k];
                        }
                    });
            }

            for (std::thread& thread : threads)
                thread.join();

            EXPECT_EQ(std::vector<std::size_t>(ThreadCount, 0), mismatches);
        }
    }

    TEST_CASE(Eviction_OffersOnlyUnpinnedOlderTilesAndKeepsTheTileJustLoaded)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(4, 1, 1);
        scene->textures().insert(auto_release_ptr<Texture>(texture));
        const auto key = [&](const std::size_t x) { return TextureStore::TileKey::make(SceneScope, texture->get_uid(), x, 0); };

        {
            // Always full.
            TextureStore store(*scene, ParamArray().insert("max_size", 0));

            // Every older tile is pinned: the store stays above its capacity.
            TextureStore::TileRecord& tile0 = store.acquire_tile(key(0));
            TextureStore::TileRecord& tile1 = store.acquire_tile(key(1));
            // Tile 0 is pinned and tile 1 has just been loaded, so neither can go.
            EXPECT_EQ(0, texture->get_unload_count());

            TextureStore::release_tile(tile0);
            TextureStore::release_tile(tile1);
            TextureStore::TileRecord& tile2 = store.acquire_tile(key(2));
            // The two releases only dropped pins; it is the load of tile 2 that evicts tiles 0 and
            // 1.
            EXPECT_EQ(2, texture->get_unload_count());

            // Tile 2 is pinned and stays; tile 0 comes back from its texture.
            store.acquire_tile(key(0));
            EXPECT_EQ(2, texture->get_unload_count());
            // Three first loads plus the reload of tile 0.
            EXPECT_EQ(4, texture->get_load_count());

            TextureStore::release_tile(tile2);
        }

        // Destruction hands back tile 2 but not tile 0, still pinned.
        EXPECT_EQ(3, texture->get_unload_count());
    }

    // Fixes the order of events: a tile is loaded, the size is logged, and only then is room made.
    // With a capacity of two tiles, the second load is logged as below capacity by zero, counts as
    // full and evicts tile 0; the third does the same to tile 1. Tile 2 is unloaded by the store's
    // destructor.
    TEST_CASE(TrackStoreSize_LogsTheSizeRightAfterEachLoad)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(3, 1, 1);
        scene->textures().insert(auto_release_ptr<Texture>(texture));
        const std::uint64_t tile_size = tile_memory_size(texture->properties());
        const std::string path = texture->get_path().c_str();

        // Declared outside the block so that it also captures the unloading message from the
        // store's destruction.
        const global_log_test::CapturedGlobalLog log;

        {
            TextureStore store(
                *scene,
                ParamArray()
                    .insert("max_size", 2 * tile_size)
                    .insert("track_store_size", true)
                    .insert("track_tile_loading", true)
                    .insert("track_tile_unloading", true));

            // Releasing right after the acquire leaves the tile open to eviction by the next load.
            for (std::size_t x = 0; x < 3; ++x)
                TextureStore::release_tile(store.acquire_tile(TextureStore::TileKey::make(SceneScope, texture->get_uid(), x, 0)));

            // An exactly full store counts as full: tiles 0 and 1 went.
            EXPECT_EQ(2, texture->get_unload_count());
        }

        const std::string one = pretty_size(tile_size, 1);
        const std::string two = pretty_size(2 * tile_size, 1);
        const std::string zero = pretty_size(0, 1);
        const std::string loading = "debug: loading tile (";
        const std::string from = ") from texture \"" + path + "\"...\n";
        const std::string below_by_zero = "debug: texture store size is " + two + ", below capacity " + two + " by " + zero + ".\n";

        const std::string expected =
            loading + "0, 0" + from +
            "debug: texture store size is " + one + ", below capacity " + two + " by " + one + ".\n" +
            loading + "1, 0" + from +
            below_by_zero +
            "debug: unloading tile (0, 0" + from +
            loading + "2, 0" + from +
            below_by_zero +
            "debug: unloading tile (1, 0" + from +
            "debug: unloading tile (2, 0" + from;

        const std::string text = log.text();
        // Skips the settings that the store's constructor logged first.
        EXPECT_EQ(expected, text.substr(text.find(loading)));
    }

    // A tile that does not fit is loaded and kept all the same: with a capacity of 1 byte the
    // store exceeds it by tile_size - 1, and neither the load nor the release unloads the only
    // tile.
    TEST_CASE(TrackStoreSize_GivenTileLargerThanTheCapacity_LogsByHowMuchItIsExceeded)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(1, 1, 1);
        scene->textures().insert(auto_release_ptr<Texture>(texture));
        const std::uint64_t tile_size = tile_memory_size(texture->properties());

        TextureStore store(*scene, ParamArray().insert("max_size", 1).insert("track_store_size", true));

        const global_log_test::CapturedGlobalLog log;
        TextureStore::release_tile(store.acquire_tile(TextureStore::TileKey::make(SceneScope, texture->get_uid(), 0, 0)));

        EXPECT_EQ(
            "debug: texture store size is " + pretty_size(tile_size, 1) + ", exceeding capacity 1 byte by " +
                pretty_size(tile_size - 1, 1) + ".\n",
            log.text());
        EXPECT_EQ(0, texture->get_unload_count());
    }

    // Each store is built and destroyed inside the callback without loading anything, so the
    // captured text is just the constructor's report. 3 * 1024 * 1024 bytes print as 3.0 MB, and
    // an absent key falls back to 2^30 bytes or to off.
    TEST_CASE(Constructor_LogsTheSettingsReadFromItsParameters)
    {
        struct Row
        {
            ParamArray      m_params;
            std::string     m_expected;
        };

        const std::string settings = "info: texture store settings:\n";

        const Row rows[] =
        {
            {
                ParamArray(),
                settings +
                "info:   max store size                " + pretty_size(std::uint64_t(1) << 30, 1) + "\n"
                "info:   track store size              off\n"
                "info:   track tile loading            off\n"
                "info:   track tile unloading          off\n"
            },
            {
                ParamArray()
                    .insert("max_size", 3 * 1024 * 1024)
                    .insert("track_store_size", true)
                    .insert("track_tile_unloading", true),
                settings +
                "info:   max store size                3.0 MB\n"
                "info:   track store size              on\n"
                "info:   track tile loading            off\n"
                "info:   track tile unloading          on\n"
            }
        };

        const auto_release_ptr<Scene> scene = SceneFactory::create();

        for (const Row& row : rows)
            EXPECT_EQ(row.m_expected, global_log_test::logged([&]() { TextureStore store(*scene, row.m_params); }));

        // A value that does not convert is reported and gives the default.
        const std::string text =
            global_log_test::logged([&]() { TextureStore store(*scene, ParamArray().insert("max_size", "lots")); });
        EXPECT_TRUE(text.find("\"lots\"") != std::string::npos);
        EXPECT_TRUE(text.find("max store size                " + pretty_size(std::uint64_t(1) << 30, 1)) != std::string::npos);
    }

    // The accesses 0, 0, 1 give miss, hit, miss, so 1 of 3, or 33.3%. Tile 0 survives its release
    // because eviction happens only on a load. The peak is two tiles even at capacity 0, since
    // tile 1 is added before tile 0 is evicted.
    TEST_CASE(GetStatistics_ReportsHitsMissesAndPeakSize)
    {
        const auto_release_ptr<Scene> scene = SceneFactory::create();
        MemoryTexture* texture = make_texture(2, 1, 1);
        scene->textures().insert(auto_release_ptr<Texture>(texture));
        const std::uint64_t tile_size = tile_memory_size(texture->properties());

        TextureStore store(*scene, ParamArray().insert("max_size", 0));

        for (const std::size_t x : { 0, 0, 1 })
            TextureStore::release_tile(store.acquire_tile(TextureStore::TileKey::make(SceneScope, texture->get_uid(), x, 0)));

        const std::string text = store.get_statistics().to_string();

        EXPECT_EQ(0, text.find("texture store statistics"));
        EXPECT_TRUE(text.find("efficiency 33.3%  accesses 3  hits 1  misses 2") != std::string::npos);
        EXPECT_TRUE(text.find("peak size") < text.find(pretty_size(2 * tile_size, 1)));
        EXPECT_TRUE(text.find("performance") < text.find("peak size"));
    }

    // Creating the disk texture does not open the file; the first acquire does, and fails. The
    // failure is remembered, so later acquires throw again without another attempt, which the
    // single log message shows.
    TEST_CASE(AcquireTile_GivenTextureFileThatCannotBeOpened_ThrowsNamingTextureAndFileAndOpensItOnce)
    {
        StoreFixture fixture(
            DiskTexture2dFactory().create(
                "broken",
                ParamArray().insert("filename", "unit tests/outputs/test_texturestore_missing.png").insert("color_space", "srgb"),
                SearchPaths()));

        const global_log_test::CapturedGlobalLog log;

        for (std::size_t i = 0; i < 3; ++i)
        {
            try
            {
                fixture.m_store->acquire_tile(fixture.key(0, 0));
                // Reached only when acquire_tile did not throw.
                EXPECT_TRUE(false);
            }
            catch (const ExceptionIOError& e)
            {
                const std::string what = e.what();
                EXPECT_TRUE(what.find("texture \"" + std::string(fixture.m_texture->get_path().c_str()) + "\"") != std::string::npos);
                EXPECT_TRUE(what.find("unit tests/outputs/test_texturestore_missing.png") != std::string::npos);
            }
        }

        // One attempt, one message, however many lookups; the store is left as it was.
        EXPECT_EQ(
            "info: opening texture file unit tests/outputs/test_texturestore_missing.png and reading metadata...\n",
            log.text());
        // A failed lookup still counts as a miss, one for each of the three attempts.
        EXPECT_TRUE(fixture.m_store->get_statistics().to_string().find("misses 3") != std::string::npos);
    }

    TEST_CASE(GetParamsMetadata_DescribesTheCapacity)
    {
        const Dictionary metadata = TextureStore::get_params_metadata();

        // The metadata carries the default as text: 1073741824 is 2^30, the value get_default_size
        // returns as a number.
        EXPECT_EQ(std::string("1073741824"), metadata.dictionaries().get("max_size").strings().get("default"));
        EXPECT_EQ(std::uint64_t(1) << 30, TextureStore::get_default_size());
    }
}

TEST_SUITE(Renderer_Kernel_Texturing_TextureStore_TileKey)
{
    TEST_CASE(StoreAndRetrieveTileInfo)
    {
        // Large coordinates test the packing near its limits: 56565 is above 32767, so reading it
        // back as a signed 16-bit number would turn it negative, and the packed value 56565 *
        // 65536 + 32323 needs all 32 bits, unsigned.
        const TextureStore::TileKey key = TextureStore::TileKey::make(123, 12345, 32323, 56565);

        EXPECT_EQ(123, key.m_assembly_uid);
        EXPECT_EQ(12345, key.m_texture_uid);
        EXPECT_EQ(32323, key.get_tile_x());
        EXPECT_EQ(56565, key.get_tile_y());
    }
}
