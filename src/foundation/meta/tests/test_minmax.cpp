/*
 * Checks the foundation library's minimum and maximum functions, and the functions returning the
 * index of the extreme argument, on small integers in every order. The SSE variants are compared
 * bit by bit with scalar references over ordered pairs of special floats, where the order of the
 * operands decides the result.
 */
#include "foundation/math/fp.h"
#include "foundation/math/minmax.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

using namespace foundation;

TEST_SUITE(Foundation_Math_MinMax)
{
    std::pair<int, int> minmax_pair(const int a, const int b)
    {
        // The pair starts as (0, 0). The tests pass values from 1 to 3, so an output that minmax()
        // leaves unwritten shows up as 0.
        std::pair<int, int> result;
        minmax(a, b, result.first, result.second);
        return result;
    }

    std::pair<int, int> minmax_pair(const int a, const int b, const int c)
    {
        std::pair<int, int> result;
        minmax(a, b, c, result.first, result.second);
        return result;
    }

    float ssemin_reference(const float a, const float b)
    {
        // The comparison is false for equal operands and for a NaN on either side, and then b is
        // returned, as MINSS does. Thus (+0, -0) gives -0, (NaN, 1) gives 1 and (1, NaN) gives
        // NaN. std::min would return its first argument in these cases.
        return a < b ? a : b;
    }

    float ssemax_reference(const float a, const float b)
    {
        return a > b ? a : b;
    }

    TEST_CASE(Min_ThreeArguments)
    {
        EXPECT_EQ(1, foundation::min(1, 2, 3));
        EXPECT_EQ(1, foundation::min(1, 3, 2));
        EXPECT_EQ(1, foundation::min(2, 1, 3));
        EXPECT_EQ(1, foundation::min(2, 3, 1));
        EXPECT_EQ(1, foundation::min(3, 1, 2));
        EXPECT_EQ(1, foundation::min(3, 2, 1));
    }

    TEST_CASE(Max_ThreeArguments)
    {
        EXPECT_EQ(3, foundation::max(1, 2, 3));
        EXPECT_EQ(3, foundation::max(1, 3, 2));
        EXPECT_EQ(3, foundation::max(2, 1, 3));
        EXPECT_EQ(3, foundation::max(2, 3, 1));
        EXPECT_EQ(3, foundation::max(3, 1, 2));
        EXPECT_EQ(3, foundation::max(3, 2, 1));
    }

    TEST_CASE(MinMax_TwoArguments)
    {
        EXPECT_EQ(1, minmax_pair(1, 2).first);
        EXPECT_EQ(2, minmax_pair(1, 2).second);
        EXPECT_EQ(1, minmax_pair(2, 1).first);
        EXPECT_EQ(2, minmax_pair(2, 1).second);
    }

    TEST_CASE(MinMax_ThreeArguments)
    {
        EXPECT_EQ(1, minmax_pair(1, 2, 3).first);
        EXPECT_EQ(3, minmax_pair(1, 2, 3).second);
        EXPECT_EQ(1, minmax_pair(1, 3, 2).first);
        EXPECT_EQ(3, minmax_pair(1, 3, 2).second);
        EXPECT_EQ(1, minmax_pair(2, 1, 3).first);
        EXPECT_EQ(3, minmax_pair(2, 1, 3).second);
        EXPECT_EQ(1, minmax_pair(2, 3, 1).first);
        EXPECT_EQ(3, minmax_pair(2, 3, 1).second);
        EXPECT_EQ(1, minmax_pair(3, 1, 2).first);
        EXPECT_EQ(3, minmax_pair(3, 1, 2).second);
        EXPECT_EQ(1, minmax_pair(3, 2, 1).first);
        EXPECT_EQ(3, minmax_pair(3, 2, 1).second);
    }

    TEST_CASE(SSEMinAndSSEMax_GivenPermutationsOfSpecialFloatingPointNumbers_MatchMINSSAndMAXSS)
    {
        // The values are kept as unsigned integers because sorting and permuting need a strict
        // order, which floats with NaNs and two zeros do not have. The ten patterns are distinct.
        static std::uint32_t Values[10] =
        {
            0x3F800000u,    // 1.0
            0x40000000u,    // 2.0
            0x00000000u,    // +0.0
            0x80000000u,    // -0.0
            0x00800000u,    // smallest positive normal
            0x80800000u,    // its negative
            0x7F800000u,    // +infinity
            0xFF800000u,    // -infinity
            0x7FFFFFFFu,    // NaN, sign clear
            0xFFFFFFFFu     // NaN, sign set
        };

        // Every run leaves the array sorted again, but start from a known order anyway.
        std::sort(Values, Values + 10);

        std::size_t permutation_count = 0;

        do
        {
            const float a = FP<float>::from_bits(Values[0]);
            const float b = FP<float>::from_bits(Values[1]);

            // Bits are compared, not floats, because NaN differs from itself and +0 equals -0 in a
            // float comparison.
            const std::uint32_t expected_min = FP<float>::bits(ssemin_reference(a, b));
            const std::uint32_t obtained_min = FP<float>::bits(ssemin(a, b));
            EXPECT_EQ(expected_min, obtained_min);

            const std::uint32_t expected_max = FP<float>::bits(ssemax_reference(a, b));
            const std::uint32_t obtained_max = FP<float>::bits(ssemax(a, b));
            EXPECT_EQ(expected_max, obtained_max);

            ++permutation_count;

            // Skip the arrangements of the tail: next ordered pair.
            std::reverse(Values + 2, Values + 10);
        } while (std::next_permutation(Values, Values + 10));

        // Ten choices for a times nine for b. A different count means that the loop skipped or
        // repeated pairs.
        EXPECT_EQ(90u, permutation_count);
    }

    TEST_CASE(MinIndex_TwoArguments)
    {
        // The result is a zero-based position, not the value found there.
        EXPECT_EQ(0u, min_index(1, 2));
        EXPECT_EQ(1u, min_index(2, 1));
    }

    TEST_CASE(MinIndex_ThreeArguments)
    {
        EXPECT_EQ(0u, min_index(1, 2, 3));
        EXPECT_EQ(0u, min_index(1, 3, 2));
        EXPECT_EQ(1u, min_index(2, 1, 3));
        EXPECT_EQ(2u, min_index(2, 3, 1));
        EXPECT_EQ(1u, min_index(3, 1, 2));
        EXPECT_EQ(2u, min_index(3, 2, 1));
    }

    TEST_CASE(MaxIndex_TwoArguments)
    {
        EXPECT_EQ(1u, max_index(1, 2));
        EXPECT_EQ(0u, max_index(2, 1));
    }

    TEST_CASE(MaxIndex_ThreeArguments)
    {
        // The largest value takes each of the three positions twice over these six orders.
        EXPECT_EQ(2u, max_index(1, 2, 3));
        EXPECT_EQ(1u, max_index(1, 3, 2));
        EXPECT_EQ(2u, max_index(2, 1, 3));
        EXPECT_EQ(1u, max_index(2, 3, 1));
        EXPECT_EQ(0u, max_index(3, 1, 2));
        EXPECT_EQ(0u, max_index(3, 2, 1));
    }
}
