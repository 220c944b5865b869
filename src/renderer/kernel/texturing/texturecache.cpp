/*
 * Connects one thread's tile cache to the shared texture store and reports its hits and misses.
 */
#include "renderer/kernel/texturing/texturecache.h"

#include "foundation/utility/cache/cachestatistics.h"
#include "foundation/utility/statistics.h"

namespace renderer
{

namespace
{
    // Empty ways hold a key that names no tile.
    const TextureStore::TileKey InvalidKey = { ~std::uint64_t(0), ~std::uint64_t(0), ~std::uint32_t(0) };
}

// The hasher and the swapper are declared ahead of the tile cache, so both exist when it is
// constructed from them.
TextureCache::TextureCache(TextureStore& texture_store)
  : m_record_swapper{ texture_store }
  , m_tile_cache(m_set_hasher, m_record_swapper, InvalidKey)
{
}

foundation::StatisticsVector TextureCache::get_statistics() const
{
    return foundation::StatisticsVector::make("texture cache statistics", foundation::make_single_stage_cache_stats(*this));
}

}   // namespace renderer
