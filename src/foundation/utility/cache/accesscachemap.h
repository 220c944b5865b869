#pragma once

#include "foundation/utility/cache/dualstagecache.h"
#include "foundation/utility/lazy.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace foundation
{

//
// A dual-stage cache of accessors to lazily built objects, keyed by 64-bit identifiers
// that are resolved through a map from identifiers to Lazy objects. The identifiers
// are their own hashes. The second stage keeps at most 255 accessors.
//

template <
    typename Map,
    std::size_t Lines,
    std::size_t Ways,
    typename Allocator = std::allocator<void>
>
class AccessCacheMap
  : public NonCopyable
{
  private:
    typedef typename std::remove_pointer<typename Map::mapped_type>::type LazyType;
    typedef typename LazyType::ValueType ValueType;

    struct KeyHasher
    {
        std::uint64_t operator()(const std::uint64_t key) const { return key; }
    };

    struct ObjectSwapper
    {
        const Map& m_map;

        explicit ObjectSwapper(const Map& map)
          : m_map(map)
        {
        }

        void load(const std::uint64_t key, Access<ValueType>& element) const
        {
            const typename Map::const_iterator i = m_map.find(key);
            element.reset(i != m_map.end() ? i->second : nullptr);
        }

        void unload(const std::uint64_t key, Access<ValueType>& element) const
        {
            element.reset(nullptr);
        }

        bool is_full(const std::uint64_t element_count) const
        {
            return element_count == 256;
        }
    };

  public:
    typedef DualStageCache<std::uint64_t, KeyHasher, Access<ValueType>, ObjectSwapper, Lines, Ways, Allocator> CacheType;

    explicit AccessCacheMap(const Map& map, const Allocator& allocator = Allocator())
      : m_swapper(map)
      , m_cache(m_key_hasher, m_swapper, ~std::uint64_t(0), allocator)
    {
    }

    // The object of the identifier, or null when the map does not hold it.
    ValueType* get(const std::uint64_t key)
    {
        return m_cache.get(key).get();
    }

    // For the cache's statistics.
    const CacheType& get_cache() const
    {
        return m_cache;
    }

  private:
    KeyHasher       m_key_hasher;
    ObjectSwapper   m_swapper;
    CacheType       m_cache;
};

}   // namespace foundation
