#pragma once

#include "foundation/math/bvh/bvh_partitionerbase.h"
#include "foundation/utility/job/parallelloop.h"

#include <algorithm>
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
// All arithmetic is in the precision of the item boxes. The node's box comes out of the
// sweeps. The serial partition() allocates nothing. The form that takes a loop sweeps
// chunks of the node's positions on the loop's threads, each chunk starting from the
// exact union of the items before or after it, and makes the same choice to the bit.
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
        const ValueType     item_intersection_cost,
        ParallelLoop*       loop = nullptr);

    // Returns a pivot strictly between begin and end after splitting the range there, or
    // end when the node is to be a leaf; sets bbox to the box of the items of [begin, end).
    std::size_t partition(
        const std::size_t   begin,
        const std::size_t   end,
        AABBType&           bbox);

    std::size_t partition(
        const std::size_t   begin,
        const std::size_t   end,
        AABBType&           bbox,
        ParallelLoop&       loop);

  private:
    using Base::Dimension;
    using Base::m_bboxes;
    using Base::m_indices;

    // The cheapest split of a sweep, with its axis and the items left of it; a left count
    // of 0 when no candidate was cheaper than the largest cost. The box is the union of
    // the items that the sweep went over and of the boxes it started from.
    struct Split
    {
        ValueType       m_cost;
        std::size_t     m_dim;
        std::size_t     m_left_count;
        AABBType        m_bbox;
    };

    const std::size_t       m_max_leaf_size;
    const ValueType         m_interior_node_traversal_cost;
    const ValueType         m_item_intersection_cost;
    std::vector<ValueType>  m_left_areas;       // by position

    // Whether a node of more items than a leaf may take, of this box, may be split.
    static bool has_area(const AABBType& bbox)
    {
        // A node box without area gives no cost ratio.
        return bbox.rank() + 1 >= Dimension;
    }

    // The candidates of the positions [chunk_begin, chunk_end) of the node [begin, end)
    // on axis dim, in sweep order (the most items on the left first): left is the union
    // of the node's items before the chunk, right the union of those after it. The left
    // areas of the chunk's positions go to left_areas, from chunk_begin on.
    Split sweep(
        const std::size_t   dim,
        const std::size_t   begin,
        const std::size_t   end,
        const std::size_t   chunk_begin,
        const std::size_t   chunk_end,
        AABBType            left,
        AABBType            right,
        ValueType*          left_areas) const;

    // Applies the split or keeps the node a leaf.
    std::size_t finish(
        const std::size_t   begin,
        const std::size_t   end,
        const AABBType&     bbox,
        const Split&        best,
        ParallelLoop*       loop);

    // The split of two sweeps that comes first in sweep order.
    static Split first_cheapest(const Split& earlier, const Split& later)
    {
        return later.m_cost < earlier.m_cost ? later : earlier;
    }
};


//
// SAHPartitioner class implementation.
//

template <typename AABBVector>
SAHPartitioner<AABBVector>::SAHPartitioner(
    const AABBVector&       bboxes,
    const std::size_t       max_leaf_size,
    const ValueType         interior_node_traversal_cost,
    const ValueType         item_intersection_cost,
    ParallelLoop*           loop)
  : Base(bboxes, loop)
  , m_max_leaf_size(max_leaf_size)
  , m_interior_node_traversal_cost(interior_node_traversal_cost)
  , m_item_intersection_cost(item_intersection_cost)
  , m_left_areas(bboxes.size(), ValueType(0))
{
}

template <typename AABBVector>
std::size_t SAHPartitioner<AABBVector>::partition(
    const std::size_t       begin,
    const std::size_t       end,
    AABBType&               bbox)
{
    assert(begin < end);

    if (end - begin <= std::max<std::size_t>(m_max_leaf_size, 1))
    {
        bbox = this->compute_bbox(begin, end);
        return end;
    }

    Split best{ std::numeric_limits<ValueType>::max(), 0, 0, AABBType() };

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        const Split split =
            sweep(d, begin, end, begin, end, AABBType::invalid(), AABBType::invalid(), &m_left_areas[begin]);

        // The sweeps of two or more items go over all of them.
        if (d == 0)
            bbox = split.m_bbox;

        best = first_cheapest(best, split);
    }

    if (!has_area(bbox))
        return end;

    return finish(begin, end, bbox, best, nullptr);
}

