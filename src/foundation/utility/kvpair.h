#pragma once

#include <cstddef>

namespace foundation
{

// A key-value pair: a plain aggregate, so that tables of pairs are constant,
// brace-initialized arrays that need no code to build.
template <typename Key, typename Value>
struct KVPair
{
    Key     m_key;
    Value   m_value;
};

namespace kvpair_impl
{
    template <typename Key, typename Value, std::size_t N, typename K>
    constexpr const KVPair<Key, Value>* lookup(const KVPair<Key, Value> (&array)[N], const K& key)
    {
        for (std::size_t i = 0; i < N; ++i)
        {
            if (array[i].m_key == key)
                return &array[i];
        }

        return nullptr;
    }
}

}   // namespace foundation

// Pointer to the first entry of a fixed-size array of KVPair whose key equals the given key, or null.
#define FOUNDATION_LOOKUP_KVPAIR_ARRAY(array, key) (foundation::kvpair_impl::lookup((array), (key)))
