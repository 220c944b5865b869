#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

namespace foundation
{

//
// A cache with least-recently-used eviction. The element swapper fills and releases
// elements and decides when the cache is full:
//
//   void load(const Key& key, Element& element);
//   void unload(const Key& key, Element& element);
//   bool is_full(const std::uint64_t element_count) const;
//
// After each insertion, the least recently used lines are evicted while the swapper
// says the cache is full, but the line just loaded is never evicted.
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
    };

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

    // The line enters the queue only once it is loaded.
    Line line{ key, Element() };
    m_element_swapper.load(key, line.m_element);

    m_queue.push_front(std::move(line));
    ++m_element_count;
    m_index.insert(std::make_pair(key, m_queue.begin()));

    while (m_element_swapper.is_full(m_element_count) && m_element_count > 1)
    {
        Line& victim = m_queue.back();
        m_element_swapper.unload(victim.m_key, victim.m_element);
        m_index.erase(victim.m_key);
        m_queue.pop_back();
        --m_element_count;
    }

    return m_queue.front().m_element;
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, typename Allocator>
void LRUCache<Key, KeyHasher, Element, ElementSwapper, Allocator>::clear()
{
    for (Line& line : m_queue)
        m_element_swapper.unload(line.m_key, line.m_element);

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
