#pragma once

#include "foundation/utility/job/parallelloop.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace foundation {
namespace bvh {

//
// The ranges of positions that a loop over a node's items splits them into: chunk c of
// m over [begin, end) starts at begin + c * (end - begin) / m. A range of one thread's
// work is left whole.
//

class ItemChunks
{
  public:
    ItemChunks(const std::size_t begin, const std::size_t end, const ParallelLoop& loop)
      : m_begin(begin)
      , m_size(end - begin)
      , m_count(std::max<std::size_t>(std::min(m_size / MinChunkSize, 4 * loop.get_thread_count()), 1))
    {
    }

    std::size_t count() const
    {
        return m_count;
    }

    std::size_t begin(const std::size_t chunk) const
    {
        return m_begin + m_size * chunk / m_count;
    }

    std::size_t end(const std::size_t chunk) const
    {
        return begin(chunk + 1);
    }

  private:
    static constexpr std::size_t MinChunkSize = 4096;

    const std::size_t m_begin;
    const std::size_t m_size;
    const std::size_t m_count;
};


//
// Common base of the partitioners of the BVH builders. For every axis it keeps the item
// indices sorted by box center (twice the center, the sum of the two corners'
// coordinates; items of equal sums in index order), and after each split it re-orders
// the other axes so that both halves stay sorted on every axis without sorting again:
// every node range [begin, end) holds the same items in all arrays, in ascending center
// order along each array's axis. When the build is done, the array of axis 0 is the
// order in which the tree's leaves refer to the items.
//
// The order of equal sums makes the arrays, and the trees built from them, depend on the
// boxes alone. Disjoint ranges may be partitioned by different threads at once; the
// forms that take a loop split one range with all the loop's threads, to the same
// result.
//

template <typename AABBVector>
class PartitionerBase
{
  public:
    using AABBType = typename AABBVector::value_type;
    using ValueType = typename AABBType::ValueType;
    using IndexVector = std::vector<std::size_t>;

    static constexpr std::size_t Dimension = AABBType::Dimension;

    // The boxes must outlive the partitioner and stay unchanged while it is in use. The
    // axes are sorted on the loop's threads when there is one.
    explicit PartitionerBase(const AABBVector& bboxes, ParallelLoop* loop = nullptr);

    // After a split of [begin, end) at pivot in the order of the array of axis dim,
    // re-orders that range of every other array so that the items found at [begin, pivot)
    // of axis dim come first and those at [pivot, end) after them, each group in its
    // previous order. The array of axis dim is not touched.
    void sort_indices(
        const std::size_t   dim,
        const std::size_t   begin,
        const std::size_t   end,
        const std::size_t   pivot);

    void sort_indices(
        const std::size_t   dim,
        const std::size_t   begin,
        const std::size_t   end,
        const std::size_t   pivot,
        ParallelLoop&       loop);

    // Bounding box of the items at positions [begin, end).
    AABBType compute_bbox(const std::size_t begin, const std::size_t end) const;

    const AABBVector& get_bboxes() const
    {
        return m_bboxes;
    }

    const IndexVector& get_indices(const std::size_t dim) const
    {
        assert(dim < Dimension);
        return m_indices[dim];
    }

    // The order of the items in the leaves.
    const IndexVector& get_item_ordering() const
    {
        return m_indices[0];
    }

    // Frees the scratch space and the arrays of the axes other than the first, which
    // keeps the item ordering: no split may follow.
    void release_scratch_memory();

  protected:
    const AABBVector&           m_bboxes;
    IndexVector                 m_indices[Dimension];
    IndexVector                 m_tmp;
    std::vector<std::uint8_t>   m_tags;

    // Box of the items at positions [begin, end) of the array of axis dim.
    AABBType compute_bbox(const std::size_t dim, const std::size_t begin, const std::size_t end) const;

    // The unions of the items of each chunk, one per chunk and axis: unions[d * m + c].
    std::vector<AABBType> compute_chunk_bboxes(const ItemChunks& chunks, ParallelLoop& loop) const;

  private:
    void sort_axis(const std::size_t dim);

