#pragma once

#include "foundation/math/aabb.h"
#include "foundation/math/split.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace foundation {
namespace bvh {

//
// Orders item indices by the key (c[d], c[0], c[1], c[2]) of their boxes, c being the
// sum of the min and max corners (twice the center), compared lexicographically.
//

template <typename AABBVector>
class StableBboxSortPredicate
{
  public:
    StableBboxSortPredicate(const AABBVector& bboxes, const std::size_t dim)
      : m_bboxes(bboxes)
      , m_dim(dim)
    {
    }

    bool operator()(const std::size_t lhs, const std::size_t rhs) const
    {
        const auto& a = m_bboxes[lhs];
        const auto& b = m_bboxes[rhs];

        const auto ca = a.min[m_dim] + a.max[m_dim];
        const auto cb = b.min[m_dim] + b.max[m_dim];
        if (ca != cb)
            return ca < cb;

        for (std::size_t d = 0; d < AABBVector::value_type::Dimension; ++d)
        {
            const auto ka = a.min[d] + a.max[d];
            const auto kb = b.min[d] + b.max[d];
            if (ka != kb)
                return ka < kb;
        }

        return false;
    }

  private:
    const AABBVector&   m_bboxes;
    const std::size_t   m_dim;
};


//
// Decides how the spatial-split builder splits a node. The best object split (items go
// wholly to one side; exact sweep over the sorted item lists, item boxes trimmed to the
// node box) is weighed against the best spatial split (a plane cuts space; binned over
// bin count slabs per axis, items clipped to the slabs by the item handler) where the
// object split fails or its children overlap by more than 1e-4 of the root's surface
// area; the node stays a leaf when neither split is cheaper than intersecting all its
// items. Ties go to the object split. An item straddling the plane of a spatial split
// is referenced by both children when it touches both.
//
// The item handler provides clip(item, dimension, slab_min, slab_max) (the box of the
// part of the item within the slab, invalid when none), intersect(item, box) and
// get_bbox_grow_eps(); the handler and the item boxes must outlive the partitioner.
//
// Spatial splits may at most double the references of the tree: a node is searched for
// one only while the references made so far, plus as many as the node holds, stay within
// twice the item count. Without that bound, items that a spatial split cannot tell apart
// (coincident triangles across a node) would be duplicated at every level.
//
// The scratch arrays are sized for the root at construction; no node holds more
// references than the root has items, so they never grow. A partitioner serves one
// build, on one thread.
//

template <typename ItemHandler, typename AABBVector>
class SBVHPartitioner
{
  public:
    using AABBType = typename AABBVector::value_type;
    using ValueType = typename AABBType::ValueType;
    using IndexVector = std::vector<std::size_t>;

    static constexpr std::size_t Dimension = AABBType::Dimension;

    // The references of a node under construction: its items, once per axis, sorted on
    // that axis by StableBboxSortPredicate. The item count is the size of list 0.
    struct LeafType
    {
        IndexVector m_indices[Dimension];

        std::size_t size() const
        {
            return m_indices[0].size();
        }
    };

    // A maximum leaf size is kept for the settings' sake; no step consults it. A bin count
    // of 0 is taken as 1, which finds no spatial split.
    SBVHPartitioner(
        ItemHandler&        item_handler,
        const AABBVector&   bboxes,
        const std::size_t   max_leaf_size,
        const std::size_t   bin_count,
        const ValueType     interior_node_traversal_cost,
        const ValueType     item_intersection_cost);

    // A leaf holding every item.
    std::unique_ptr<LeafType> create_root_leaf() const;

    // The union of the boxes of the leaf's items; invalid for an empty leaf.
    AABBType compute_leaf_bbox(const LeafType& leaf) const;

    // True when the node of the given references and box is to be split; the empty
    // child leaves are then filled and the child boxes written. False leaves them as
    // they are.
    bool split(
        const LeafType&     leaf,
        const AABBType&     bbox,
        LeafType&           left_leaf,
        AABBType&           left_bbox,
        LeafType&           right_leaf,
        AABBType&           right_bbox);

    // The item indices of all leaves in leaf order, filled by the builder.
    IndexVector& get_item_ordering()                { return m_final_indices; }
    const IndexVector& get_item_ordering() const    { return m_final_indices; }

