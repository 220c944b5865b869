#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace foundation {
namespace knn {

//
// Bounded result of a k-nearest-neighbour query: up to k entries, allocated once with
// the answer. While it fills, entries stay in the order they were found; once full they
// form a binary max-heap on the squared distance (entry 0 the farthest). sort() orders
// them by increasing distance.
//

template <typename T>
class Answer
{
  public:
    using ValueType = T;

    struct Entry
    {
        std::uint64_t   m_index;        // position in the tree's points (tree order)
        T               m_square_dist;

        bool operator<(const Entry& rhs) const
        {
            return m_square_dist < rhs.m_square_dist;
        }
    };

    explicit Answer(const std::size_t max_size);

    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;

    std::size_t capacity() const;
    std::size_t size() const;
    bool empty() const;
    bool full() const;

    void clear();

    const Entry& get(const std::size_t i) const;

    // Orders the entries by increasing squared distance; equal distances keep no order.
    void sort();

    // Appends while the answer is not full; once full, an entry closer than the farthest
    // one replaces it (the entries must then be a heap).
    void insert(const std::uint64_t index, const T square_dist);

    // Heap steps, used by the query.
    void append(const std::uint64_t index, const T square_dist);
    void make_heap();
    void replace_top(const std::uint64_t index, const T square_dist);
    T top_square_dist() const;

  private:
    const std::size_t           m_max_size;
    std::size_t                 m_size;
    std::unique_ptr<Entry[]>    m_entries;

    void sift_down(std::size_t i);
};


//
// Answer class implementation.
//

template <typename T>
inline Answer<T>::Answer(const std::size_t max_size)
  : m_max_size(max_size)
  , m_size(0)
  , m_entries(new Entry[max_size])
{
}

template <typename T>
inline std::size_t Answer<T>::capacity() const
{
    return m_max_size;
}

template <typename T>
inline std::size_t Answer<T>::size() const
{
    return m_size;
}

template <typename T>
inline bool Answer<T>::empty() const
{
    return m_size == 0;
}

template <typename T>
inline bool Answer<T>::full() const
{
    return m_size == m_max_size;
}

template <typename T>
inline void Answer<T>::clear()
{
    m_size = 0;
}

template <typename T>
inline const typename Answer<T>::Entry& Answer<T>::get(const std::size_t i) const
{
    assert(i < m_size);
    return m_entries[i];
}

template <typename T>
inline void Answer<T>::sort()
{
    if (m_size > 1)
        std::sort(m_entries.get(), m_entries.get() + m_size);
}

template <typename T>
inline void Answer<T>::insert(const std::uint64_t index, const T square_dist)
{
    if (!full())
        append(index, square_dist);
    else if (m_size > 0 && square_dist < m_entries[0].m_square_dist)
        replace_top(index, square_dist);
}

template <typename T>
inline void Answer<T>::append(const std::uint64_t index, const T square_dist)
{
    assert(m_size < m_max_size);
    Entry& entry = m_entries[m_size++];
    entry.m_index = index;
    entry.m_square_dist = square_dist;
}

template <typename T>
inline void Answer<T>::make_heap()
{
    for (std::size_t i = m_size / 2; i-- > 0; )
        sift_down(i);
}

template <typename T>
inline void Answer<T>::replace_top(const std::uint64_t index, const T square_dist)
{
    assert(m_size > 0);
    m_entries[0].m_index = index;
    m_entries[0].m_square_dist = square_dist;
    sift_down(0);
}

template <typename T>
inline T Answer<T>::top_square_dist() const
{
    assert(m_size > 0);
    return m_entries[0].m_square_dist;
}

template <typename T>
inline void Answer<T>::sift_down(std::size_t i)
{
    Entry* entries = m_entries.get();
    const std::size_t s = m_size;

    while (true)
    {
        const std::size_t left = 2 * i + 1;
        const std::size_t right = left + 1;
        std::size_t largest = i;

        if (left < s && entries[left].m_square_dist > entries[largest].m_square_dist)
            largest = left;

        if (right < s && entries[right].m_square_dist > entries[largest].m_square_dist)
            largest = right;

        if (largest == i)
            return;

        std::swap(entries[i], entries[largest]);
        i = largest;
    }
}

}   // namespace knn
}   // namespace foundation
