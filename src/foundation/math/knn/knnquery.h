#pragma once

#include "foundation/math/knn/knnanswer.h"
#include "foundation/math/knn/knntree.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

namespace foundation {
namespace knn {

//
// k-nearest-neighbour search in a k-d tree: fills an answer of capacity k with the
// points nearest to the query point, optionally limited to a maximum squared distance.
// A query refers to a tree and an answer that it does not own; run() allocates nothing
// and changes only the answer, so one query per thread over a shared tree is safe.
//
// The search first scans the smallest subtree around the query point that holds at
// least k points, then visits the remaining cells nearest first from a fixed stack,
// scanning whole subtrees of few points linearly (their points are contiguous). Should
// the stack fill up, a cell is scanned linearly instead of being deferred, which keeps
// the result exact on degenerate trees.
//

template <typename T, std::size_t N>
class Query
{
  public:
    using ValueType = T;
    using VectorType = Vector<T, N>;
    using TreeType = Tree<T, N>;
    using NodeType = typename TreeType::NodeType;
    using AnswerType = Answer<T>;

    Query(const TreeType& tree, AnswerType& answer);

    // The tree must be built. Entries refer to positions in the tree's points.
    void run(
        const VectorType&   query_point,
        const T             max_square_dist = std::numeric_limits<T>::max()) const;

  private:
    static constexpr std::size_t StackSize = 128;

    // Below this many points, a subtree reached from the stack is scanned linearly.
    static constexpr std::uint32_t ScanThreshold = 20;

    struct StackEntry
    {
        T               m_square_dist;      // from the query point to the node's cell
        std::uint32_t   m_node_index;
        VectorType      m_offset;           // per axis, from the query point to the cell's slab
    };

    const TreeType&     m_tree;
    AnswerType&         m_answer;

    static T square_distance(const VectorType& lhs, const VectorType& rhs);

    // Takes the points of the node's range that are strictly closer than the radius.
    void scan(const VectorType& query_point, const NodeType& node, T& radius) const;

