#pragma once

#include "foundation/math/bvh/bvh_partitionerbase.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace foundation {
namespace bvh {

//
// Splits a node on the longest axis of its box (the lower axis on equal extents) at the
// first item, in center order along that axis, whose center is not below the middle of
// the box; when that is the first item of the range, or when rounding leaves no such
// item, the range is cut in half by count.
//

template <typename AABBVector>
class MiddlePartitioner
  : public PartitionerBase<AABBVector>
{
  public:
    using Base = PartitionerBase<AABBVector>;
    using AABBType = typename Base::AABBType;
    using ValueType = typename AABBType::ValueType;

    // A maximum leaf size of 0 is taken as 1, so that a single item is never split.
    MiddlePartitioner(const AABBVector& bboxes, const std::size_t max_leaf_size)
      : Base(bboxes)
      , m_max_leaf_size(std::max<std::size_t>(max_leaf_size, 1))
    {
    }

    // Returns a pivot strictly between begin and end after splitting the range there, or
    // end when the range is not split; sets bbox to the box of the items of [begin, end).
    std::size_t partition(const std::size_t begin, const std::size_t end, AABBType& bbox);

  private:
    using Base::Dimension;
    using Base::m_bboxes;
    using Base::m_indices;

    const std::size_t m_max_leaf_size;
};


//
// MiddlePartitioner class implementation.
//

template <typename AABBVector>
std::size_t MiddlePartitioner<AABBVector>::partition(
    const std::size_t       begin,
    const std::size_t       end,
    AABBType&               bbox)
{
    assert(begin <= end);

    bbox = this->compute_bbox(begin, end);

    if (end - begin <= m_max_leaf_size)
        return end;

    const typename AABBType::VectorType extent = bbox.extent();

    std::size_t dim = 0;
    for (std::size_t d = 1; d < Dimension; ++d)
    {
        if (extent[d] > extent[dim])
            dim = d;
    }

    // Twice the centers, as the sort keys are.
    const ValueType middle = bbox.min[dim] + bbox.max[dim];
    const typename Base::IndexVector& indices = m_indices[dim];

    std::size_t pivot = begin;
    while (pivot < end && m_bboxes[indices[pivot]].min[dim] + m_bboxes[indices[pivot]].max[dim] < middle)
        ++pivot;

    if (pivot == begin || pivot == end)
        pivot = (begin + end) / 2;

    this->sort_indices(dim, begin, end, pivot);

    return pivot;
}

}   // namespace bvh
}   // namespace foundation
