/*
 * Chains two caches so that a lookup missing the first is answered by the second, and one missing
 * both is loaded by the user's swapper. Two internal swappers tie the stages together: stage 0
 * loads by asking stage 1, and stage 1 removes the stage-0 copy whenever it unloads an element.
 * Each swapper points at the opposite stage, so the order of the members and the explicit clear in
 * the destructor matter.
 */
#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/core/exceptions/exception.h"
#include "foundation/utility/cache/lrucache.h"
#include "foundation/utility/cache/sacache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace foundation
{

//
// A set-associative cache of element copies (stage 0) in front of a least-recently-used
// cache (stage 1) that loads, evicts and unloads elements through the user's swapper.
// An element that stage 1 unloads is removed from stage 0 as well.
//

template <
    typename Key,
    typename KeyHasher,
    typename Element,
    typename ElementSwapper,
    std::size_t Lines,
    std::size_t Ways,
    typename Allocator = std::allocator<void>
>
class DualStageCache
  : public NonCopyable
{
  public:
    // The element swapper is kept by reference and still called from the destructor, so it has to
    // outlive the cache. The invalid key marks empty ways in stage 0 and must not be used as a
    // real key.
    DualStageCache(
        KeyHasher&          key_hasher,
        ElementSwapper&     element_swapper,
        const Key&          invalid_key,
        const Allocator&    allocator = Allocator());

    ~DualStageCache();

    // The reference is to stage 0's copy, not to the element held by stage 1, so a later lookup
    // that replaces or invalidates that way affects it.
    Element& get(const Key& key);

    // Calls checker(key, element) for every stage-0 way holding a valid key, then for
    // every stage-1 line. A checker returning false, or throwing, fails the check.
    template <typename Checker>
    void check_integrity(Checker& checker) const;

    std::uint64_t get_stage0_hit_count() const { return m_stage0.get_hit_count(); }
    std::uint64_t get_stage0_miss_count() const { return m_stage0.get_miss_count(); }
    std::uint64_t get_stage1_hit_count() const { return m_stage1.get_hit_count(); }
    std::uint64_t get_stage1_miss_count() const { return m_stage1.get_miss_count(); }

  private:
    // Declared ahead because Stage1Cache names it, while its definition needs Stage0Cache, which
    // in turn depends on Stage1Cache.
    struct S1ElementSwapper;

    typedef LRUCache<Key, KeyHasher, Element, S1ElementSwapper, Allocator> Stage1Cache;

    // Fills stage 0 with a copy of stage 1's element.
    struct S0ElementSwapper
    {
        Stage1Cache* m_stage1;

        // Runs on a stage-0 miss. The lookup may make stage 1 evict another element, which calls
        // back into stage 0 through invalidate() while this load is in progress.
        void load(const Key& key, Element& element) { element = m_stage1->get(key); }
        // Dropping a copy needs no call to the user's swapper, as stage 1 still holds the element.
        void unload(const Key& key, Element& element) {}
    };

    typedef SACache<Key, KeyHasher, Element, S0ElementSwapper, Lines, Ways> Stage0Cache;

    struct S1ElementSwapper
    {
        ElementSwapper&     m_user_swapper;
        Stage0Cache*        m_stage0;

        void load(const Key& key, Element& element)
        {
            m_user_swapper.load(key, element);
        }

        void unload(const Key& key, Element& element)
        {
            // The copy goes first, so stage 0 no longer offers the element once the user's swapper
            // has released it.
            m_stage0->invalidate(key);
            m_user_swapper.unload(key, element);
        }

        bool is_full(const std::uint64_t element_count) const
        {
            // The capacity of stage 1 is the user's decision; stage 0 is bounded by Lines and Ways
            // alone.
            return m_user_swapper.is_full(element_count);
        }
    };

    template <typename Checker>
    struct CheckerAdapter
    {
        Checker& m_checker;

        void operator()(const Key& key, const Element& element) const
        {
            // The choice is made at compile time, so a checker returning void compiles too. Only a
            // result of exactly bool is examined; one of another type is ignored, and such a
            // checker reports failure by throwing.
            if constexpr (std::is_same<decltype(m_checker(key, element)), bool>::value)
            {
                if (!m_checker(key, element))
                    throw Exception("cache integrity check failed");
            }
            else m_checker(key, element);
        }
    };

    S0ElementSwapper    m_s0_swapper;
    S1ElementSwapper    m_s1_swapper;
    // Stage 1 is declared before stage 0 and so is destroyed after it. The swappers come first and
    // merely store the addresses of stages not yet constructed.
    Stage1Cache         m_stage1;
    Stage0Cache         m_stage0;
};


//
// DualStageCache class implementation.
//

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways, typename Allocator>
DualStageCache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways, Allocator>::DualStageCache(
    KeyHasher&          key_hasher,
    ElementSwapper&     element_swapper,
    const Key&          invalid_key,
    const Allocator&    allocator)
  : m_s0_swapper{ &m_stage1 }
  , m_s1_swapper{ element_swapper, &m_stage0 }
  , m_stage1(key_hasher, m_s1_swapper, allocator)
  , m_stage0(key_hasher, m_s0_swapper, invalid_key)
{
}

// The clear has to happen in this body, while both stages are alive: unloading calls invalidate()
// on stage 0, which is destroyed before stage 1.
template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways, typename Allocator>
DualStageCache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways, Allocator>::~DualStageCache()
{
    // Unloads every element through the user's swapper and empties stage 0 on the way.
    m_stage1.clear();
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways, typename Allocator>
inline Element& DualStageCache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways, Allocator>::get(const Key& key)
{
    // A stage-0 hit never reaches stage 1, so it does not refresh the element's place in the
    // least-recently-used order; an element in steady use can still be evicted there, and its copy
    // with it.
    return m_stage0.get(key);
}

template <typename Key, typename KeyHasher, typename Element, typename ElementSwapper, std::size_t Lines, std::size_t Ways, typename Allocator>
template <typename Checker>
void DualStageCache<Key, KeyHasher, Element, ElementSwapper, Lines, Ways, Allocator>::check_integrity(Checker& checker) const
{
    // The adapter turns a false result into an exception, which ends the walk at the first
    // failure; stage 1 is not visited when stage 0 fails.
    CheckerAdapter<Checker> adapter{ checker };
    m_stage0.for_each(adapter);
    m_stage1.for_each(adapter);
}

}   // namespace foundation
