#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/texturetestutils.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/image/tile.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace foundation;
using namespace renderer;

BENCHMARK_SUITE(Renderer_Kernel_Texturing_TextureCache)
{
    const std::size_t TileCount = 64 * 64;
    const std::size_t LookupCount = 1000;

    // One thread's cache over a store of the given capacity, in front of a texture of
    // 64 x 64 tiles; the lookups cycle over KeyCount tiles spread over the texture.
    template <std::size_t KeyCount, std::uint64_t MaxSize>
    struct Fixture
    {
        auto_release_ptr<Scene>                 m_scene;
        std::unique_ptr<TextureStore>           m_store;
        std::unique_ptr<TextureCache>           m_cache;
        std::vector<TextureStore::TileKey>      m_keys;
        std::size_t                             m_next;
        float                                   m_sum;

        Fixture()
          : m_scene(SceneFactory::create())
          , m_next(0)
          , m_sum(0.0f)
        {
            auto_release_ptr<Texture> texture(
                new texture_test::MemoryTexture(
                    "texture",
                    texture_test::make_canvas(64, 64, 1, 1),
                    [](const std::size_t x, const std::size_t y) { return Color4f(float(x + y)); }));

            const std::uint64_t texture_uid = texture->get_uid();
            m_scene->textures().insert(texture);

            m_store.reset(new TextureStore(*m_scene, ParamArray().insert("max_size", MaxSize)));
            m_cache.reset(new TextureCache(*m_store));

            for (std::size_t i = 0; i < KeyCount; ++i)
            {
                const std::size_t tile = (i * 37) % TileCount;
                m_keys.push_back(TextureStore::TileKey::make(~std::uint64_t(0), texture_uid, tile % 64, tile / 64));
            }
        }

        ~Fixture()
        {
            m_cache.reset();
            m_store.reset();
        }

        void lookups()
        {
            for (std::size_t i = 0; i < LookupCount; ++i)
            {
                m_sum += m_cache->get(m_keys[m_next]).m_tile->get_component<float>(0, 0, 0);
                m_next = m_next + 1 < KeyCount ? m_next + 1 : 0;
            }
        }
    };

    const std::uint64_t Unlimited = std::uint64_t(1) << 30;

    // Every lookup hits the thread's cache: no lock, no allocation.
    BENCHMARK_CASE_F(Get_CacheHits_1000Lookups, Fixture<64, Unlimited>)
    {
        lookups();
    }

    // More tiles than the thread's cache holds: every lookup takes the store's mutex
    // and finds the tile there.
    BENCHMARK_CASE_F(Get_StoreHits_1000Lookups, Fixture<TileCount, Unlimited>)
    {
        lookups();
    }

    // A store without capacity: every lookup loads its tile and evicts the one that
    // the thread's cache just dropped, after passing over the tiles it still holds.
    BENCHMARK_CASE_F(Get_StoreMissesWithoutCapacity_1000Lookups, Fixture<TileCount, 0>)
    {
        lookups();
    }
}