    // Defers a cell: onto the stack, nearest of the four topmost entries on top; or,
    // with the stack full, scanned right away.
    void push(
        StackEntry*         stack,
        std::size_t&        stack_size,
        const T             square_dist,
        const std::uint32_t node_index,
        const VectorType&   offset,
        const VectorType&   query_point,
        T&                  radius) const;
};


//
// Query class implementation.
//

template <typename T, std::size_t N>
inline Query<T, N>::Query(const TreeType& tree, AnswerType& answer)
  : m_tree(tree)
  , m_answer(answer)
{
}

template <typename T, std::size_t N>
inline T Query<T, N>::square_distance(const VectorType& lhs, const VectorType& rhs)
{
    const T d0 = lhs[0] - rhs[0];
    T result = d0 * d0;

    for (std::size_t i = 1; i < N; ++i)
    {
        const T d = lhs[i] - rhs[i];
        result += d * d;
    }

    return result;
}

template <typename T, std::size_t N>
inline void Query<T, N>::scan(const VectorType& query_point, const NodeType& node, T& radius) const
{
    AnswerType& answer = m_answer;
    const VectorType* points = m_tree.m_points.data();
    const std::size_t first = node.get_point_index();
    const std::size_t end = first + node.get_point_count();

    for (std::size_t i = first; i < end; ++i)
    {
        const T s = square_distance(query_point, points[i]);

        if (s < radius)
        {
            if (answer.full())
            {
                answer.replace_top(i, s);
                radius = answer.top_square_dist();
            }
            else
            {
                answer.append(i, s);

                if (answer.full())
                {
                    answer.make_heap();
                    radius = answer.top_square_dist();
                }
            }
        }
    }
}

template <typename T, std::size_t N>
inline void Query<T, N>::push(
    StackEntry*             stack,
    std::size_t&            stack_size,
    const T                 square_dist,
    const std::uint32_t     node_index,
    const VectorType&       offset,
    const VectorType&       query_point,
    T&                      radius) const
{
    if (stack_size == StackSize)
    {
        scan(query_point, m_tree.m_nodes[node_index], radius);
        return;
    }

    StackEntry& entry = stack[stack_size++];
    entry.m_square_dist = square_dist;
    entry.m_node_index = node_index;
    entry.m_offset = offset;

    if (stack_size >= 4)
    {
        // Five compare-exchanges sort the four topmost entries from farthest (deepest)
        // to nearest (top).
        StackEntry* e = stack + stack_size - 4;
        const auto order = [](StackEntry& a, StackEntry& b)
        {
            if (b.m_square_dist > a.m_square_dist)
                std::swap(a, b);
        };

        order(e[0], e[1]);
        order(e[2], e[3]);
        order(e[0], e[2]);
        order(e[1], e[3]);
        order(e[1], e[2]);
    }
}

template <typename T, std::size_t N>
void Query<T, N>::run(const VectorType& query_point, const T max_square_dist) const
{
    AnswerType& answer = m_answer;
    answer.clear();

    const std::size_t k = answer.capacity();
    if (k == 0)
        return;

    const NodeType* nodes = m_tree.m_nodes.data();
    const VectorType* points = m_tree.m_points.data();

    // Find the smallest subtree around the query point that holds at least k points,
    // or its near child when the far side lies beyond the maximum distance.
    const NodeType* node = nodes;
    while (node->is_interior())
    {
        const T d = query_point[node->get_split_dim()] - node->get_split_abs();
        const NodeType* near_child = nodes + node->get_child_node_index() + (d < T(0) ? 0 : 1);

        if (near_child->get_point_count() < k)
        {
            if (d * d > max_square_dist)
                node = near_child;
            break;
        }

        node = near_child;
    }

    // Scan it; its points are accepted up to the maximum distance inclusive.
    T radius = max_square_dist;
    {
        const std::size_t first = node->get_point_index();
        const std::size_t end = first + node->get_point_count();

        for (std::size_t i = first; i < end; ++i)
        {
            const T s = square_distance(query_point, points[i]);

            if (answer.full())
            {
                if (s < radius)
                {
                    answer.replace_top(i, s);
                    radius = answer.top_square_dist();
                }
            }
            else if (s <= max_square_dist)
            {
                answer.append(i, s);

                if (answer.full())
                {
                    answer.make_heap();
                    radius = answer.top_square_dist();
                }
            }
        }
    }

    StackEntry stack[StackSize];
    std::size_t stack_size = 0;

    // Defer the far children along the path to that subtree.
    node = nodes;
    while (node->is_interior())
    {
        const std::uint32_t split_dim = node->get_split_dim();
        const T d = query_point[split_dim] - node->get_split_abs();
        const std::uint32_t child_index = node->get_child_node_index();
        const std::uint32_t near_index = child_index + (d < T(0) ? 0 : 1);
        const std::uint32_t far_index = child_index + (d < T(0) ? 1 : 0);

        if (nodes[near_index].get_point_count() < k)
            break;

        if (d * d < radius)
        {
            VectorType offset(T(0));
            offset[split_dim] = d;
            push(stack, stack_size, d * d, far_index, offset, query_point, radius);
        }

        node = nodes + near_index;
    }

    // Visit the deferred cells, nearest of the topmost first.
    while (stack_size > 0)
    {
        const StackEntry top = stack[--stack_size];

        if (top.m_square_dist >= radius)
            continue;

        node = nodes + top.m_node_index;

        while (node->is_interior())
        {
            const std::uint32_t split_dim = node->get_split_dim();
            const T d = query_point[split_dim] - node->get_split_abs();
            const std::uint32_t child_index = node->get_child_node_index();
            const std::uint32_t near_index = child_index + (d < T(0) ? 0 : 1);
            const std::uint32_t far_index = child_index + (d < T(0) ? 1 : 0);

            if (nodes[near_index].get_point_count() < ScanThreshold)
                break;

            if (d * d < radius)
            {
                VectorType far_offset = top.m_offset;
                far_offset[split_dim] = d;

                T far_square_dist = far_offset[0] * far_offset[0];
                for (std::size_t i = 1; i < N; ++i)
                    far_square_dist += far_offset[i] * far_offset[i];

                push(stack, stack_size, far_square_dist, far_index, far_offset, query_point, radius);
            }

            node = nodes + near_index;
        }

        scan(query_point, *node, radius);
    }
}

}   // namespace knn
}   // namespace foundation
