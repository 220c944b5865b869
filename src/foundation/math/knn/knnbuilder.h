#pragma once

#include "foundation/math/knn/knntree.h"
#include "foundation/math/vector.h"
#include "foundation/utility/stopwatch.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace foundation {
namespace knn {

//
// Builds a k-d tree by splitting each range of points at the middle of its bounding
// box, along the axis of largest extent, down to one point per leaf. Only the indices
// are permuted while splitting; the points are reordered into tree order once at the end.
//
// The tree must be freshly constructed. Builds over more than Tree::MaxPointCount points
// throw std::length_error; nothing else throws but running out of memory. The split
// steps run off an explicit work list, so the depth of a tree never strains the call
// stack.
//

template <typename T, std::size_t N>
class Builder
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    using TreeType = Tree<T, N>;
    using NodeType = typename TreeType::NodeType;

    explicit Builder(TreeType& tree);

    // Copies the points; the caller's array is not touched.
    template <typename Timer>
    void build(const VectorType* points, const std::size_t count);

    // Takes the points over: the caller is left with the tree's former (empty) array.
    template <typename Timer>
    void build_move_points(std::vector<VectorType>& points);

    // Seconds the last build took; 0 before any build.
    double get_build_time() const;

  private:
    struct Range
    {
        std::size_t m_node_index;
        std::size_t m_first;
        std::size_t m_end;
    };

    TreeType&   m_tree;
    double      m_build_time;

    // Turns the node into a leaf, or into an interior node whose two children cover
    // [first, middle) and [middle, end); returns false for a leaf.
    bool partition(const std::size_t node_index, const std::size_t first, const std::size_t end, std::size_t& middle);

    const VectorType& point(const std::size_t i) const;
};


//
// Builder class implementation.
//

template <typename T, std::size_t N>
inline Builder<T, N>::Builder(TreeType& tree)
  : m_tree(tree)
  , m_build_time(0.0)
{
}

template <typename T, std::size_t N>
template <typename Timer>
void Builder<T, N>::build(const VectorType* points, const std::size_t count)
{
    std::vector<VectorType> copy(points, points + count);
    build_move_points<Timer>(copy);
}

template <typename T, std::size_t N>
template <typename Timer>
void Builder<T, N>::build_move_points(std::vector<VectorType>& points)
{
    if (points.size() > TreeType::MaxPointCount)
        throw std::length_error("too many points for a k-d tree");

    Stopwatch<Timer> stopwatch;
    stopwatch.start();

    const std::size_t n = points.size();

    if (n > 0)
    {
        m_tree.m_points.swap(points);
        m_tree.m_indices.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_tree.m_indices[i] = i;
    }

    m_tree.m_nodes.reserve(2 * n + 1);
    m_tree.m_nodes.emplace_back();

    // Depth first, first child first: the first child's whole subtree is laid out
    // before the children of the second child are appended.
    std::vector<Range> pending;
    pending.push_back(Range{ 0, 0, n });

    while (!pending.empty())
    {
        const Range range = pending.back();
        pending.pop_back();

        std::size_t middle;
        if (partition(range.m_node_index, range.m_first, range.m_end, middle))
        {
            const std::size_t child_index = m_tree.m_nodes[range.m_node_index].get_child_node_index();
            pending.push_back(Range{ child_index + 1, middle, range.m_end });
            pending.push_back(Range{ child_index, range.m_first, middle });
        }
    }

    if (n > 0)
    {
        std::vector<VectorType> sorted(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = m_tree.m_points[m_tree.m_indices[i]];
        m_tree.m_points = sorted;
    }

    stopwatch.measure();
    m_build_time = stopwatch.get_seconds();
}

template <typename T, std::size_t N>
inline double Builder<T, N>::get_build_time() const
{
    return m_build_time;
}

template <typename T, std::size_t N>
inline const typename Builder<T, N>::VectorType& Builder<T, N>::point(const std::size_t i) const
{
    return m_tree.m_points[m_tree.m_indices[i]];
}

template <typename T, std::size_t N>
bool Builder<T, N>::partition(
    const std::size_t   node_index,
    const std::size_t   first,
    const std::size_t   end,
    std::size_t&        middle)
{
    if (end - first <= 1)
    {
        m_tree.m_nodes[node_index].make_leaf(
            static_cast<std::uint32_t>(first),
            static_cast<std::uint32_t>(end - first));
        return false;
    }

    VectorType bbox_min(std::numeric_limits<T>::max());
    VectorType bbox_max(-std::numeric_limits<T>::max());

    for (std::size_t i = first; i < end; ++i)
    {
        const VectorType& p = point(i);
        for (std::size_t d = 0; d < N; ++d)
        {
            if (p[d] < bbox_min[d]) bbox_min[d] = p[d];
            if (p[d] > bbox_max[d]) bbox_max[d] = p[d];
        }
    }

    // The highest axis whose extent is strictly greater than that of every lower axis:
    // ties go to the lower axis.
    const VectorType extent = bbox_max - bbox_min;
    std::size_t split_dim = 0;
    for (std::size_t d = N - 1; d > 0; --d)
    {
        bool largest = true;
        for (std::size_t e = 0; e < d; ++e)
        {
            if (!(extent[d] > extent[e]))
                largest = false;
        }

        if (largest)
        {
            split_dim = d;
            break;
        }
    }

    const T split_abs = (bbox_min[split_dim] + bbox_max[split_dim]) * T(0.5);

    // Points strictly below the plane first; points on the plane go second.
    std::uint64_t* indices = m_tree.m_indices.data();
    std::size_t front = first;
    std::size_t back = end;
    while (true)
    {
        while (front < back && point(front)[split_dim] < split_abs)
            ++front;

        while (front < back && !(point(back - 1)[split_dim] < split_abs))
            --back;

        if (front >= back)
            break;

        std::swap(indices[front], indices[back - 1]);
        ++front;
        --back;
    }

    // Everything fell on one side (coincident points, or an extent too small to split):
    // halve the range by position.
    middle = front == first || front == end ? (first + end) / 2 : front;

    const std::size_t child_index = m_tree.m_nodes.size();
    assert(child_index + 1 <= NodeType::MaxChildNodeIndex);

    m_tree.m_nodes.emplace_back();
    m_tree.m_nodes.emplace_back();

    m_tree.m_nodes[node_index].make_interior(
        static_cast<std::uint32_t>(split_dim),
        split_abs,
        static_cast<std::uint32_t>(child_index),
        static_cast<std::uint32_t>(first),
        static_cast<std::uint32_t>(end - first));

    return true;
}

}   // namespace knn
}   // namespace foundation
