/*
 * Loads, converts, counts and evicts the texture tiles that the threads' caches share. An
 * acquisition locks the mutex and asks the LRU cache for the record; on a miss the cache calls the
 * swapper, which finds the texture, loads the tile and adds its size to a running total. That
 * total decides when the store is full, and the owner count of a record decides whether its tile
 * may go. Releases bypass the mutex and the cache, and touch only the owner count.
 */
#include "renderer/kernel/texturing/texturestore.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/texture/texture.h"

#include "foundation/image/color.h"
#include "foundation/image/colorspace.h"
#include "foundation/image/tile.h"
#include "foundation/utility/cache/cachestatistics.h"
#include "foundation/utility/cache/lrucache.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/string.h"

#include <cassert>
#include <map>
#include <mutex>

using namespace foundation;

namespace renderer
{

namespace
{
    // 2^30 = 1,073,741,824 bytes, or 1 GiB; the 64-bit operand keeps the shift in 64 bits.
    const std::uint64_t DefaultMaxSize = std::uint64_t(1) << 30;
    // Marks a texture held by the scene itself, for which find_texture() bypasses the assembly
    // map.
    const std::uint64_t SceneScopeUID = ~std::uint64_t(0);

    // Flattens the tree of nested assemblies into one map, so that a key needs only the UID of its
    // assembly and not the path to it. The group passed first is not entered itself.
    void collect_assemblies(const BaseGroup& group, std::map<std::uint64_t, const Assembly*>& assemblies)
    {
        for (const Assembly& assembly : group.assemblies())
        {
            assemblies[assembly.get_uid()] = &assembly;
            collect_assemblies(assembly, assemblies);
        }
    }

    const char* on_off(const bool value)
    {
        return value ? "on" : "off";
    }

    // XYZ colours outside the RGB gamut yield negative channels, which are raised to zero. There
    // is no upper limit: (-0.1, 0.5, 1.7) becomes (0, 0.5, 1.7).
    Color3f ciexyz_to_clamped_linear_rgb(const Color3f& xyz)
    {
        Color3f rgb = ciexyz_to_linear_rgb(xyz);

        for (std::size_t i = 0; i < 3; ++i)
        {
            if (rgb[i] < 0.0f)
                rgb[i] = 0.0f;
        }

        return rgb;
    }