    // Writes the items of chunk c of [begin, end) of axis dim into m_tmp, those of tag 0
    // from left on, those of tag 1 from right on.
    void split_chunk(
        const std::size_t   dim,
        const std::size_t   chunk_begin,
        const std::size_t   chunk_end,
        std::size_t         left,
        std::size_t         right);
};

template <typename AABBVector>
PartitionerBase<AABBVector>::PartitionerBase(const AABBVector& bboxes, ParallelLoop* loop)
  : m_bboxes(bboxes)
{
    if (loop != nullptr)
        loop->run(Dimension, [this](const std::size_t d) { sort_axis(d); });
    else
    {
        for (std::size_t d = 0; d < Dimension; ++d)
            sort_axis(d);
    }

    const std::size_t size = m_bboxes.size();
    m_tmp.assign(size, 0);
    m_tags.assign(size, 0);
}

template <typename AABBVector>
void PartitionerBase<AABBVector>::sort_axis(const std::size_t dim)
{
    // A least significant digit radix sort of the sums' bits, made to order as the sums
    // do, from the items in index order: being stable, it leaves equal sums in index
    // order, as a comparison sort of (sum, index) would.
    using Bits = typename std::conditional<sizeof(ValueType) == 8, std::uint64_t, std::uint32_t>::type;
    static_assert(sizeof(Bits) == sizeof(ValueType), "sort keys are the sums' bits");

    // Items fit 32 bits, as they do in the nodes.
    struct Key
    {
        Bits            m_bits;
        std::uint32_t   m_item;
    };

    const std::size_t size = m_bboxes.size();
    const Bits SignBit = Bits(1) << (8 * sizeof(Bits) - 1);

    std::vector<Key> keys(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        // Adding zero turns -0 into +0, which compares equal to it.
        const ValueType sum = m_bboxes[i].min[dim] + m_bboxes[i].max[dim] + ValueType(0);
        Bits bits;
        std::memcpy(&bits, &sum, sizeof(bits));
        keys[i] = Key{ (bits & SignBit) != 0 ? ~bits : bits | SignBit, static_cast<std::uint32_t>(i) };
    }

    std::vector<Key> sorted(size);
    for (std::size_t shift = 0; shift < 8 * sizeof(Bits); shift += 8)
    {
        std::size_t offsets[256] = {};
        for (const Key& key : keys)
            ++offsets[(key.m_bits >> shift) & 255];

        // A digit that all the keys share moves none.
        if (offsets[(keys.empty() ? Bits(0) : keys[0].m_bits >> shift) & 255] == size)
            continue;

        std::size_t offset = 0;
        for (std::size_t& o : offsets)
        {
            const std::size_t count = o;
            o = offset;
            offset += count;
        }

        for (const Key& key : keys)
            sorted[offsets[(key.m_bits >> shift) & 255]++] = key;

        keys.swap(sorted);
    }

    IndexVector& indices = m_indices[dim];
    indices.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        indices[i] = keys[i].m_item;
}

template <typename AABBVector>
void PartitionerBase<AABBVector>::sort_indices(
    const std::size_t   dim,
    const std::size_t   begin,
    const std::size_t   end,
    const std::size_t   pivot)
{
    assert(begin <= pivot && pivot <= end && end <= m_bboxes.size());

    const IndexVector& split_indices = m_indices[dim];

    // Which side of the split each item goes to.
    for (std::size_t i = begin; i < pivot; ++i)
        m_tags[split_indices[i]] = 0;
    for (std::size_t i = pivot; i < end; ++i)
        m_tags[split_indices[i]] = 1;

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        if (d == dim)
            continue;

        // Stable partition through the scratch array, which holds positions of this range only.
        split_chunk(d, begin, end, begin, pivot);
        std::copy(m_tmp.begin() + begin, m_tmp.begin() + end, m_indices[d].begin() + begin);
    }
}

