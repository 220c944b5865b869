#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/lazy.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

namespace renderer
{

//
// The lazily built child structures of the assembly tree of one kind, shared by the
// assemblies of equal geometry hash and counted: a structure lives while at least one
// assembly refers to it, and with the repository at the latest. Used only by the
// thread that updates the trace context.
//

template <typename T>
class TreeRepository
  : public foundation::NonCopyable
{
  public:
    typedef foundation::Lazy<T> LazyType;

    // The structure of the hash, its count incremented; null when there is none.
    LazyType* acquire(const std::uint64_t hash);

    // Holds the structure under the hash with a count of 1 and returns it; when the
    // hash has one already, the given structure is dropped and the held one returned.
    LazyType* insert(const std::uint64_t hash, std::unique_ptr<LazyType> lazy);

    // Decrements the structure's count; the last release deletes it.
    void release(LazyType* lazy);

    // Calls f(lazy, reference count) for every structure, in hash order.
    template <typename Function>
    void for_each(const Function& f) const;

  private:
    struct Record
    {
        std::unique_ptr<LazyType>   m_lazy;
        std::size_t                 m_ref_count;
    };

    std::map<std::uint64_t, Record>         m_structures_by_hash;
    std::map<const LazyType*, std::uint64_t> m_hashes_by_structure;
};


//
// TreeRepository class implementation.
//

template <typename T>
typename TreeRepository<T>::LazyType* TreeRepository<T>::acquire(const std::uint64_t hash)
{
    const auto i = m_structures_by_hash.find(hash);
    if (i == m_structures_by_hash.end())
        return nullptr;

    ++i->second.m_ref_count;
    return i->second.m_lazy.get();
}

template <typename T>
typename TreeRepository<T>::LazyType* TreeRepository<T>::insert(
    const std::uint64_t         hash,
    std::unique_ptr<LazyType>   lazy)
{
    const auto inserted = m_structures_by_hash.emplace(hash, Record{ std::move(lazy), 1 });
    LazyType* held = inserted.first->second.m_lazy.get();
    m_hashes_by_structure.emplace(held, hash);
    return held;
}

template <typename T>
void TreeRepository<T>::release(LazyType* lazy)
{
    const auto i = m_hashes_by_structure.find(lazy);
    assert(i != m_hashes_by_structure.end());

    const auto record = m_structures_by_hash.find(i->second);
    assert(record != m_structures_by_hash.end());

    if (--record->second.m_ref_count == 0)
    {
        m_structures_by_hash.erase(record);
        m_hashes_by_structure.erase(i);
    }
}

template <typename T>
template <typename Function>
void TreeRepository<T>::for_each(const Function& f) const
{
    for (const auto& entry : m_structures_by_hash)
        f(*entry.second.m_lazy, entry.second.m_ref_count);
}

}   // namespace renderer
