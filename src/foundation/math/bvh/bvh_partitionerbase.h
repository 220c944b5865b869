#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace foundation {
namespace bvh {

//
// Orders items by the centers of their boxes along one axis (twice the center, the sum
// of the two corners' coordinates, with no secondary key).
//

template <typename AABBVector>
class BboxSortPredicate
{
  public:
    BboxSortPredicate(const AABBVector& bboxes, const std::size_t dim)
      : m_bboxes(bboxes)
      , m_dim(dim)
    {
    }

    bool operator()(const std::size_t lhs, const std::size_t rhs) const
    {
        return
            m_bboxes[lhs].min[m_dim] + m_bboxes[lhs].max[m_dim] <
            m_bboxes[rhs].min[m_dim] + m_bboxes[rhs].max[m_dim];
    }

  private:
    const AABBVector&   m_bboxes;
    const std::size_t   m_dim;
};


//
// Common base of the partitioners of the BVH builders. For every axis it keeps the item
// indices sorted by box center, and after each split it re-orders the other axes so
// that both halves stay sorted on every axis without sorting again: every node range
// [begin, end) holds the same items in all arrays, in ascending center order along each
// array's axis. When the build is done, the array of axis 0 is the order in which the
// tree's leaves refer to the items.
//

template <typename AABBVector>
class PartitionerBase
{
  public:
    using AABBType = typename AABBVector::value_type;
    using IndexVector = std::vector<std::size_t>;

    static constexpr std::size_t Dimension = AABBType::Dimension;

    // The boxes must outlive the partitioner and stay unchanged while it is in use.
    explicit PartitionerBase(const AABBVector& bboxes);

    // After a split of [begin, end) at pivot in the order of the array of axis dim,
    // re-orders that range of every other array so that the items found at [begin, pivot)
    // of axis dim come first and those at [pivot, end) after them, each group in its
    // previous order. The array of axis dim is not touched.
    void sort_indices(
        const std::size_t   dim,
        const std::size_t   begin,
        const std::size_t   end,
        const std::size_t   pivot);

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

  protected:
    const AABBVector&           m_bboxes;
    IndexVector                 m_indices[Dimension];
    IndexVector                 m_tmp;
    std::vector<std::uint8_t>   m_tags;
};

template <typename AABBVector>
PartitionerBase<AABBVector>::PartitionerBase(const AABBVector& bboxes)
  : m_bboxes(bboxes)
{
    const std::size_t size = m_bboxes.size();

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        IndexVector& indices = m_indices[d];

        indices.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            indices[i] = i;

        std::sort(indices.begin(), indices.end(), BboxSortPredicate<AABBVector>(m_bboxes, d));
    }

    m_tmp.assign(size, 0);
    m_tags.assign(size, 0);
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

    const std::size_t size = m_bboxes.size();

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        if (d == dim)
            continue;

        IndexVector& indices = m_indices[d];

        // Stable partition into the scratch array.
        std::size_t left = begin;
        std::size_t right = pivot;
        for (std::size_t j = begin; j < end; ++j)
        {
            const std::size_t item = indices[j];
            if (m_tags[item])
                m_tmp[right++] = item;
            else m_tmp[left++] = item;
        }

        if (end - begin > size / 2)
        {
            // Copy the smaller parts outside the range and exchange the arrays.
            std::copy(indices.begin(), indices.begin() + begin, m_tmp.begin());
            std::copy(indices.begin() + end, indices.end(), m_tmp.begin() + end);
            indices.swap(m_tmp);
        }
        else std::copy(m_tmp.begin() + begin, m_tmp.begin() + end, indices.begin() + begin);
    }
}

template <typename AABBVector>
typename PartitionerBase<AABBVector>::AABBType PartitionerBase<AABBVector>::compute_bbox(
    const std::size_t   begin,
    const std::size_t   end) const
{
    AABBType bbox = AABBType::invalid();

    for (std::size_t i = begin; i < end; ++i)
        bbox.insert(m_bboxes[m_indices[0][i]]);

    return bbox;
}

}   // namespace bvh
}   // namespace foundation
