/*
 * Builds nearest-neighbour trees from small or random point sets and checks both the tree's layout
 * and the results of searching it. Points pass through a Builder, which fills the m_points,
 * m_indices and m_nodes of the Tree it was bound to. A Query is then bound to that tree and to an
 * Answer, and its run method fills the Answer with entries that hold a position in the tree and a
 * squared distance. Positions lead back to the input through m_indices, which is how results are
 * compared with an exhaustive search. Random generators have fixed seeds, so a failure can be
 * repeated.
 */
#include "foundation/math/knn.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Knn_Tree)
{
    TEST_CASE(Empty_GivenDefaultConstructedTree_ReturnsTrue)
    {
        knn::Tree3d tree;

        EXPECT_TRUE(tree.empty());
    }
}

TEST_SUITE(Foundation_Math_Knn_Builder)
{
    TEST_CASE(Build_GivenZeroPoint_BuildsEmptyTree)
    {
        knn::Tree3d tree;

        knn::Builder<double, 3> builder(tree);
        // With a count of zero there is nothing to read, so a null pointer is accepted as the
        // point array.
        builder.build<DefaultWallclockTimer>(nullptr, 0);

        EXPECT_TRUE(tree.empty());
        EXPECT_EQ(0, tree.m_points.size());
        EXPECT_EQ(0, tree.m_indices.size());
        // Even a tree without points has a root, a leaf covering zero points. The count is
        // asserted first because the next lines read m_nodes[0].
        ASSERT_EQ(1, tree.m_nodes.size());
        EXPECT_TRUE(tree.m_nodes[0].is_leaf());
        EXPECT_EQ(0, tree.m_nodes[0].get_point_count());
        EXPECT_EQ(0, tree.m_nodes[0].get_point_index());
    }

    TEST_CASE(Build_GivenTwoPoints_BuildsCorrectTree)
    {
        const Vector3d points[] =
        {
            Vector3d(0.0, 0.0, 0.0),
            Vector3d(1.0, 0.0, 0.0)
        };

        knn::Tree3d tree;

        knn::Builder<double, 3> builder(tree);
        builder.build<DefaultWallclockTimer>(points, 2);

        ASSERT_EQ(2, tree.m_points.size());
        EXPECT_EQ(points[0], tree.m_points[0]);
        EXPECT_EQ(points[1], tree.m_points[1]);

        // m_indices gives, for each position in the tree, the index of that point in the input.
        // The points are already ordered along x here, so the mapping is the identity.
        ASSERT_EQ(2, tree.m_indices.size());
        EXPECT_EQ(0, tree.m_indices[0]);
        EXPECT_EQ(1, tree.m_indices[1]);

        // Two leaves of one point each, plus the interior node that joins them.
        ASSERT_EQ(3, tree.m_nodes.size());

        ASSERT_TRUE(tree.m_nodes[0].is_interior());
        // An interior node records the whole range of points below it, here two points starting at
        // position 0. Its children split that range into [0, 1) and [1, 2).
        EXPECT_EQ(2, tree.m_nodes[0].get_point_count());
        EXPECT_EQ(0, tree.m_nodes[0].get_point_index());

        ASSERT_TRUE(tree.m_nodes[1].is_leaf());
        EXPECT_EQ(1, tree.m_nodes[1].get_point_count());
        EXPECT_EQ(0, tree.m_nodes[1].get_point_index());

        ASSERT_TRUE(tree.m_nodes[2].is_leaf());
        EXPECT_EQ(1, tree.m_nodes[2].get_point_count());
        EXPECT_EQ(1, tree.m_nodes[2].get_point_index());
    }

    TEST_CASE(Build_GivenEightPoints_GeneratesFifteenNodes)
    {
        // The points come in decreasing x, so the builder has to reorder them while splitting.
        const Vector3d points[] =
        {
            Vector3d(7.0, 0.0, 0.0),
            Vector3d(6.0, 0.0, 0.0),
            Vector3d(5.0, 0.0, 0.0),
            Vector3d(4.0, 0.0, 0.0),
            Vector3d(3.0, 0.0, 0.0),
            Vector3d(2.0, 0.0, 0.0),
            Vector3d(1.0, 0.0, 0.0),
            Vector3d(0.0, 0.0, 0.0)
        };

        knn::Tree3d tree;

        knn::Builder<double, 3> builder(tree);
        builder.build<DefaultWallclockTimer>(points, 8);

        // Splitting goes on until each leaf holds one point: 8 leaves need 7 interior nodes above
        // them, 15 in all.
        EXPECT_EQ(15, tree.m_nodes.size());
    }

    // No plane can separate two equal points, so a builder relying on planes alone would split
    // forever. Returning from build is the whole test, hence no expectation follows.
    TEST_CASE(Build_GivenTwoCoincidentPoints_Terminates)
    {
        const Vector3d points[] =
        {
            Vector3d(0.0, 0.0, 0.0),
            Vector3d(0.0, 0.0, 0.0)
        };

        knn::Tree3d tree;

        knn::Builder<double, 3> builder(tree);
        builder.build<DefaultWallclockTimer>(points, 2);
    }
}

