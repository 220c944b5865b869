#pragma once

#include "renderer/utility/paramarray.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/hash.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace foundation { class Dictionary; }
namespace foundation { class StatisticsVector; }
namespace foundation { class Tile; }
namespace renderer { class Scene; }

namespace renderer
{

//
// The render-wide cache of the tiles of a scene's textures, bounded by the memory the
// tiles occupy ("max_size" bytes). A tile is loaded through its texture on first
// demand and converted to linear RGB once, as it enters the store; when the store is
// full after a load, the least recently used tiles that no texture cache holds are
// handed back to their texture. The store may stay above its capacity while every
// older tile is held.
//
// Rendering threads never read the store directly: each thread's texture cache keeps
// the records it uses pinned (their owner count above zero), and a pinned record stays
// at the same address and is never evicted. Every acquisition runs under the store's
// one mutex; a release only decrements the owner count, atomically, without it.
//
// The scene and every texture in it must outlive the store, and the scene's set of
// textures must not change while the store exists. Each texture must hand out tiles
// that the store may convert in place, fresh from their source at every load.
//

class TextureStore
  : public foundation::NonCopyable
{
  public:
    // One tile of one texture, scoped by the assembly that holds the texture.
    struct TileKey
    {
        std::uint64_t   m_assembly_uid;     // ~0 for a texture of the scene itself
        std::uint64_t   m_texture_uid;
        std::uint32_t   m_tile_xy;          // tile x in the low 16 bits, tile y in the high 16 bits

        static TileKey make(
            const std::uint64_t assembly_uid,
            const std::uint64_t texture_uid,
            const std::size_t   tile_x,
            const std::size_t   tile_y);

        std::size_t get_tile_x() const;
        std::size_t get_tile_y() const;

        bool operator==(const TileKey& rhs) const;
        bool operator!=(const TileKey& rhs) const;
    };

    struct TileKeyHasher
    {
        std::size_t operator()(const TileKey& key) const;
    };

    struct TileRecord
    {
        foundation::Tile*           m_tile = nullptr;
        std::atomic<std::uint32_t>  m_owners{ 0 };  // the texture caches holding the record
    };

    // Logs the settings read from the parameter block.
    TextureStore(const Scene& scene, const ParamArray& params = ParamArray());

    // Hands every tile that no cache holds back to its texture.
    ~TextureStore();

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

    // The default capacity, in bytes.
    static std::uint64_t get_default_size();

    // "texture store statistics": the hits and misses of the store and its peak size.
    foundation::StatisticsVector get_statistics() const;

    // The record of the tile, loaded when missing, with one more owner. May throw what
    // loading the tile throws, leaving the store's contents unchanged.
    TileRecord& acquire_tile(const TileKey& key);

    // One owner less; the record must have been acquired.
    static void release_tile(TileRecord& record);

  private:
    class TileSwapper;
    struct Impl;
    Impl* impl;
};


//
// TextureStore::TileKey class implementation.
//

inline TextureStore::TileKey TextureStore::TileKey::make(
    const std::uint64_t     assembly_uid,
    const std::uint64_t     texture_uid,
    const std::size_t       tile_x,
    const std::size_t       tile_y)
{
    TileKey key;
    key.m_assembly_uid = assembly_uid;
    key.m_texture_uid = texture_uid;
    key.m_tile_xy = static_cast<std::uint32_t>((tile_x & 0xFFFFu) | ((tile_y & 0xFFFFu) << 16));
    return key;
}

inline std::size_t TextureStore::TileKey::get_tile_x() const
{
    return m_tile_xy & 0xFFFFu;
}

inline std::size_t TextureStore::TileKey::get_tile_y() const
{
    return m_tile_xy >> 16;
}

inline bool TextureStore::TileKey::operator==(const TileKey& rhs) const
{
    return
        m_assembly_uid == rhs.m_assembly_uid &&
        m_texture_uid == rhs.m_texture_uid &&
        m_tile_xy == rhs.m_tile_xy;
}

inline bool TextureStore::TileKey::operator!=(const TileKey& rhs) const
{
    return !(*this == rhs);
}

inline std::size_t TextureStore::TileKeyHasher::operator()(const TileKey& key) const
{
    std::uint32_t h = foundation::hash_uint32(static_cast<std::uint32_t>(key.m_assembly_uid));
    h = foundation::hash_uint32(h + static_cast<std::uint32_t>(key.m_texture_uid));
    h = foundation::hash_uint32(h + key.m_tile_xy);
    return h;
}

}   // namespace renderer
