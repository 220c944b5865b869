#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/tile.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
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
        return
            new MemoryTexture(
                "texture",
                texture_test::make_canvas(width, height, tile_size, tile_size),
                [](const std::size_t x, const std::size_t y) { return Color4f(float(x), float(y), 0.0f, 1.0f); });
    }

    TEST_CASE(TileKey_PacksTheTileCoordinates)
    {
        const TextureStore::TileKey key = TextureStore::TileKey::make(1, 2, 3, 5);

        EXPECT_EQ(5u * 65536u + 3u, key.m_tile_xy);
        EXPECT_EQ(3, key.get_tile_x());
        EXPECT_EQ(5, key.get_tile_y());
        EXPECT_TRUE(key == TextureStore::TileKey::make(1, 2, 3, 5));
        EXPECT_TRUE(key != TextureStore::TileKey::make(1, 2, 5, 3));
        EXPECT_TRUE(key != TextureStore::TileKey::make(0, 2, 3, 5));
    }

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
        const std::uint64_t inner_uid = inner->get_uid();
        inner->textures().insert(auto_release_ptr<Texture>(texture));
        auto_release_ptr<Assembly> outer = AssemblyFactory().create("outer", ParamArray());
        outer->assemblies().insert(inner);
        scene->assemblies().insert(outer);

        TextureStore store(*scene);
        TextureCache cache(store);

        const Tile& tile = *cache.get(TextureStore::TileKey::make(inner_uid, texture->get_uid(), 1, 1)).m_tile;

        EXPECT_EQ(1.0f, tile.get_component<float>(0, 0, 0));
        EXPECT_EQ(1.0f, tile.get_component<float>(0, 0, 1));
    }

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
            ASSERT_TRUE(record->m_owners.load() <= 1u);
            held += record->m_owners.load();
        }

        EXPECT_EQ(4096, texture->get_load_count());
        EXPECT_TRUE(held > 0 && held <= 512 * 4);
        EXPECT_EQ(4096, cache.get_miss_count());
    }

    TEST_CASE(GetParamsMetadata_DescribesTheCapacity)
    {
        const Dictionary metadata = TextureStore::get_params_metadata();

        EXPECT_EQ(std::string("1073741824"), metadata.dictionaries().get("max_size").strings().get("default"));
        EXPECT_EQ(std::uint64_t(1) << 30, TextureStore::get_default_size());
    }
}
