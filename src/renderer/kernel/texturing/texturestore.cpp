#include "renderer/kernel/texturing/texturestore.h"

#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/texture/texture.h"

#include "foundation/image/tile.h"
#include "foundation/utility/dictionary.h"

#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

using namespace foundation;

namespace renderer
{

namespace
{
    const std::uint64_t DefaultMaxSize = std::uint64_t(1) << 30;
    const std::uint64_t SceneScopeUID = ~std::uint64_t(0);

    void collect_assemblies(const BaseGroup& group, std::map<std::uint64_t, const Assembly*>& assemblies)
    {
        for (const Assembly& assembly : group.assemblies())
        {
            assemblies[assembly.get_uid()] = &assembly;
            collect_assemblies(assembly, assemblies);
        }
    }
}

struct TextureStore::Impl
{
    std::mutex                                                  m_mutex;
    const Scene&                                                m_scene;
    std::map<std::uint64_t, const Assembly*>                    m_assemblies;

    // A node-based map: records keep their address while others come and go.
    std::unordered_map<TileKey, TileRecord, TileKeyHasher>     m_records;

    explicit Impl(const Scene& scene)
      : m_scene(scene)
    {
        collect_assemblies(scene, m_assemblies);
    }

    // Keys always name a texture of the scene the store was built for.
    Texture& find_texture(const TileKey& key) const
    {
        const BaseGroup& owner =
            key.m_assembly_uid == SceneScopeUID
                ? static_cast<const BaseGroup&>(m_scene)
                : static_cast<const BaseGroup&>(*m_assemblies.at(key.m_assembly_uid));

        return *owner.textures().get_by_uid(key.m_texture_uid);
    }
};

TextureStore::TextureStore(const Scene& scene, const ParamArray& params)
  : impl(new Impl(scene))
{
}

TextureStore::~TextureStore()
{
    for (auto& item : impl->m_records)
    {
        // A tile that a cache still holds is not handed back.
        if (item.second.m_owners == 0)
        {
            impl->find_texture(item.first).unload_tile(
                item.first.get_tile_x(),
                item.first.get_tile_y(),
                item.second.m_tile);
        }
    }

    delete impl;
}

Dictionary TextureStore::get_params_metadata()
{
    return
        Dictionary()
            .insert(
                "max_size",
                Dictionary()
                    .insert("type", "int")
                    .insert("default", DefaultMaxSize)
                    .insert("label", "Texture Cache Size")
                    .insert("help", "Texture cache size in bytes"));
}

std::uint64_t TextureStore::get_default_size()
{
    return DefaultMaxSize;
}

TextureStore::TileRecord& TextureStore::acquire_tile(const TileKey& key)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    auto i = impl->m_records.find(key);

    if (i == impl->m_records.end())
    {
        // Loaded before the record exists, so that a throwing load leaves no record.
        Tile* tile = impl->find_texture(key).load_tile(key.get_tile_x(), key.get_tile_y());

        i = impl->m_records.emplace(
            std::piecewise_construct,
            std::forward_as_tuple(key),
            std::forward_as_tuple()).first;

        i->second.m_tile = tile;
    }

    ++i->second.m_owners;

    return i->second;
}

void TextureStore::release_tile(TileRecord& record)
{
    --record.m_owners;
}

}   // namespace renderer
