#pragma once

#include "foundation/math/bvh/bvh_partitionerbase.h"

#include <cassert>
#include <cstddef>
#include <limits>
#include <vector>

namespace foundation {
namespace bvh {

//
// Splits a node where the surface area heuristic finds the cheapest split, sweeping
// every position of the presorted item lists of the three axes, or keeps it a leaf when
// intersecting all its items is not dearer. The cost of a split is the interior node
// traversal cost plus the item intersection cost times the items of each side weighted
// by the ratio of the side's half surface area to the node's. Ties keep the first
// minimum found: x before y before z, then the candidate with most items on the left.
//
// All arithmetic is in the precision of the item boxes. partition() allocates nothing.
//

template <typename AABBVector>
class SAHPartitioner
  : public PartitionerBase<AABBVector>
{
  public:
    using Base = PartitionerBase<AABBVector>;
    using AABBType = typename Base::AABBType;
    using ValueType = typename AABBType::ValueType;

    SAHPartitioner(
        const AABBVector&   bboxes,
        const std::size_t   max_leaf_size,
        const ValueType     interior_node_traversal_cost,
        const ValueType     item_intersection_cost);

    // Returns a pivot strictly between begin and end after splitting the range there, or
    // end when the node is to be a leaf. bbox is the box of the items of [begin, end).
    std::size_t partition(
        const std::size_t   begin,
        const std::size_t   end,
        const AABBType&     bbox);

  private:
    using Base::Dimension;
    using Base::m_bboxes;
    using Base::m_indices;

    const std::size_t       m_max_leaf_size;
    const ValueType         m_interior_node_traversal_cost;
    const ValueType         m_item_intersection_cost;
    std::vector<ValueType>  m_left_areas;
};


//
// SAHPartitioner class implementation.
//

template <typename AABBVector>
SAHPartitioner<AABBVector>::SAHPartitioner(
    const AABBVector&       bboxes,
    const std::size_t       max_leaf_size,
    const ValueType         interior_node_traversal_cost,
    const ValueType         item_intersection_cost)
  : Base(bboxes)
  , m_max_leaf_size(max_leaf_size)
  , m_interior_node_traversal_cost(interior_node_traversal_cost)
  , m_item_intersection_cost(item_intersection_cost)
  , m_left_areas(bboxes.size() > 1 ? bboxes.size() - 1 : 0, ValueType(0))
{
}

template <typename AABBVector>
std::size_t SAHPartitioner<AABBVector>::partition(
    const std::size_t       begin,
    const std::size_t       end,
    const AABBType&         bbox)
{
    assert(begin < end);

    // A node box without area gives no cost ratio.
    if (bbox.rank() + 1 < Dimension)
        return end;

    const std::size_t n = end - begin;

    if (n <= m_max_leaf_size)
        return end;

    ValueType best_cost = std::numeric_limits<ValueType>::max();
    std::size_t best_dim = 0;
    std::size_t best_left_count = 0;

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        const typename Base::IndexVector& indices = m_indices[d];

        AABBType left_bbox = AABBType::invalid();
        for (std::size_t j = 0; j < n - 1; ++j)
        {
            left_bbox.insert(m_bboxes[indices[begin + j]]);
            m_left_areas[j] = left_bbox.half_surface_area();
        }

        AABBType right_bbox = AABBType::invalid();
        for (std::size_t k = n - 1; k > 0; --k)
        {
            right_bbox.insert(m_bboxes[indices[begin + k]]);

            const ValueType cost =
                static_cast<ValueType>(n - k) * right_bbox.half_surface_area() +
                static_cast<ValueType>(k) * m_left_areas[k - 1];

            if (cost < best_cost)
            {
                best_cost = cost;
                best_dim = d;
                best_left_count = k;
            }
        }
    }

    // Costs that overflow to infinity leave no candidate.
    if (best_left_count == 0)
        return end;

    const ValueType split_cost =
        m_interior_node_traversal_cost +
        m_item_intersection_cost * best_cost / bbox.half_surface_area();
    const ValueType leaf_cost = static_cast<ValueType>(n) * m_item_intersection_cost;

    if (split_cost >= leaf_cost)
        return end;

    const std::size_t pivot = begin + best_left_count;
    this->sort_indices(best_dim, begin, end, pivot);

    return pivot;
}

}   // namespace bvh
}   // namespace foundation
