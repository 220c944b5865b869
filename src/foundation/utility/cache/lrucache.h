#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace foundation
{

//
// A cache with least-recently-used eviction. The element swapper fills and releases
// elements and decides when the cache is full:
//
//   void load(const Key& key, Element& element);
//   void unload(const Key& key, Element& element);   // or: bool unload(...)
//   bool is_full(const std::uint64_t element_count) const;
//
// After each insertion, lines are offered to unload() from the least recently used
// towards the newest while the swapper says the cache is full; the line just loaded is
// never offered. A swapper whose unload() returns bool may refuse a line (false): the
// line stays where it is and the walk moves on to the next newer one. clear() drops
// every line whatever unload() answers. Elements are built in place and never moved,
// so a line's element keeps its address for as long as the line exists.
//

template <
    typename Key,
    typename KeyHasher,
    typename Element,
    typename ElementSwapper,
    typename Allocator = std::allocator<void>
>
class LRUCache
  : public NonCopyable
{
  public:
    LRUCache(
        KeyHasher&          key_hasher,
        ElementSwapper&     element_swapper,
        const Allocator&    allocator = Allocator());

    ~LRUCache();

    Element& get(const Key& key);

    // Unloads every line, most recent first. Hit and miss counts are kept.
    void clear();

    std::uint64_t get_hit_count() const { return m_hit_count; }
    std::uint64_t get_miss_count() const { return m_miss_count; }

    // Calls visitor(key, element) for every line, most recent first.
    template <typename Visitor>
    void for_each(Visitor& visitor) const;

  private:
    struct Line
    {
        Key     m_key;
        Element m_element;

        explicit Line(const Key& key)
          : m_key(key)
          , m_element()
        {
        }
    };

    // True when the swapper let the line go.
    bool unload(Line& line);

    typedef typename std::allocator_traits<Allocator>::template rebind_alloc<Line> LineAllocator;
    typedef std::list<Line, LineAllocator> Queue;

    typedef std::pair<const Key, typename Queue::iterator> IndexEntry;
    typedef typename std::allocator_traits<Allocator>::template rebind_alloc<IndexEntry> IndexAllocator;

    // Hashes through the caller's hasher, which the index must not copy.
    struct IndexHasher
    {
        const KeyHasher* m_hasher;
        std::size_t operator()(const Key& key) const { return static_cast<std::size_t>((*m_hasher)(key)); }
    };

    typedef std::unordered_map<Key, typename Queue::iterator, IndexHasher, std::equal_to<Key>, IndexAllocator> Index;

    std::uint64_t       m_hit_count;
    std::uint64_t       m_miss_count;
    Index               m_index;
    Queue               m_queue;
    std::uint64_t       m_element_count;
    ElementSwapper&     m_element_swapper;
};


//
// LRUCache class implementation.
//

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::LRUCache(
    KeyHasher&          key_hasher,
    ElementSwapper&     element_swapper,
    const Allocator&    allocator)
  : m_hit_count(0)
  , m_miss_count(0)
  , m_index(0, IndexHasher{ &key_hasher }, std::equal_to<Key>(), IndexAllocator(allocator))
  , m_queue(LineAllocator(allocator))
  , m_element_count(0)
  , m_element_swapper(element_swapper)
{
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::~LRUCache()
{
    clear();
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
Element& LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::get(const Key& key)
{
    const typename Index::iterator i = m_index.find(key);

    if (i != m_index.end())
    {
        ++m_hit_count;

        if (m_element_count >= 2)
            m_queue.splice(m_queue.begin(), m_queue, i->second);

        return i->second->m_element;
    }

    ++m_miss_count;

    // The line is built in place; a throwing load takes it out again.
    m_queue.emplace_front(key);

    try
    {
        m_element_swapper.load(key, m_queue.front().m_element);
    }
    catch (...)
    {
        m_queue.pop_front();
        throw;
    }

    ++m_element_count;
    m_index.insert(std::make_pair(key, m_queue.begin()));

    typename Queue::iterator victim = std::prev(m_queue.end());

    while (victim != m_queue.begin() && m_element_swapper.is_full(m_element_count))
    {
        const typename Queue::iterator newer = std::prev(victim);

        if (unload(*victim))
        {
            m_index.erase(victim->m_key);
            m_queue.erase(victim);
            --m_element_count;
        }

        victim = newer;
    }

    return m_queue.front().m_element;
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
bool LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::unload(Line& line)
{
    typedef decltype(m_element_swapper.unload(line.m_key, line.m_element)) UnloadResult;

    if constexpr (std::is_same<UnloadResult, bool>::value)
        return m_element_swapper.unload(line.m_key, line.m_element);
    else
    {
        m_element_swapper.unload(line.m_key, line.m_element);
        return true;
    }
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
void LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::clear()
{
    for (Line& line : m_queue)
        unload(line);

    m_index.clear();
    m_queue.clear();
    m_element_count = 0;
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
template <typename Visitor>
void LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::for_each(Visitor& visitor) const
{
    for (const Line& line : m_queue)
        visitor(line.m_key, line.m_element);
}

}   // namespace foundation