    std::size_t get_spatial_split_count() const     { return m_spatial_split_count; }
    std::size_t get_object_split_count() const      { return m_object_split_count; }

  private:
    struct Bin
    {
        AABBType    m_bbox;
        AABBType    m_left_bbox;
        std::size_t m_entry_count;
        std::size_t m_exit_count;
    };

    ItemHandler&                m_item_handler;
    const AABBVector&           m_bboxes;
    const std::size_t           m_max_leaf_size;
    const std::size_t           m_bin_count;
    const ValueType             m_rcp_bin_count;
    const ValueType             m_interior_node_traversal_cost;
    const ValueType             m_item_intersection_cost;
    ValueType                   m_rcp_root_bbox_surface_area;
    std::vector<AABBType>       m_left_bboxes;
    std::vector<Bin>            m_bins;
    std::vector<std::uint8_t>   m_tags;
    IndexVector                 m_final_indices;
    std::size_t                 m_spatial_split_count;
    std::size_t                 m_object_split_count;
    std::size_t                 m_reference_count;

    void compute_root_bbox_surface_area();

    void find_object_split(
        const LeafType&     leaf,
        const AABBType&     bbox,
        AABBType&           left_bbox,
        AABBType&           right_bbox,
        std::size_t&        dimension,
        std::size_t&        split_index,
        ValueType&          cost);

    void find_spatial_split(
        const LeafType&     leaf,
        const AABBType&     bbox,
        AABBType&           left_bbox,
        AABBType&           right_bbox,
        Split<ValueType>&   split,
        ValueType&          cost);

    void object_sort(
        const LeafType&     leaf,
        const std::size_t   dimension,
        const std::size_t   split_index,
        LeafType&           left_leaf,
        LeafType&           right_leaf);

    void spatial_sort(
        const LeafType&     leaf,
        const Split<ValueType>& split,
        const AABBType&     left_bbox,
        const AABBType&     right_bbox,
        LeafType&           left_leaf,
        LeafType&           right_leaf);

    // The boxes of two children overlap by more than 1e-4 of the root's surface area.
    bool is_overlap_large(const AABBType& left_bbox, const AABBType& right_bbox) const;

    static void sort_other_lists(
        const AABBVector&   bboxes,
        const std::size_t   dimension,
        LeafType&           leaf);
};


//
// SBVHPartitioner class implementation.
//

template <typename ItemHandler, typename AABBVector>
SBVHPartitioner<ItemHandler, AABBVector>::SBVHPartitioner(
    ItemHandler&            item_handler,
    const AABBVector&       bboxes,
    const std::size_t       max_leaf_size,
    const std::size_t       bin_count,
    const ValueType         interior_node_traversal_cost,
    const ValueType         item_intersection_cost)
  : m_item_handler(item_handler)
  , m_bboxes(bboxes)
  , m_max_leaf_size(max_leaf_size)
  , m_bin_count(std::max<std::size_t>(bin_count, 1))
  , m_rcp_bin_count(ValueType(1.0) / static_cast<ValueType>(m_bin_count))
  , m_interior_node_traversal_cost(interior_node_traversal_cost)
  , m_item_intersection_cost(item_intersection_cost)
  , m_rcp_root_bbox_surface_area(ValueType(0.0))
  , m_left_bboxes(bboxes.size() > 1 ? bboxes.size() - 1 : 0)
  , m_bins(m_bin_count)
  , m_tags(bboxes.size(), 0)
  , m_spatial_split_count(0)
  , m_object_split_count(0)
  , m_reference_count(bboxes.size())
{
    compute_root_bbox_surface_area();
}

template <typename ItemHandler, typename AABBVector>
std::unique_ptr<typename SBVHPartitioner<ItemHandler, AABBVector>::LeafType>
SBVHPartitioner<ItemHandler, AABBVector>::create_root_leaf() const
{
    std::unique_ptr<LeafType> leaf(new LeafType());

    const std::size_t size = m_bboxes.size();

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        IndexVector& indices = leaf->m_indices[d];

        indices.resize(size);
        for (std::size_t i = 0; i < size; ++i)
            indices[i] = i;

        std::sort(indices.begin(), indices.end(), StableBboxSortPredicate<AABBVector>(m_bboxes, d));
    }

