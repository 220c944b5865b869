/*
 * Checks the text that the traversal and query records produce, both when printed to a logger and
 * when turned into a statistics object. Each case fills a record's public counters and populations
 * directly, without running a traversal. The expected figures show that counts are grouped by
 * commas and that merging combines the underlying samples.
 */
#include "foundation/math/bsp/bsptraversalstatistics.h"
#include "foundation/math/bvh/bvhtraversalstatistics.h"
#include "foundation/math/knn/knnquerystatistics.h"
#include "foundation/math/voxel/voxeltraversalstatistics.h"
#include "foundation/meta/tests/logtestutils.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Math_TraversalStatistics)
{
    using namespace std;

    TEST_CASE(BSPPrint_GivenFreshRecord_PrintsZeros)
    {
        bsp::TraversalStatistics stats;

        // Empty populations must print zeros, without dividing by their sample count of 0. The
        // whole text is compared, column padding included.
        EXPECT_EQ(
            string(
                "  traversals       0\n"
                "  visited interior avg 0.0  min 0  max 0  dev 0.0\n"
                "  visited leaves   avg 0.0  min 0  max 0  dev 0.0\n"
                "  tested items     avg 0.0  min 0  max 0  dev 0.0\n"),
            log_test::logged("{message}", [&](Logger& logger) { stats.print(logger); }));
    }

    TEST_CASE(VoxelPrint_GivenSamples_PrintsGroupedCountsAndFigures)
    {
        voxel::TraversalStatistics stats;
        stats.m_traversal_count = 1234567;
        // Samples 1 and 3 have mean 2 and deviation sqrt((1 + 1) / 2) = 1. Below, the single
        // sample 2000 shows that minimum and maximum are grouped by commas while the average is
        // not.
        stats.m_visited_interior.insert(1);
        stats.m_visited_interior.insert(3);
        stats.m_visited_leaves.insert(2000);

        EXPECT_EQ(
            string(
                "  traversals       1,234,567\n"
                "  visited interior avg 2.0  min 1  max 3  dev 1.0\n"
                "  visited leaves   avg 2000.0  min 2,000  max 2,000  dev 0.0\n"),
            log_test::logged("{message}", [&](Logger& logger) { stats.print(logger); }));
    }

    TEST_CASE(BVHGetStatistics_PrintsTraversalCountGroupedByCommas)
    {
        bvh::TraversalStatistics stats;
        stats.m_traversal_count = 1234567;
        stats.m_visited_nodes.insert(1);
        stats.m_visited_nodes.insert(2);
        stats.m_visited_nodes.insert(3);

        const string text = stats.get_statistics().to_string();

        EXPECT_TRUE(text.find("1,234,567") != string::npos);
        EXPECT_TRUE(text.find("intersected bboxes") != string::npos);
        // The squared distances from the mean add up to 2, and sqrt(2 / 3) = 0.816 prints as 0.8.
        // Dividing by the count less one would print 1.0.
        EXPECT_TRUE(text.find("avg 2.0  min 1  max 3  dev 0.8") != string::npos);
    }

    TEST_CASE(KNNGetStatistics_MergesCountsAndPopulations)
    {
        knn::QueryStatistics a, b;
        a.m_query_count = 2;
        a.m_tested_points.insert(1);
        b.m_query_count = 3;
        b.m_tested_points.insert(5);

        // The counts add up to 2 + 3 = 5. The samples 1 and 5 form one population with mean 3 and
        // deviation 2, which averaging the two separate deviations of 0 would not give.
        Statistics merged = a.get_statistics();
        merged.merge(b.get_statistics());

        const string text = merged.to_string();
        const size_t queries = text.find("queries");
        ASSERT_TRUE(queries != string::npos);
        // Cuts out the text from the label to the end of its line, where the count is the last
        // thing printed.
        const string queries_line = text.substr(queries, text.find('\n', queries) - queries);
        EXPECT_EQ('5', queries_line.back());
        EXPECT_TRUE(text.find("avg 3.0  min 1  max 5  dev 2.0") != string::npos);
    }
}