template <typename AABBVector>
void PartitionerBase<AABBVector>::sort_indices(
    const std::size_t   dim,
    const std::size_t   begin,
    const std::size_t   end,
    const std::size_t   pivot,
    ParallelLoop&       loop)
{
    assert(begin <= pivot && pivot <= end && end <= m_bboxes.size());

    const ItemChunks chunks(begin, end, loop);
    const std::size_t m = chunks.count();
    const IndexVector& split_indices = m_indices[dim];

    // On one thread: the tags of neighbouring items are written in any order, and
    // threads writing them would contend for their cache lines.
    for (std::size_t i = begin; i < pivot; ++i)
        m_tags[split_indices[i]] = 0;
    for (std::size_t i = pivot; i < end; ++i)
        m_tags[split_indices[i]] = 1;

    // The items of each chunk that go left, per axis.
    std::vector<std::size_t> left_counts(Dimension * m, 0);
    loop.run(Dimension * m, [&](const std::size_t task)
    {
        const std::size_t d = task / m;
        const std::size_t c = task % m;
        if (d == dim)
            return;

        std::size_t count = 0;
        for (std::size_t i = chunks.begin(c), e = chunks.end(c); i < e; ++i)
            count += m_tags[m_indices[d][i]] == 0 ? 1 : 0;
        left_counts[task] = count;
    });

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        if (d == dim)
            continue;

        // Where each chunk's items go on either side.
        std::vector<std::size_t> lefts(m), rights(m);
        std::size_t left = begin, right = pivot;
        for (std::size_t c = 0; c < m; ++c)
        {
            lefts[c] = left;
            rights[c] = right;
            left += left_counts[d * m + c];
            right += chunks.end(c) - chunks.begin(c) - left_counts[d * m + c];
        }

        loop.run(m, [&](const std::size_t c)
        {
            split_chunk(d, chunks.begin(c), chunks.end(c), lefts[c], rights[c]);
        });

        loop.run(m, [&](const std::size_t c)
        {
            std::copy(m_tmp.begin() + chunks.begin(c), m_tmp.begin() + chunks.end(c), m_indices[d].begin() + chunks.begin(c));
        });
    }
}

template <typename AABBVector>
void PartitionerBase<AABBVector>::split_chunk(
    const std::size_t   dim,
    const std::size_t   chunk_begin,
    const std::size_t   chunk_end,
    std::size_t         left,
    std::size_t         right)
{
    const IndexVector& indices = m_indices[dim];

    for (std::size_t j = chunk_begin; j < chunk_end; ++j)
    {
        const std::size_t item = indices[j];
        if (m_tags[item])
            m_tmp[right++] = item;
        else m_tmp[left++] = item;
    }
}

template <typename AABBVector>
typename PartitionerBase<AABBVector>::AABBType PartitionerBase<AABBVector>::compute_bbox(
    const std::size_t   dim,
    const std::size_t   begin,
    const std::size_t   end) const
{
    AABBType bbox = AABBType::invalid();

    for (std::size_t i = begin; i < end; ++i)
        bbox.insert(m_bboxes[m_indices[dim][i]]);

    return bbox;
}

template <typename AABBVector>
typename PartitionerBase<AABBVector>::AABBType PartitionerBase<AABBVector>::compute_bbox(
    const std::size_t   begin,
    const std::size_t   end) const
{
    return compute_bbox(0, begin, end);
}

template <typename AABBVector>
std::vector<typename PartitionerBase<AABBVector>::AABBType> PartitionerBase<AABBVector>::compute_chunk_bboxes(
    const ItemChunks&   chunks,
    ParallelLoop&       loop) const
{
    const std::size_t m = chunks.count();
    std::vector<AABBType> bboxes(Dimension * m);

    loop.run(Dimension * m, [&](const std::size_t task)
    {
        const std::size_t c = task % m;
        bboxes[task] = compute_bbox(task / m, chunks.begin(c), chunks.end(c));
    });

    return bboxes;
}

template <typename AABBVector>
void PartitionerBase<AABBVector>::release_scratch_memory()
{
    for (std::size_t d = 1; d < Dimension; ++d)
        IndexVector().swap(m_indices[d]);

    IndexVector().swap(m_tmp);
    std::vector<std::uint8_t>().swap(m_tags);
}

}   // namespace bvh
}   // namespace foundation