template <typename AABBVector>
std::size_t SAHPartitioner<AABBVector>::partition(
    const std::size_t       begin,
    const std::size_t       end,
    AABBType&               bbox,
    ParallelLoop&           loop)
{
    assert(begin < end);

    if (end - begin <= std::max<std::size_t>(m_max_leaf_size, 1))
    {
        bbox = this->compute_bbox(begin, end);
        return end;
    }

    const ItemChunks chunks(begin, end, loop);
    const std::size_t m = chunks.count();
    const std::vector<AABBType> chunk_bboxes = this->compute_chunk_bboxes(chunks, loop);

    bbox = AABBType::invalid();
    for (std::size_t c = 0; c < m; ++c)
        bbox.insert(chunk_bboxes[c]);

    if (!has_area(bbox))
        return end;

    // Each chunk's sweep, axis by axis: the chunks' left areas are at their positions.
    std::vector<Split> splits(Dimension * m);
    for (std::size_t d = 0; d < Dimension; ++d)
    {
        loop.run(m, [&](const std::size_t c)
        {
            AABBType left = AABBType::invalid();
            for (std::size_t i = 0; i < c; ++i)
                left.insert(chunk_bboxes[d * m + i]);

            AABBType right = AABBType::invalid();
            for (std::size_t i = c + 1; i < m; ++i)
                right.insert(chunk_bboxes[d * m + i]);

            splits[d * m + c] =
                sweep(d, begin, end, chunks.begin(c), chunks.end(c), left, right, &m_left_areas[chunks.begin(c)]);
        });
    }

    // In sweep order: the axes in turn, each from its last chunk to its first.
    Split best{ std::numeric_limits<ValueType>::max(), 0, 0, AABBType() };
    for (std::size_t d = 0; d < Dimension; ++d)
    {
        for (std::size_t c = m; c-- > 0; )
            best = first_cheapest(best, splits[d * m + c]);
    }

    return finish(begin, end, bbox, best, &loop);
}

template <typename AABBVector>
typename SAHPartitioner<AABBVector>::Split SAHPartitioner<AABBVector>::sweep(
    const std::size_t       dim,
    const std::size_t       begin,
    const std::size_t       end,
    const std::size_t       chunk_begin,
    const std::size_t       chunk_end,
    AABBType                left,
    AABBType                right,
    ValueType*              left_areas) const
{
    const typename Base::IndexVector& indices = m_indices[dim];
    const std::size_t n = end - begin;

    // The area of the first j + 1 items, for the positions of the chunk but the last of the node.
    const ValueType area_before = left.half_surface_area();
    const std::size_t left_end = std::min(chunk_end, end - 1);
    for (std::size_t p = chunk_begin; p < left_end; ++p)
    {
        left.insert(m_bboxes[indices[p]]);
        left_areas[p - chunk_begin] = left.half_surface_area();
    }

    // Candidates with k = p - begin items on the left, k from the chunk's largest down.
    Split best{ std::numeric_limits<ValueType>::max(), dim, 0, AABBType() };
    for (std::size_t p = chunk_end; p-- > std::max(chunk_begin, begin + 1); )
    {
        right.insert(m_bboxes[indices[p]]);

        const std::size_t k = p - begin;
        const ValueType left_area = p - 1 >= chunk_begin ? left_areas[p - 1 - chunk_begin] : area_before;
        const ValueType cost =
            static_cast<ValueType>(n - k) * right.half_surface_area() +
            static_cast<ValueType>(k) * left_area;

        if (cost < best.m_cost)
        {
            best.m_cost = cost;
            best.m_left_count = k;
        }
    }

    best.m_bbox = left;
    best.m_bbox.insert(right);

    return best;
}

template <typename AABBVector>
std::size_t SAHPartitioner<AABBVector>::finish(
    const std::size_t       begin,
    const std::size_t       end,
    const AABBType&         bbox,
    const Split&            best,
    ParallelLoop*           loop)
{
    // Costs that overflow to infinity leave no candidate.
    if (best.m_left_count == 0)
        return end;

    const std::size_t n = end - begin;
    const ValueType split_cost =
        m_interior_node_traversal_cost +
        m_item_intersection_cost * best.m_cost / bbox.half_surface_area();
    const ValueType leaf_cost = static_cast<ValueType>(n) * m_item_intersection_cost;

    if (split_cost >= leaf_cost)
        return end;

    const std::size_t pivot = begin + best.m_left_count;

    if (loop != nullptr)
        this->sort_indices(best.m_dim, begin, end, pivot, *loop);
    else this->sort_indices(best.m_dim, begin, end, pivot);

    return pivot;
}

}   // namespace bvh
}   // namespace foundation