    return leaf;
}

template <typename ItemHandler, typename AABBVector>
typename SBVHPartitioner<ItemHandler, AABBVector>::AABBType
SBVHPartitioner<ItemHandler, AABBVector>::compute_leaf_bbox(const LeafType& leaf) const
{
    AABBType bbox = AABBType::invalid();

    for (const std::size_t item : leaf.m_indices[0])
        bbox.insert(m_bboxes[item]);

    return bbox;
}

template <typename ItemHandler, typename AABBVector>
void SBVHPartitioner<ItemHandler, AABBVector>::compute_root_bbox_surface_area()
{
    if (m_bboxes.empty())
    {
        m_rcp_root_bbox_surface_area = ValueType(0.0);
        return;
    }

    AABBType root_bbox = AABBType::invalid();
    for (const AABBType& bbox : m_bboxes)
        root_bbox.insert(bbox);

    m_rcp_root_bbox_surface_area = ValueType(1.0) / root_bbox.surface_area();
}

template <typename ItemHandler, typename AABBVector>
bool SBVHPartitioner<ItemHandler, AABBVector>::split(
    const LeafType&         leaf,
    const AABBType&         bbox,
    LeafType&               left_leaf,
    AABBType&               left_bbox,
    LeafType&               right_leaf,
    AABBType&               right_bbox)
{
    const std::size_t n = leaf.size();

    if (n < 2)
        return false;

    AABBType object_left_bbox, object_right_bbox;
    std::size_t object_dimension = 0;
    std::size_t object_split_index = 0;
    ValueType object_cost = std::numeric_limits<ValueType>::max();
    find_object_split(
        leaf, bbox,
        object_left_bbox, object_right_bbox,
        object_dimension, object_split_index,
        object_cost);

    const bool spatial_search_wanted =
        object_cost == std::numeric_limits<ValueType>::max() ||
        is_overlap_large(object_left_bbox, object_right_bbox);

    // A spatial split adds at most as many references as the node holds.
    const bool spatial_search_allowed = m_reference_count + n <= 2 * m_bboxes.size();

    AABBType spatial_left_bbox, spatial_right_bbox;
    Split<ValueType> spatial_split;
    ValueType spatial_cost = std::numeric_limits<ValueType>::max();
    if (spatial_search_wanted && spatial_search_allowed)
    {
        find_spatial_split(
            leaf, bbox,
            spatial_left_bbox, spatial_right_bbox,
            spatial_split,
            spatial_cost);
    }

    const ValueType leaf_cost = static_cast<ValueType>(n) * m_item_intersection_cost;

    if (object_cost >= leaf_cost && spatial_cost >= leaf_cost)
        return false;

    if (object_cost <= spatial_cost)
    {
        left_bbox = object_left_bbox;
        right_bbox = object_right_bbox;
        object_sort(leaf, object_dimension, object_split_index, left_leaf, right_leaf);
        ++m_object_split_count;
    }
    else
    {
        left_bbox = spatial_left_bbox;
        right_bbox = spatial_right_bbox;
        spatial_sort(leaf, spatial_split, left_bbox, right_bbox, left_leaf, right_leaf);
        m_reference_count += left_leaf.size() + right_leaf.size() - n;
        ++m_spatial_split_count;
    }

    return true;
}

template <typename ItemHandler, typename AABBVector>
bool SBVHPartitioner<ItemHandler, AABBVector>::is_overlap_large(
    const AABBType&         left_bbox,
    const AABBType&         right_bbox) const
{
    for (std::size_t d = 0; d < Dimension; ++d)
    {
        if (std::max(left_bbox.min[d], right_bbox.min[d]) > std::min(left_bbox.max[d], right_bbox.max[d]))
            return false;
    }

    const AABBType overlap = AABBType::intersect(left_bbox, right_bbox);
    return overlap.surface_area() * m_rcp_root_bbox_surface_area > ValueType(1.0e-4);
}

