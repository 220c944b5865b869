#pragma once

#include "renderer/kernel/texturing/texturestore.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/cache/sacache.h"

#include <cstddef>
#include <cstdint>

namespace foundation { class StatisticsVector; }

namespace renderer
{

//
// The texture tiles one rendering thread reads: a set-associative cache of 512 sets of
// 4 ways in front of the texture store, whose records it pins while it holds them. A
// hit touches only this cache; a miss drops the way's old record and takes the store's
// mutex to fetch the new one. Used by one thread; the store must outlive it.
//

class TextureCache
  : public foundation::NonCopyable
{
  public:
    explicit TextureCache(TextureStore& texture_store);

    // The record of the tile, resident while this cache holds it.
    TextureStore::TileRecord& get(const TextureStore::TileKey& key);

    std::uint64_t get_hit_count() const;
    std::uint64_t get_miss_count() const;

    // "texture cache statistics": the hits and misses, as "performance".
    foundation::StatisticsVector get_statistics() const;

  private:
    // Spreads the key's hash over the 512 sets.
    struct SetHasher
    {
        std::size_t operator()(const TextureStore::TileKey& key) const
        {
            const std::size_t h = TextureStore::TileKeyHasher()(key);
            return h ^ (h >> 17);
        }
    };

    struct RecordSwapper
    {
        TextureStore& m_texture_store;

        void load(const TextureStore::TileKey& key, TextureStore::TileRecord*& record)
        {
            record = &m_texture_store.acquire_tile(key);
        }

        void unload(const TextureStore::TileKey& key, TextureStore::TileRecord*& record)
        {
            TextureStore::release_tile(*record);
        }
    };

    typedef foundation::SACache<
        TextureStore::TileKey,
        SetHasher,
        TextureStore::TileRecord*,
        RecordSwapper,
        512,
        4
    > TileCache;

    SetHasher       m_set_hasher;
    RecordSwapper   m_record_swapper;
    TileCache       m_tile_cache;
};


//
// TextureCache class implementation.
//

inline TextureStore::TileRecord& TextureCache::get(const TextureStore::TileKey& key)
{
    return *m_tile_cache.get(key);
}

inline std::uint64_t TextureCache::get_hit_count() const
{
    return m_tile_cache.get_hit_count();
}

inline std::uint64_t TextureCache::get_miss_count() const
{
    return m_tile_cache.get_miss_count();
}

}   // namespace renderer