TEST_SUITE(Foundation_Math_Knn_Answer)
{
    typedef knn::Answer<double> AnswerType;

    TEST_CASE(Size_AfterZeroInsertion_ReturnsZero)
    {
        AnswerType answer(10);

        EXPECT_EQ(0, answer.size());
    }

    TEST_CASE(Size_AfterOneInsertion_ReturnsOne)
    {
        AnswerType answer(10);
        // The arguments are the index of the point and its squared distance, not its distance.
        answer.insert(1, 1.0);

        EXPECT_EQ(1, answer.size());
    }

    TEST_CASE(Empty_AfterZeroInsertion_ReturnsTrue)
    {
        AnswerType answer(10);

        EXPECT_TRUE(answer.empty());
    }

    TEST_CASE(Empty_AfterOneInsertion_ReturnsFalse)
    {
        AnswerType answer(10);
        answer.insert(1, 1.0);

        EXPECT_FALSE(answer.empty());
    }

    TEST_CASE(Clear_GivenOneItem_EmptiesAnswer)
    {
        AnswerType answer(10);
        answer.insert(1, 1.0);
        answer.clear();

        EXPECT_TRUE(answer.empty());
    }

    TEST_CASE(Sort_GivenFourItemsInSizeFiveAnswer_SortsItems)
    {
        // The capacity of 5 exceeds the 4 items inserted, so sort must order just the entries held
        // and leave the unused slot out.
        AnswerType answer(5);
        answer.insert(4, 4.0);
        answer.insert(3, 3.0);
        answer.insert(1, 1.0);
        answer.insert(2, 2.0);
        answer.sort();

        // Each item was given an index equal to its squared distance, so checking indices is
        // enough to prove increasing distance.
        EXPECT_EQ(1, answer.get(0).m_index);
        EXPECT_EQ(2, answer.get(1).m_index);
        EXPECT_EQ(3, answer.get(2).m_index);
        EXPECT_EQ(4, answer.get(3).m_index);
    }

    TEST_CASE(MakeHeap_GivenVector_TransformsVectorToHeap)
    {
        AnswerType answer(5);
        answer.insert(5, 5.0);
        answer.insert(1, 1.0);
        answer.insert(4, 4.0);
        answer.insert(3, 3.0);
        answer.insert(2, 2.0);
        answer.make_heap();

        // With five entries only positions 0 and 1 have children: 1 and 2 for the first, 3 and 4
        // for the second. Going further would read past the last entry.
        for (std::size_t i = 0; i < 2; ++i)
        {
            const std::size_t left = 2 * i + 1;
            const std::size_t right = 2 * i + 2;

            // EXPECT_LT takes the bound first, so this checks that the child is nearer than its
            // parent. The farthest entry therefore sits at the root, where a closer candidate can
            // replace it directly.
            EXPECT_LT(answer.get(i).m_square_dist, answer.get(left).m_square_dist);
            EXPECT_LT(answer.get(i).m_square_dist, answer.get(right).m_square_dist);
        }
    }

    TEST_CASE(Insert_GivenCloserItem_KeepsItem)
    {
        AnswerType answer(3);
        answer.insert(1, 1.0);
        answer.insert(3, 3.0);
        answer.insert(4, 4.0);
        // The answer is full at this point, so the next insertion has to drop something. The heap
        // puts 4.0 at the root, and 2.0 takes its place, leaving 1, 2 and 3.
        answer.make_heap();
        answer.insert(2, 2.0);
        answer.sort();

        EXPECT_EQ(1, answer.get(0).m_index);
        EXPECT_EQ(2, answer.get(1).m_index);
        EXPECT_EQ(3, answer.get(2).m_index);
    }
}

