#include "renderer/kernel/texturing/texturecache.h"

namespace renderer
{

namespace
{
    // Empty ways hold a key that names no tile.
    const TextureStore::TileKey InvalidKey = { ~std::uint64_t(0), ~std::uint64_t(0), ~std::uint32_t(0) };
}

TextureCache::TextureCache(TextureStore& texture_store)
  : m_record_swapper{ texture_store }
  , m_tile_cache(m_set_hasher, m_record_swapper, InvalidKey)
{
}

}   // namespace renderer
