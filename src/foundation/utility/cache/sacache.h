#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// A fixed-size set-associative cache: a key lives in line hash(key) % Lines, in one
// of that line's ways; a miss replaces the line's least recently used way. Empty ways
// hold the invalid key. The element swapper fills and releases elements:
//
//   void load(const Key& key, Element& element);
//   void unload(const Key& key, Element& element);
//

namespace cache_impl
{
    template <typename Key, typename Element, std::size_t Ways>
    struct SACacheLine
    {
        Key             m_keys[Ways];
        Element         m_elements[Ways];
        std::uint64_t   m_stamps[Ways];     // last access of each way, 0 when never used

        void reset()
        {
            for (std::size_t w = 0; w < Ways; ++w)
                m_stamps[w] = 0;
        }

        // The least recently used way, the lowest index winning ties.
        std::size_t get_victim() const
        {
            std::size_t victim = 0;

            for (std::size_t w = 1; w < Ways; ++w)
            {
                if (m_stamps[w] < m_stamps[victim])
                    victim = w;
            }

            return victim;
        }

        void touch(const std::size_t way, const std::uint64_t stamp)
        {
            m_stamps[way] = stamp;
        }
    };

    // With two ways, the victim is the way the previous access of the line did not use.
    template <typename Key, typename Element>
    struct SACacheLine<Key, Element, 2>
    {
        Key             m_keys[2];
        Element         m_elements[2];
        std::size_t     m_victim;

        void reset()
        {
            m_victim = 0;
        }

        std::size_t get_victim() const
        {
            return m_victim;
        }

        void touch(const std::size_t way, const std::uint64_t stamp)
        {
            m_victim = 1 - way;
        }
    };
}

template <
    typename Key,
    typename KeyHasher,
    typename Element,
    typename ElementSwapper,
    std::size_t Lines,
    std::size_t Ways
>
class SACache
  : public NonCopyable
{
  public:
    SACache(
        KeyHasher&          key_hasher,
        ElementSwapper&     element_swapper,
        const Key&          invalid_key);

    ~SACache();

    Element& get(const Key& key);

    // Empties the way holding the key, if any, without unloading it.
    void invalidate(const Key& key);

    std::uint64_t get_hit_count() const { return m_hit_count; }
    std::uint64_t get_miss_count() const { return m_miss_count; }

    // Calls visitor(key, element) for every way holding a valid key, line by line.
    template <typename Visitor>
    void for_each(Visitor& visitor) const;

  private:
    typedef cache_impl::SACacheLine<Key, Element, Ways> Line;

    std::uint64_t       m_hit_count;
    std::uint64_t       m_miss_count;
    KeyHasher&          m_key_hasher;
    ElementSwapper&     m_element_swapper;
    const Key           m_invalid_key;
    std::uint64_t       m_access_counter;
    Line                m_lines[Lines];

    Line& line_of(const Key& key)
    {
        return m_lines[static_cast<std::uint64_t>(m_key_hasher(key)) % Lines];
    }
};


//
// SACache class implementation.
//

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways>
SACache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways>::SACache(
    KeyHasher&          key_hasher,
    ElementSwapper&     element_swapper,
    const Key&          invalid_key)
  : m_hit_count(0)
  , m_miss_count(0)
  , m_key_hasher(key_hasher)
  , m_element_swapper(element_swapper)
  , m_invalid_key(invalid_key)
  , m_access_counter(0)
{
    for (Line& line : m_lines)
    {
        for (std::size_t w = 0; w < Ways; ++w)
            line.m_keys[w] = invalid_key;

        line.reset();
    }
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways>
SACache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways>::~SACache()
{
    for (Line& line : m_lines)
    {
        for (std::size_t w = 0; w < Ways; ++w)
        {
            if (line.m_keys[w] != m_invalid_key)
                m_element_swapper.unload(line.m_keys[w], line.m_elements[w]);
        }
    }
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways>
Element& SACache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways>::get(const Key& key)
{
    Line& line = line_of(key);

    std::size_t way = Ways;

    for (std::size_t w = 0; w < Ways; ++w)
    {
        if (line.m_keys[w] == key)
        {
            way = w;
            break;
        }
    }

    if (way < Ways)
        ++m_hit_count;
    else
    {
        ++m_miss_count;

        way = line.get_victim();

        if (line.m_keys[way] != m_invalid_key)
        {
            m_element_swapper.unload(line.m_keys[way], line.m_elements[way]);

            // Empty until the load succeeds: a load that throws must not leave the
            // unloaded element behind under its key.
            line.m_keys[way] = m_invalid_key;
        }

        m_element_swapper.load(key, line.m_elements[way]);
        line.m_keys[way] = key;
    }

    // Stamps start after 0, so that a used way is never older than an empty one.
    line.touch(way, ++m_access_counter);

    return line.m_elements[way];
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways>
void SACache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways>::invalidate(const Key& key)
{
    Line& line = line_of(key);

    for (std::size_t w = 0; w < Ways; ++w)
    {
        if (line.m_keys[w] == key)
            line.m_keys[w] = m_invalid_key;
    }
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways>
template <typename Visitor>
void SACache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways>::for_each(Visitor& visitor) const
{
    for (const Line& line : m_lines)
    {
        for (std::size_t w = 0; w < Ways; ++w)
        {
            if (line.m_keys[w] != m_invalid_key)
                visitor(line.m_keys[w], line.m_elements[w]);
        }
    }
}

}   // namespace foundation