TEST_SUITE(Foundation_Math_Knn_Query)
{
    typedef knn::Answer<double> AnswerType;
    typedef knn::Query<double, 3> QueryType;

    // Used as the maximum squared distance of a search when no point is to be left out because of
    // its distance.
    const double Unlimited = std::numeric_limits<double>::max();

    // Orders point indices by distance to a query point. It holds references only, so the points
    // and the query point must outlive the sort that uses it.
    struct SortPointByDistancePredicate
    {
        const std::vector<Vector3d>&    m_points;
        const Vector3d&                 m_query_point;

        SortPointByDistancePredicate(const std::vector<Vector3d>& points, const Vector3d& query_point)
          : m_points(points)
          , m_query_point(query_point)
        {
        }

        // The parentheses fix the order of the additions. Floating-point sums depend on that
        // order, and a different rounding could swap two points at nearly the same distance and
        // change the expected ranking.
        static double square_distance(const Vector3d& p, const Vector3d& q)
        {
            const Vector3d d = p - q;
            return ((0.0 + d.x * d.x) + d.y * d.y) + d.z * d.z;
        }

        // The comparison is strict, as std::sort requires. Two points at equal distances compare
        // as equivalent, and their relative order is then unspecified.
        bool operator()(const std::size_t lhs, const std::size_t rhs) const
        {
            return
                square_distance(m_points[lhs], m_query_point) <
                square_distance(m_points[rhs], m_query_point);
        }
    };

    // Appends to the points already there instead of replacing them, which is why the reservation
    // adds the current size.
    void generate_random_points(SimdMersenneTwister& rng, std::vector<Vector3d>& points, const std::size_t count)
    {
        points.reserve(points.size() + count);

        for (std::size_t i = 0; i < count; ++i)
        {
            // Three draws in this order.
            const double x = rand_double1(rng);
            const double y = rand_double1(rng);
            const double z = rand_double1(rng);
            points.emplace_back(x, y, z);
        }
    }

    // The coordinates go through named variables because the evaluation order of constructor
    // arguments is unspecified. Drawing them inside the call could give different points for the
    // same seed with another compiler.
    Vector3d random_point(SimdMersenneTwister& rng)
    {
        const double x = rand_double1(rng);
        const double y = rand_double1(rng);
        const double z = rand_double1(rng);
        return Vector3d(x, y, z);
    }

    // Ranks all points by sorting their indices. The vector must hold each index once on entry; it
    // still does afterwards, so it can be passed again for the next query without being refilled.
    void naive_query(const std::vector<Vector3d>& points, const Vector3d& query_point, std::vector<std::uint64_t>& indices)
    {
        std::sort(indices.begin(), indices.end(), SortPointByDistancePredicate(points, query_point));
    }

    knn::Tree3d make_tree(const std::vector<Vector3d>& points)
    {
        knn::Tree3d tree;
        knn::Builder<double, 3> builder(tree);
        builder.build<DefaultWallclockTimer>(points.data(), points.size());
        return tree;
    }

    // Runs random queries through the tree and through a full sort, and compares the two rank by
    // rank. There must be at least answer_size points, or the size check fails. The generator is
    // taken by non-const reference, so callers pass a named lambda, not a temporary.
    template <typename MakeQueryPoint>
    bool do_results_match_naive_algorithm(
        const std::vector<Vector3d>&    points,
        const std::size_t               answer_size,
        const std::size_t               query_count,
        MakeQueryPoint&                 make_query_point)
    {
        const knn::Tree3d tree = make_tree(points);
        AnswerType answer(answer_size);
        // One query and one answer serve the whole loop, so this also checks that a run leaves out
        // the results of the run before it.
        QueryType query(tree, answer);

        std::vector<std::uint64_t> indices(points.size());
        std::iota(indices.begin(), indices.end(), 0);

        for (std::size_t i = 0; i < query_count; ++i)
        {
            const Vector3d query_point = make_query_point();

            naive_query(points, query_point, indices);

            query.run(query_point, Unlimited);
            // The comparison below goes by rank, so the entries must be in increasing distance
            // first.
            answer.sort();

            if (answer.size() != answer_size)
                return false;

            for (std::size_t j = 0; j < answer_size; ++j)
            {
                // An entry's index is a position in the tree's reordered points and must go
                // through m_indices before it can be compared with an input index. Points at equal
                // distances could be ranked differently by the two methods, so this check suits
                // data where ties are not expected.
                if (tree.m_indices[answer.get(j).m_index] != indices[j])
                    return false;
            }
        }

        return true;
    }

    const Vector3d EightPoints[] =
    {
        Vector3d(8.0, 0.0, 0.0),
        Vector3d(7.0, 0.0, 0.0),
        Vector3d(6.0, 0.0, 0.0),
        Vector3d(5.0, 0.0, 0.0),
        Vector3d(4.0, 0.0, 0.0),
        Vector3d(3.0, 0.0, 0.0),
        Vector3d(2.0, 0.0, 0.0),
        Vector3d(1.0, 0.0, 0.0)
    };

    TEST_CASE(Run_GivenEightPointsAndQuerySizeFour_ReturnsFourNearestNeighbors)
    {
        knn::Tree3d tree;
        knn::Builder<double, 3> builder(tree);
        builder.build<DefaultWallclockTimer>(EightPoints, 8);

        AnswerType answer(4);
        QueryType query(tree, answer);
        query.run(Vector3d(4.5, 0.0, 0.0), Unlimited);

        EXPECT_EQ(4, answer.size());
    }

    TEST_CASE(Run_GivenEightPointsAndMaxSearchDistance_ReturnsFourNearestNeighbors)
    {
        knn::Tree3d tree;
        knn::Builder<double, 3> builder(tree);
        builder.build<DefaultWallclockTimer>(EightPoints, 8);

        AnswerType answer(8);
        QueryType query(tree, answer);
        // The limit is a squared distance, so 0.25 means a radius of 0.5. From x = 4.75, the point
        // at 5 has squared distance 0.0625 and is kept, while the one at 4 has 0.5625 and is not.
        // One of the eight slots is filled.
        query.run(Vector3d(4.75, 0.0, 0.0), 0.25);

        EXPECT_EQ(1, answer.size());
    }

    // A limited search must return exactly the leading part of the unlimited one. Both run on the
    // same tree with separate answers, so the two results can be compared side by side.
    TEST_CASE(Run_GivenMaxSearchDistance_ReturnsCorrectResults)
    {
        SimdMersenneTwister rng(5489);

        std::vector<Vector3d> points;
        generate_random_points(rng, points, 1000);

        const knn::Tree3d tree = make_tree(points);

        AnswerType answer(100);
        QueryType query(tree, answer);

        AnswerType limited_answer(100);
        QueryType limited_query(tree, limited_answer);

        // A radius of 0.1. Away from the faces of the cube such a ball holds about four of the
        // 1000 points, so the limit, not the capacity of 100, usually ends the list.
        const double MaxSquareDistance = 0.1 * 0.1;

        for (std::size_t i = 0; i < 1000; ++i)
        {
            const Vector3d query_point = random_point(rng);

            query.run(query_point, Unlimited);
            answer.sort();

            limited_query.run(query_point, MaxSquareDistance);
            limited_answer.sort();

            for (std::size_t j = 0; j < 100; ++j)
            {
                // The answer is sorted, so if the entry at rank j is the first beyond the limit,
                // exactly j points lie within it and the limited answer must hold j entries. With
                // j = 0 it must be empty.
                if (answer.get(j).m_square_dist > MaxSquareDistance)
                {
                    EXPECT_EQ(j, limited_answer.size());
                    break;
                }

                // Exact equality is intended even for the distances, since both searches compute
                // them from the same stored points.
                EXPECT_EQ(answer.get(j).m_index, limited_answer.get(j).m_index);
                EXPECT_EQ(answer.get(j).m_square_dist, limited_answer.get(j).m_square_dist);
            }
        }
    }

    const std::size_t AnswerSize = 20;
    const std::size_t QueryCount = 200;

    TEST_CASE(Run_UniformPointDistribution_ReturnsIdenticalResultsAsNaiveAlgorithm)
    {
        SimdMersenneTwister rng(5489);

        std::vector<Vector3d> points;
        generate_random_points(rng, points, 1000);

        // The generator is captured by reference, so query points continue the sequence that
        // produced the data. A copy would restart from the same state on each call and return one
        // point over and over.
        auto make_query_point = [&rng]() { return random_point(rng); };

        EXPECT_TRUE(do_results_match_naive_algorithm(points, AnswerSize, QueryCount, make_query_point));
    }

    TEST_CASE(Run_SkewedPointDistribution_ReturnsIdenticalResultsAsNaiveAlgorithm)
    {
        SimdMersenneTwister rng(5489);

        std::vector<Vector3d> points;
        generate_random_points(rng, points, 1000);

        // One point stays at the origin while the scaling maps [0, 1] to [0.55, 1] on each axis
        // for the others. A split through the middle of the box then separates a single point from
        // 999, giving a very unbalanced tree.
        points[0] = Vector3d(0.0);
        for (std::size_t i = 1; i < points.size(); ++i)
        {
            for (std::size_t d = 0; d < 3; ++d)
                points[i][d] = points[i][d] * 0.45 + 0.55;
        }

        auto make_query_point = [&rng]() { return random_point(rng); };

        EXPECT_TRUE(do_results_match_naive_algorithm(points, AnswerSize, QueryCount, make_query_point));
    }

    TEST_CASE(Run_QueryPointsArePointsFromTheDataSet_ReturnsIdenticalResultsAsNaiveAlgorithm)
    {
        SimdMersenneTwister rng(5489);

        std::vector<Vector3d> points;
        generate_random_points(rng, points, 1000);

        // Each query point coincides with a data point, so the nearest neighbour is at distance
        // zero. The upper bound n - 1 keeps the index inside the vector.
        auto make_query_point = [&rng, &points]()
        {
            const int n = static_cast<int>(points.size());
            return points[rand_int1(rng, 0, n - 1)];
        };

        EXPECT_TRUE(do_results_match_naive_algorithm(points, AnswerSize, QueryCount, make_query_point));
    }
}