    // Converts the colour channels of every pixel in place, in the tile's own pixel
    // format; alpha and any further channel are left as they are. A grey channel
    // stands for the colour (g, g, g): in sRGB it is decoded; in CIE XYZ it is kept,
    // since it is then the luminance Y, which the linear grey (Y, Y, Y) has as well.
    void convert_to_linear_rgb(const ColorSpace color_space, Tile& tile)
    {
        if (color_space == ColorSpaceLinearRGB)
            return;

        const std::size_t channel_count = tile.get_channel_count();
        const std::size_t pixel_count = tile.get_pixel_count();

        // Tiles of one or two channels take the other branch, where channel 0 is the grey and a
        // second channel is left alone.
        if (channel_count >= 3)
        {
            for (std::size_t i = 0; i < pixel_count; ++i)
            {
                Color3f color;
                tile.get_pixel(i, color);

                color =
                    color_space == ColorSpaceSRGB
                        ? fast_srgb_to_linear_rgb(color)
                        : ciexyz_to_clamped_linear_rgb(color);

                tile.set_pixel(i, color);
            }
        }
        else if (color_space == ColorSpaceSRGB)
        {
            for (std::size_t i = 0; i < pixel_count; ++i)
            {
                // The grey goes through the same three-channel conversion as colours do, and one
                // of the three equal results is kept.
                const float grey = tile.get_component<float>(i, 0);
                tile.set_component(i, 0, fast_srgb_to_linear_rgb(Color3f(grey))[0]);
            }
        }
    }
}


//
// TextureStore::TileSwapper class implementation.
//

class TextureStore::TileSwapper
  : public NonCopyable
{
  public:
    // The settings are read once and stay constant; a parameter absent from the block takes its
    // default.
    struct Parameters
    {
        const std::uint64_t m_max_size;
        const bool          m_track_tile_loading;
        const bool          m_track_tile_unloading;
        const bool          m_track_store_size;

        explicit Parameters(const ParamArray& params)
          : m_max_size(params.get_optional<std::uint64_t>("max_size", DefaultMaxSize))
          , m_track_tile_loading(params.get_optional<bool>("track_tile_loading", false))
          , m_track_tile_unloading(params.get_optional<bool>("track_tile_unloading", false))
          , m_track_store_size(params.get_optional<bool>("track_store_size", false))
        {
        }
    };

    // The assemblies are gathered once, here, so an assembly added later would not be found by
    // find_texture().
    TileSwapper(const Scene& scene, const ParamArray& params)
      : m_scene(scene)
      , m_params(params)
      , m_memory_size(0)
      , m_peak_memory_size(0)
    {
        collect_assemblies(scene, m_assemblies);

        LOG_INFO(
            global_logger(),
            "texture store settings:\n"
            "  max store size                %s\n"
            "  track store size              %s\n"
            "  track tile loading            %s\n"
            "  track tile unloading          %s",
            pretty_size(m_params.m_max_size, 1).c_str(),
            on_off(m_params.m_track_store_size),
            on_off(m_params.m_track_tile_loading),
            on_off(m_params.m_track_tile_unloading));
    }

    // Called by the cache on a miss, within acquire_tile() and so under the store's mutex. The
    // total grows only after load_tile() has succeeded, so a throw from there leaves it unchanged.
    void load(const TileKey& key, TileRecord& record)
    {
        Texture& texture = find_texture(key);

        if (m_params.m_track_tile_loading)
        {
            LOG_DEBUG(
                global_logger(),
                "loading tile (%zu, %zu) from texture \"%s\"...",
                key.get_tile_x(),
                key.get_tile_y(),
                texture.get_path().c_str());
        }

        // The cache offers the record to unload() only once load() has returned.
        record.m_tile = texture.load_tile(key.get_tile_x(), key.get_tile_y());
        // acquire_tile() adds the first owner once the cache has returned the record.
        record.m_owners = 0;

        convert_to_linear_rgb(texture.get_color_space(), *record.m_tile);

        // unload() subtracts what the tile reports then, so its size must not change while it is
        // resident; the conversion works in place and keeps the pixel format.
        m_memory_size += record.m_tile->get_memory_size();

        // The total grows nowhere else, so the peak needs checking only here.
        if (m_peak_memory_size < m_memory_size)
            m_peak_memory_size = m_memory_size;

        if (m_params.m_track_store_size)
        {
            // The sizes are unsigned, so the smaller is subtracted from the larger in each branch.
            // With a capacity of 1000 bytes, 1100 gives an excess of 100 and 900 a margin of 100;
            // at exactly 1000 the margin is 0.
            if (m_memory_size > m_params.m_max_size)
            {
                LOG_DEBUG(
                    global_logger(),
                    "texture store size is %s, exceeding capacity %s by %s.",
                    pretty_size(m_memory_size, 1).c_str(),
                    pretty_size(m_params.m_max_size, 1).c_str(),
                    pretty_size(m_memory_size - m_params.m_max_size, 1).c_str());
            }
            else
            {
                LOG_DEBUG(
                    global_logger(),
                    "texture store size is %s, below capacity %s by %s.",
                    pretty_size(m_memory_size, 1).c_str(),
                    pretty_size(m_params.m_max_size, 1).c_str(),
                    pretty_size(m_params.m_max_size - m_memory_size, 1).c_str());
            }
        }
    }

    // Runs under the store's mutex, under which alone owners are added: a record seen
    // without owners here cannot gain one before it is gone.
    bool unload(const TileKey& key, TileRecord& record)
    {
        // Returning false tells the cache to keep the record, and the total stays as it is.
        // Releases take no lock, so the count may drop right after this test; the tile then merely
        // waits for a later attempt.
        if (record.m_owners != 0)
            return false;

        // The size is read while the tile is still the store's, before unload_tile() hands it
        // back.
        m_memory_size -= record.m_tile->get_memory_size();

        Texture& texture = find_texture(key);

        if (m_params.m_track_tile_unloading)
        {
            LOG_DEBUG(
                global_logger(),
                "unloading tile (%zu, %zu) from texture \"%s\"...",
                key.get_tile_x(),
                key.get_tile_y(),
                texture.get_path().c_str());
        }

        texture.unload_tile(key.get_tile_x(), key.get_tile_y(), record.m_tile);

        return true;
    }

    // Capacity is measured in bytes, so the number of elements plays no part. Reaching the maximum
    // exactly already counts as full.
    bool is_full(const std::uint64_t element_count) const
    {
        return m_memory_size >= m_params.m_max_size;
    }

    std::uint64_t get_peak_memory_size() const
    {
        return m_peak_memory_size;
    }

  private:
    const Scene&                                m_scene;
    const Parameters                            m_params;
    // Bytes of the tiles now loaded, and the highest value that sum has reached. Plain integers
    // suffice, since loads, evictions and the statistics run under the store's mutex.
    std::uint64_t                               m_memory_size;
    std::uint64_t                               m_peak_memory_size;
    std::map<std::uint64_t, const Assembly*>    m_assemblies;

    // Keys always name a texture of the scene the store was built for.
    Texture& find_texture(const TileKey& key) const
    {
        const BaseGroup* owner = &m_scene;

        if (key.m_assembly_uid != SceneScopeUID)
        {
            const auto i = m_assemblies.find(key.m_assembly_uid);
            assert(i != m_assemblies.end());
            owner = i->second;
        }

        // UIDs are looked up in the owning group only, without falling back to an enclosing
        // assembly or the scene.
        Texture* texture = owner->textures().get_by_uid(key.m_texture_uid);
        assert(texture != nullptr);

        return *texture;
    }
};


//
// TextureStore class implementation.
//

struct TextureStore::Impl
{
    typedef LRUCache<TileKey, TileKeyHasher, TileRecord, TileSwapper> TileCache;

