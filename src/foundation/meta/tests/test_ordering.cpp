/*
 * Checks the functions that fill a vector with the indices of a grid's tiles in the order they are
 * visited: linear, spiral and Hilbert. Fixed sequences pin down the order on small grids, square
 * or not, while the later tests check general properties on many sizes and on empty grids.
 */
#include "foundation/math/ordering.h"
#include "foundation/math/permutation.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Ordering)
{
    // m_expected[i] is the tile visited at step i. Tiles are numbered row by row, so in a grid 4
    // wide, tile 5 is column 1 of row 1.
    struct OrderingCase
    {
        std::size_t                 m_width;
        std::size_t                 m_height;
        std::vector<std::size_t>    m_expected;
    };

    TEST_CASE(LinearOrdering_ResizesAndFillsWithIndices)
    {
        // Seven entries of 42 show that old content is cut off and overwritten; the second call,
        // with 5, shows that the vector grows too.
        std::vector<std::size_t> ordering(7, 42);
        linear_ordering(ordering, 3);
        EXPECT_EQ(std::vector<std::size_t>({ 0, 1, 2 }), ordering);

        linear_ordering(ordering, 5);
        EXPECT_EQ(std::vector<std::size_t>({ 0, 1, 2, 3, 4 }), ordering);
    }

    TEST_CASE(SpiralOrdering_MatchesReferenceSequences)
    {
        // The 3 by 3 spiral starts at the centre, tile 4, steps right to 5, down to 8, then runs
        // round the border to 2.
        const OrderingCase Cases[] =
        {
            { 3, 3, { 4, 5, 8, 7, 6, 3, 0, 1, 2 } },
            { 4, 4, { 5, 6, 10, 9, 8, 4, 0, 1, 2, 3, 7, 11, 15, 14, 13, 12 } },
            { 4, 3, { 5, 6, 7, 11, 10, 9, 8, 4, 0, 1, 2, 3 } },
            { 3, 4, { 7, 4, 5, 8, 11, 10, 9, 6, 3, 0, 1, 2 } },
            { 5, 2, { 0, 1, 2, 3, 4, 9, 8, 7, 6, 5 } },
            { 1, 3, { 2, 1, 0 } },
            { 1, 1, { 0 } },
        };

        for (const OrderingCase& c : Cases)
        {
            std::vector<std::size_t> ordering;
            spiral_ordering(ordering, c.m_width, c.m_height);
            EXPECT_EQ(c.m_expected, ordering);
        }
    }

    TEST_CASE(HilbertOrdering_MatchesReferenceSequences)
    {
        // Successive tiles need not touch: in the 5 by 3 grid, the order goes from tile 13 to tile
        // 11.
        const OrderingCase Cases[] =
        {
            { 2, 2, { 0, 2, 3, 1 } },
            { 3, 3, { 0, 1, 4, 3, 6, 7, 8, 5, 2 } },
            { 5, 3, { 0, 5, 6, 1, 2, 3, 8, 7, 12, 13, 11, 10, 14, 9, 4 } },
            { 1, 1, { 0 } },
        };

        for (const OrderingCase& c : Cases)
        {
            std::vector<std::size_t> ordering;
            hilbert_ordering(ordering, c.m_width, c.m_height);
            EXPECT_EQ(c.m_expected, ordering);
        }
    }

    TEST_CASE(HilbertOrdering_Given4x4Grid_VisitsTilesInCurveOrder)
    {
        // The step at which each tile is rendered, top row first.
        const std::size_t Steps[16] = { 0, 1, 14, 15, 3, 2, 13, 12, 4, 7, 8, 11, 5, 6, 9, 10 };

        std::vector<std::size_t> ordering;
        hilbert_ordering(ordering, 4, 4);
        ASSERT_EQ(16, ordering.size());

        std::size_t steps[16];
        // Inverts the ordering, from tile at each step to step of each tile: ordering[14] is 2, so
        // steps[2] becomes 14.
        for (std::size_t i = 0; i < 16; ++i)
            steps[ordering[i]] = i;

        EXPECT_ARRAY_EQ(Steps, steps);
    }

    TEST_CASE(Orderings_GivenAnyGrid_ArePermutationsOfTheTiles)
    {
        bool valid = true;

        for (std::size_t w = 1; w <= 9; ++w)
        {
            for (std::size_t h = 1; h <= 9; ++h)
            {
                std::vector<std::size_t> spiral, hilbert;
                spiral_ordering(spiral, w, h);
                hilbert_ordering(hilbert, w, h);

                // The size is tested first, so that is_permutation() is not reached with fewer
                // than w * h entries.
                valid = valid && spiral.size() == w * h && is_permutation(w * h, spiral.data());
                valid = valid && hilbert.size() == w * h && is_permutation(w * h, hilbert.data());
            }
        }

        EXPECT_TRUE(valid);
    }

    TEST_CASE(Orderings_GivenEmptyGrid_AppendNothing)
    {
        std::vector<std::size_t> ordering;
        spiral_ordering(ordering, 0, 4);
        // Both calls share the vector, and each has a different side of zero, so either one adding
        // a tile would show.
        hilbert_ordering(ordering, 4, 0);

        EXPECT_TRUE(ordering.empty());
    }
}