template <typename ItemHandler, typename AABBVector>
void SBVHPartitioner<ItemHandler, AABBVector>::find_object_split(
    const LeafType&         leaf,
    const AABBType&         bbox,
    AABBType&               left_bbox,
    AABBType&               right_bbox,
    std::size_t&            dimension,
    std::size_t&            split_index,
    ValueType&              cost)
{
    const ValueType initial_cost = cost;
    const std::size_t n = leaf.size();

    if (n < 2)
        return;

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        const IndexVector& indices = leaf.m_indices[d];

        // Items below a spatial split may reach outside the node.
        AABBType running = AABBType::invalid();
        for (std::size_t j = 0; j < n - 1; ++j)
        {
            running.insert(AABBType::intersect(m_bboxes[indices[j]], bbox));
            m_left_bboxes[j] = running;
        }

        running = AABBType::invalid();
        for (std::size_t i = n - 1; i > 0; --i)
        {
            running.insert(AABBType::intersect(m_bboxes[indices[i]], bbox));

            const ValueType candidate_cost =
                static_cast<ValueType>(i) * m_left_bboxes[i - 1].half_surface_area() +
                static_cast<ValueType>(n - i) * running.half_surface_area();

            if (candidate_cost < cost)
            {
                cost = candidate_cost;
                dimension = d;
                split_index = i;
                left_bbox = m_left_bboxes[i - 1];
                right_bbox = running;
            }
        }
    }

    if (cost < initial_cost)
        cost = cost / bbox.half_surface_area() * m_item_intersection_cost + m_interior_node_traversal_cost;
}

template <typename ItemHandler, typename AABBVector>
void SBVHPartitioner<ItemHandler, AABBVector>::find_spatial_split(
    const LeafType&         leaf,
    const AABBType&         bbox,
    AABBType&               left_bbox,
    AABBType&               right_bbox,
    Split<ValueType>&       split,
    ValueType&              cost)
{
    const ValueType initial_cost = cost;
    const std::size_t n = leaf.size();
    const std::size_t bin_count = m_bin_count;
    const ValueType max_bin = static_cast<ValueType>(bin_count - 1);

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        const ValueType lo = bbox.min[d];
        const ValueType hi = bbox.max[d];

        if (hi - lo == ValueType(0.0))
            continue;

        for (Bin& bin : m_bins)
        {
            bin.m_bbox = AABBType::invalid();
            bin.m_entry_count = 0;
            bin.m_exit_count = 0;
        }

        const ValueType scale = static_cast<ValueType>(bin_count) / (hi - lo);

        for (const std::size_t item : leaf.m_indices[d])
        {
            const AABBType& item_bbox = m_bboxes[item];

            // Bin indices are clamped as scalars, before any conversion.
            const ValueType first_bin = (item_bbox.min[d] - lo) * scale;
            const std::size_t first =
                !(first_bin > ValueType(0.0)) ? 0 :
                first_bin >= max_bin ? bin_count - 1 :
                static_cast<std::size_t>(first_bin);

            const ValueType last_bin = (item_bbox.max[d] - lo) * scale;
            const std::size_t last =
                !(last_bin > ValueType(0.0)) ? 0 :
                last_bin >= max_bin ? bin_count - 1 :
                static_cast<std::size_t>(last_bin);

            for (std::size_t k = first; k <= last; ++k)
            {
                const ValueType t0 = static_cast<ValueType>(k) * m_rcp_bin_count;
                const ValueType t1 = static_cast<ValueType>(k + 1) * m_rcp_bin_count;
                const ValueType slab_min = (ValueType(1.0) - t0) * lo + t0 * hi;
                const ValueType slab_max = (ValueType(1.0) - t1) * lo + t1 * hi;
                m_bins[k].m_bbox.insert(m_item_handler.clip(item, d, slab_min, slab_max));
            }

            ++m_bins[first].m_entry_count;
            ++m_bins[last].m_exit_count;
        }

        AABBType running = m_bins[0].m_bbox;
        for (std::size_t k = 1; k < bin_count; ++k)
        {
            m_bins[k].m_left_bbox = running;
            running.insert(m_bins[k].m_bbox);
        }

        if (bin_count < 2)
            continue;

        running = AABBType::invalid();
        std::size_t left_count = n;
        std::size_t right_count = 0;

        for (std::size_t k = bin_count - 1; k > 0; --k)
        {
            const Bin& bin = m_bins[k];

            running.insert(bin.m_bbox);

            if (!bin.m_left_bbox.is_valid() || !running.is_valid())
                continue;

            left_count -= bin.m_entry_count;
            right_count += bin.m_exit_count;

            const ValueType candidate_cost =
                static_cast<ValueType>(left_count) * bin.m_left_bbox.half_surface_area() +
                static_cast<ValueType>(right_count) * running.half_surface_area();

            if (candidate_cost < cost)
            {
                cost = candidate_cost;
                split = Split<ValueType>(d, running.min[d]);
                left_bbox = bin.m_left_bbox;
                right_bbox = running;
            }
        }
    }

    if (cost < initial_cost)
        cost = cost / bbox.half_surface_area() * m_item_intersection_cost + m_interior_node_traversal_cost;
}