    // Guards the cache, the swapper's totals and every increment of an owner count.
    mutable std::mutex      m_mutex;
    // The hasher and the swapper must stay ahead of the cache: it is constructed from them, and
    // members are destroyed in reverse order, so they also outlast it.
    TileKeyHasher           m_key_hasher;
    TileSwapper             m_tile_swapper;
    TileCache               m_tile_cache;

    Impl(const Scene& scene, const ParamArray& params)
      : m_tile_swapper(scene, params)
      , m_tile_cache(m_key_hasher, m_tile_swapper)
    {
    }
};

TextureStore::TextureStore(const Scene& scene, const ParamArray& params)
  : impl(new Impl(scene, params))
{
}

// Takes no lock, so no other thread may be using the store by now. Texture caches must be gone
// first, since releasing a tile writes to a record that lives in this store.
TextureStore::~TextureStore()
{
    // A tile that a cache still holds is not handed back.
    impl->m_tile_cache.clear();

    delete impl;
}

namespace
{
    Dictionary tracking(const char* label, const char* help)
    {
        return
            Dictionary()
                .insert("type", "bool")
                .insert("default", "false")
                .insert("label", label)
                .insert("help", help);
    }
}

// The names must match those that TileSwapper::Parameters reads, and the defaults must agree with
// its own; the size shares one constant, while the tracking flags state "false" separately.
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
                    .insert("help", "Texture cache size in bytes"))
            .insert("track_store_size", tracking("Track Store Size", "Log the size of the texture store"))
            .insert("track_tile_loading", tracking("Track Tile Loading", "Log every texture tile loaded"))
            .insert("track_tile_unloading", tracking("Track Tile Unloading", "Log every texture tile unloaded"));
}

std::uint64_t TextureStore::get_default_size()
{
    return DefaultMaxSize;
}

StatisticsVector TextureStore::get_statistics() const
{
    // Other threads may be acquiring tiles meanwhile, so the hit and miss counts and the peak are
    // read under the lock.
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    Statistics stats = make_single_stage_cache_stats(impl->m_tile_cache);
    stats.insert_size("peak size", impl->m_tile_swapper.get_peak_memory_size(), 1);

    return StatisticsVector::make("texture store statistics", stats);
}

// The lookup and the increment share one lock: between them, another thread's load could otherwise
// evict the record. The new owner keeps the reference valid after the lock is released. Two caches
// acquiring the same tile bring its count to 2, and each owes one release.
TextureStore::TileRecord& TextureStore::acquire_tile(const TileKey& key)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    TileRecord& record = impl->m_tile_cache.get(key);
    ++record.m_owners;

    return record;
}

// Reaching zero frees nothing; it only lets a later eviction take the tile. The caller must not
// use the record afterwards, as another thread may evict it at once. One release too many would
// wrap the count from 0 to 4,294,967,295, and unload() would then refuse the tile.
void TextureStore::release_tile(TileRecord& record)
{
    --record.m_owners;
}

}   // namespace renderer
