#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace foundation
{

//
// A fixed-size hash table with separate chaining. The bucket count is a power of
// two and a key's bucket is the low bits of its hash. Inserting never looks for an
// existing entry of the same key: get() finds the first one inserted.
//

template <typename Key, typename KeyHasher, typename Value>
class HashTable
  : public NonCopyable
{
  public:
    explicit HashTable(const KeyHasher& hasher = KeyHasher())
      : m_hasher(hasher)
    {
        allocate_buckets(1);
    }

    ~HashTable()
    {
        delete[] m_buckets;
    }

    // Discards every entry. A count of 0 gives one bucket.
    void resize(const std::size_t bucket_count)
    {
        delete[] m_buckets;
        allocate_buckets(bucket_count > 0 ? bucket_count : 1);
    }

    void insert(const Key& key, const Value& value)
    {
        bucket(key).emplace_back(key, value);
    }

    // The address stays valid until the bucket grows or the table is resized.
    const Value* get(const Key& key) const
    {
        for (const Entry& entry : bucket(key))
        {
            if (entry.first == key)
                return &entry.second;
        }

        return nullptr;
    }

  private:
    typedef std::pair<Key, Value> Entry;
    typedef std::vector<Entry> Bucket;

    KeyHasher       m_hasher;
    std::uint64_t   m_mask;
    Bucket*         m_buckets;

    void allocate_buckets(const std::size_t bucket_count)
    {
        m_buckets = new Bucket[bucket_count];
        m_mask = static_cast<std::uint64_t>(bucket_count - 1);
    }

    Bucket& bucket(const Key& key) const
    {
        return m_buckets[static_cast<std::uint64_t>(m_hasher(key)) & m_mask];
    }
};

}   // namespace foundation