template <typename ItemHandler, typename AABBVector>
void SBVHPartitioner<ItemHandler, AABBVector>::object_sort(
    const LeafType&         leaf,
    const std::size_t       dimension,
    const std::size_t       split_index,
    LeafType&               left_leaf,
    LeafType&               right_leaf)
{
    const IndexVector& split_indices = leaf.m_indices[dimension];
    const std::size_t n = split_indices.size();

    for (std::size_t i = 0; i < split_index; ++i)
        m_tags[split_indices[i]] = 0;
    for (std::size_t i = split_index; i < n; ++i)
        m_tags[split_indices[i]] = 1;

    for (std::size_t d = 0; d < Dimension; ++d)
    {
        const IndexVector& indices = leaf.m_indices[d];
        IndexVector& left_indices = left_leaf.m_indices[d];
        IndexVector& right_indices = right_leaf.m_indices[d];

        left_indices.reserve(split_index);
        right_indices.reserve(n - split_index);

        // A stable distribution keeps both sides sorted.
        for (const std::size_t item : indices)
        {
            if (m_tags[item])
                right_indices.push_back(item);
            else left_indices.push_back(item);
        }
    }
}

template <typename ItemHandler, typename AABBVector>
void SBVHPartitioner<ItemHandler, AABBVector>::spatial_sort(
    const LeafType&         leaf,
    const Split<ValueType>& split,
    const AABBType&         left_bbox,
    const AABBType&         right_bbox,
    LeafType&               left_leaf,
    LeafType&               right_leaf)
{
    const std::size_t d = split.m_dimension;
    const ValueType x = split.m_abscissa;

    // Grown so that rounding never loses an item that touches a child.
    const ValueType eps = static_cast<ValueType>(m_item_handler.get_bbox_grow_eps());
    AABBType grown_left_bbox = left_bbox;
    AABBType grown_right_bbox = right_bbox;
    grown_left_bbox.robust_grow(eps);
    grown_right_bbox.robust_grow(eps);

    IndexVector& left_indices = left_leaf.m_indices[d];
    IndexVector& right_indices = right_leaf.m_indices[d];

    for (const std::size_t item : leaf.m_indices[d])
    {
        const AABBType& item_bbox = m_bboxes[item];

        if (x >= item_bbox.max[d])
            left_indices.push_back(item);
        else if (item_bbox.min[d] >= x)
            right_indices.push_back(item);
        else if (m_item_handler.intersect(item, grown_left_bbox))
        {
            left_indices.push_back(item);
            if (m_item_handler.intersect(item, grown_right_bbox))
                right_indices.push_back(item);
        }
        else right_indices.push_back(item);
    }

    sort_other_lists(m_bboxes, d, left_leaf);
    sort_other_lists(m_bboxes, d, right_leaf);
}

template <typename ItemHandler, typename AABBVector>
void SBVHPartitioner<ItemHandler, AABBVector>::sort_other_lists(
    const AABBVector&       bboxes,
    const std::size_t       dimension,
    LeafType&               leaf)
{
    for (std::size_t d = 0; d < Dimension; ++d)
    {
        if (d == dimension)
            continue;

        IndexVector& indices = leaf.m_indices[d];
        indices = leaf.m_indices[dimension];
        std::sort(indices.begin(), indices.end(), StableBboxSortPredicate<AABBVector>(bboxes, d));
    }
}

}   // namespace bvh
}   // namespace foundation