TEST_SUITE(Foundation_Math_Knn_TreeLayoutAndQueries)
{
    template <typename T>
    knn::Tree<T, 3> make_tree(const std::vector<Vector<T, 3>>& points)
    {
        knn::Tree<T, 3> tree;
        knn::Builder<T, 3> builder(tree);
        // The template keyword is needed because the builder's type depends on T; without it the <
        // would be parsed as a comparison.
        builder.template build<DefaultWallclockTimer>(points.data(), points.size());
        return tree;
    }

    // The result is compared with the tree's distances by ==, so the grouping of the sum matters:
    // another order of additions may differ in the last bit. The sign of d does not, as it is
    // squared away.
    template <typename T>
    T square_distance(const Vector<T, 3>& p, const Vector<T, 3>& q)
    {
        const Vector<T, 3> d = q - p;
        return (d.x * d.x + d.y * d.y) + d.z * d.z;
    }

    // Squared distances of the k nearest points within the maximum distance, increasing.
    // Distances rather than points, since points at equal distances may be exchanged.
    template <typename T>
    std::vector<T> brute_force(
        const std::vector<Vector<T, 3>>&    points,
        const Vector<T, 3>&                 query_point,
        const std::size_t                   k,
        const T                             max_square_dist)
    {
        std::vector<T> result;
        for (const Vector<T, 3>& p : points)
        {
            const T d = square_distance(p, query_point);
            // The limit is inclusive: a point exactly at the maximum distance counts.
            if (d <= max_square_dist)
                result.push_back(d);
        }

        std::sort(result.begin(), result.end());
        // Taking the smaller of the two sizes means this only cuts the list and never pads it with
        // zeros when fewer than k points are in range.
        result.resize(std::min(k, result.size()));
        return result;
    }

    // The same with the tree; each distance is checked against the point it names.
    template <typename T>
    std::vector<T> tree_query(
        const knn::Tree<T, 3>&              tree,
        const std::vector<Vector<T, 3>>&    points,
        const Vector<T, 3>&                 query_point,
        const std::size_t                   k,
        const T                             max_square_dist)
    {
        knn::Answer<T> answer(k);
        knn::Query<T, 3> query(tree, answer);
        query.run(query_point, max_square_dist);

        std::vector<T> result;
        for (std::size_t i = 0; i < answer.size(); ++i)
        {
            const typename knn::Answer<T>::Entry& entry = answer.get(i);
            const Vector<T, 3>& p = points[tree.m_indices[entry.m_index]];
            // An entry whose distance does not belong to the point it names becomes -1. No squared
            // distance is negative, so the comparison with the brute-force list is then bound to
            // fail.
            result.push_back(
                square_distance(p, query_point) == entry.m_square_dist
                    ? entry.m_square_dist
                    : -T(1.0));
        }

        // Sorting the distances makes the comparison independent of the order in which the search
        // left its entries.
        std::sort(result.begin(), result.end());
        return result;
    }

    TEST_CASE(Build_GivenPointOnSplitPlane_PutsItInSecondChild)
    {
        // The box spans [0, 2] along x: the plane x = 1 holds the middle point.
        const std::vector<Vector3d> points =
        {
            Vector3d(1.0, 0.0, 0.0),
            Vector3d(2.0, 0.0, 0.0),
            Vector3d(0.0, 0.0, 0.0)
        };

        const knn::Tree3d tree = make_tree(points);

        ASSERT_TRUE(tree.m_nodes[0].is_interior());
        EXPECT_EQ(0, tree.m_nodes[0].get_split_dim());
        EXPECT_EQ(1.0, tree.m_nodes[0].get_split_abs());

        // The two children are stored next to each other, so the node keeps one index and the
        // second child is found at that index plus one.
        const knn::Node<double>& first = tree.m_nodes[tree.m_nodes[0].get_child_node_index()];
        const knn::Node<double>& second = tree.m_nodes[tree.m_nodes[0].get_child_node_index() + 1];
        EXPECT_EQ(1, first.get_point_count());
        EXPECT_EQ(2, second.get_point_count());
        EXPECT_EQ(Vector3d(0.0, 0.0, 0.0), tree.m_points[first.get_point_index()]);

        // The invariant linking the two arrays: the point at position i of the tree is the input
        // point number m_indices[i].
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(points[tree.m_indices[i]], tree.m_points[i]);
    }

    TEST_CASE(Build_GivenTiesOfExtent_SplitsAlongLowerAxis)
    {
        // Each row gives the size of the box and the axis expected for the split. The widest axis
        // wins, and the lowest one among equals: extents (1, 2, 2) give axis 1, (2, 1, 2) give
        // axis 0.
        const struct { Vector3d m_extent; std::uint32_t m_split_dim; } Rows[] =
        {
            { Vector3d(1.0, 1.0, 1.0), 0 },
            { Vector3d(1.0, 2.0, 2.0), 1 },
            { Vector3d(1.0, 3.0, 2.0), 1 },
            { Vector3d(1.0, 2.0, 3.0), 2 },
            { Vector3d(3.0, 3.0, 1.0), 0 },
            { Vector3d(2.0, 1.0, 2.0), 0 }
        };

        for (const auto& row : Rows)
        {
            // The origin and the extent are opposite corners, so the bounding box of the two
            // points has exactly the extent of the row.
            const std::vector<Vector3d> points = { Vector3d(0.0), row.m_extent };
            const knn::Tree3d tree = make_tree(points);

            EXPECT_EQ(row.m_split_dim, tree.m_nodes[0].get_split_dim());
        }
    }

    TEST_CASE(Build_GivenCoincidentPoints_SplitsRangeByPosition)
    {
        const std::vector<Vector3d> points(5, Vector3d(1.0, 2.0, 3.0));
        const knn::Tree3d tree = make_tree(points);

        // Five single-point leaves and four interior nodes. With no plane to separate the points,
        // the range is halved by position, and the odd point goes to the second child: 5 becomes 2
        // and 3.
        ASSERT_EQ(9, tree.m_nodes.size());
        const knn::Node<double>& root = tree.m_nodes[0];
        EXPECT_EQ(2, tree.m_nodes[root.get_child_node_index()].get_point_count());
        EXPECT_EQ(3, tree.m_nodes[root.get_child_node_index() + 1].get_point_count());
    }

    TEST_CASE(BuildMovePoints_TakesPointsOver)
    {
        std::vector<Vector3d> points = { Vector3d(3.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0) };

        knn::Tree3d tree;
        knn::Builder<double, 3> builder(tree);
        // The vector is left empty because the tree takes its contents. Splitting then puts (1, 0,
        // 0) first; it was input number 1, hence the indices 1, 0.
        builder.build_move_points<DefaultWallclockTimer>(points);

        EXPECT_TRUE(points.empty());
        ASSERT_EQ(2, tree.m_points.size());
        EXPECT_EQ(Vector3d(1.0, 0.0, 0.0), tree.m_points[0]);
        EXPECT_EQ(1, tree.m_indices[0]);
        EXPECT_EQ(0, tree.m_indices[1]);
    }

    TEST_CASE(TreeStatistics_GivenSinglePointTree_ReportsOneLeaf)
    {
        const std::vector<Vector3f> points = { Vector3f(1.0f, 2.0f, 3.0f) };
        const knn::Tree3f tree = make_tree(points);

        const std::string text = knn::TreeStatistics<knn::Tree3f>(tree).to_string();

        EXPECT_TRUE(text.find("points") != std::string::npos);
        // With a single point the root is itself the leaf, so there is no interior node.
        EXPECT_TRUE(text.find("total 1  interior 0  leaves 1") != std::string::npos);
        EXPECT_TRUE(text.find("leaf depth") != std::string::npos);
    }

    TEST_CASE(Run_GivenEmptyTree_ReturnsEmptyAnswer)
    {
        const knn::Tree3d tree = make_tree(std::vector<Vector3d>());

        knn::Answer<double> answer(4);
        knn::Query<double, 3> query(tree, answer);
        // Without a second argument the search has no distance limit given by the caller. The root
        // of an empty tree is a leaf with zero points, so nothing is inserted.
        query.run(Vector3d(0.0));

        EXPECT_TRUE(answer.empty());
    }

    TEST_CASE(Run_GivenFewerPointsThanCapacity_ReturnsEveryPointInRange)
    {
        const std::vector<Vector3d> points =
        {
            Vector3d(0.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0), Vector3d(5.0, 0.0, 0.0)
        };
        const knn::Tree3d tree = make_tree(points);

        // Squared distances from the origin: the point at x = 5 gives 25. With a limit of 1.0 the
        // point at x = 1 lies exactly on the limit and still belongs to the result.
        const std::vector<double> all = { 0.0, 1.0, 25.0 };
        const std::vector<double> near = { 0.0, 1.0 };
        EXPECT_EQ(all, tree_query(tree, points, Vector3d(0.0), 8, std::numeric_limits<double>::max()));
        EXPECT_EQ(near, tree_query(tree, points, Vector3d(0.0), 8, 1.0));
    }

    TEST_CASE(Run_GivenQueryPointOnSplitPlane_FindsNearestPoints)
    {
        std::vector<Vector3d> points;
        for (int i = 0; i < 64; ++i)
            points.emplace_back(static_cast<double>(i), static_cast<double>(i % 7), static_cast<double>(i % 5));

        const knn::Tree3d tree = make_tree(points);
        // The query lies at distance zero from the root's plane, so neither side can be ruled out
        // there and neighbours may come from both.
        const Vector3d on_plane(tree.m_nodes[0].get_split_abs(), 3.0, 2.0);

        // The limit of 4.0 is a radius of 2. As x takes distinct integer values, at most five
        // points fit in that range, so with k = 25 the distance decides the count, and with k = 1
        // the capacity may.
        for (const std::size_t k : { 1, 3, 25 })
            EXPECT_EQ(brute_force(points, on_plane, k, 4.0), tree_query(tree, points, on_plane, k, 4.0));
    }

    // Points at x = 3^-i: each split peels off one point, and every far cell lies closer
    // to the query points than any point does, so that with enough points the search
    // defers more cells than its stack holds.
    template <typename T>
    bool deep_tree_queries_match_brute_force(const std::size_t point_count)
    {
        std::vector<Vector<T, 3>> points;
        T x(1.0);
        for (std::size_t i = 0; i < point_count; ++i, x /= T(3.0))
            points.emplace_back(x, T(0.0), T(0.0));

        const knn::Tree<T, 3> tree = make_tree(points);

        // Seen from y = 1000, the squares of the tiny x values vanish in rounding and many squared
        // distances are equal. That is why distances are compared and not indices. The other two
        // query points lie close to the cluster and on the far side of it.
        const Vector<T, 3> query_points[] =
        {
            Vector<T, 3>(T(0.0), T(1000.0), T(0.0)),
            Vector<T, 3>(T(0.001), T(1.0e-3), T(0.0)),
            Vector<T, 3>(T(-1.0), T(0.0), T(0.0))
        };

        const T unlimited = std::numeric_limits<T>::max();

        for (const Vector<T, 3>& q : query_points)
        {
            for (const std::size_t k : { 1, 2, 20, 99 })
            {
                if (tree_query(tree, points, q, k, unlimited) != brute_force(points, q, k, unlimited))
                    return false;
            }
        }

        return true;
    }

    TEST_CASE(Run_GivenDegenerateDeepTree_ReturnsNearestPoints)
    {
        // The last points are 3^-599 in double and 3^-89, about 3e-43, in float. Both are still
        // nonzero in their type, so all points stay distinct. With 90 points, k = 99 also covers a
        // capacity larger than the tree.
        EXPECT_TRUE(deep_tree_queries_match_brute_force<double>(600));
        EXPECT_TRUE(deep_tree_queries_match_brute_force<float>(90));
    }

    TEST_CASE(Run_SinglePrecisionGivenRandomPoints_ReturnsNearestPoints)
    {
        SimdMersenneTwister rng(42);

        std::vector<Vector3f> points;
        for (std::size_t i = 0; i < 2000; ++i)
        {
            const float x = rand_float1(rng);
            const float y = rand_float1(rng);
            // Flattens the points into a slab of thickness 0.01, with the query points in its
            // middle plane, so that splits along z come late.
            const float z = rand_float1(rng) * 0.01f;
            points.emplace_back(x, y, z);
        }

        const knn::Tree3f tree = make_tree(points);

        bool all_match = true;
        for (std::size_t i = 0; i < 200; ++i)
        {
            const Vector3f q(rand_float1(rng), rand_float1(rng), 0.005f);
            // Odd iterations use a radius of about 0.045, which covers roughly a dozen of the 2000
            // points away from the edges. Small values of k are then limited by capacity and large
            // ones by distance; even iterations are limited by capacity alone.
            const float max_square_dist = i % 2 == 0 ? std::numeric_limits<float>::max() : 0.002f;

            for (const std::size_t k : { 1, 7, 16, 100 })
            {
                if (tree_query(tree, points, q, k, max_square_dist) != brute_force(points, q, k, max_square_dist))
                    all_match = false;
            }
        }

        EXPECT_TRUE(all_match);
    }
}
