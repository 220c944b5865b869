/*
 * Tests weighted random selection with CDF and the free functions that search a cumulative table.
 * Items go in with insert(), prepare() turns their weights into probabilities and cumulative
 * values, and only then do the cases call sample() or sample_index(). An input in [0, 1) selects
 * the item whose half-open interval contains it, and sample() returns that item with its
 * probability. The last case compares the class with an independent search over many weights and
 * inputs.
 */
#include "foundation/math/cdf.h"
#include "foundation/utility/test.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_CDF)
{
    // A failed check ends its case.
    typedef CDF<int, double> CDFType;

    TEST_CASE(Empty_GivenCDFInInitialState_ReturnsTrue)
    {
        CDFType cdf;

        ASSERT_TRUE(cdf.empty());
    }

    TEST_CASE(Valid_GivenCDFInInitialState_ReturnsFalse)
    {
        CDFType cdf;

        ASSERT_FALSE(cdf.valid());
    }

    TEST_CASE(Empty_GivenCDFWithOneItem_ReturnsFalse)
    {
        CDFType cdf;
        cdf.insert(1, 0.5);

        ASSERT_FALSE(cdf.empty());
    }

    TEST_CASE(Valid_GivenCDFWithOneItemWithPositiveWeight_ReturnsTrue)
    {
        CDFType cdf;
        cdf.insert(1, 0.5);

        ASSERT_TRUE(cdf.valid());
    }

    // An item of zero weight counts for empty() but not for valid(): with a total of zero there is
    // nothing to normalize by.
    TEST_CASE(Valid_GivenCDFWithOneItemWithZeroWeight_ReturnsFalse)
    {
        CDFType cdf;
        cdf.insert(1, 0.0);

        ASSERT_FALSE(cdf.valid());
    }

    TEST_CASE(Clear_GivenCDFWithOneItem_RemovesItem)
    {
        CDFType cdf;
        cdf.insert(1, 0.5);
        cdf.clear();

        ASSERT_TRUE(cdf.empty());
    }

    // The total weight of 0.5 has to be dropped along with the item, since valid() depends on
    // weight and not on the number of items.
    TEST_CASE(Clear_GivenCDFWithOneItem_MakesCDFInvalid)
    {
        CDFType cdf;
        cdf.insert(1, 0.5);
        cdf.clear();

        ASSERT_FALSE(cdf.valid());
    }

    TEST_CASE(Sample_GivenCDFWithOneItemWithPositiveWeight_ReturnsItem)
    {
        CDFType cdf;
        cdf.insert(1, 0.5);
        cdf.prepare();

        const CDFType::ItemWeightPair result = cdf.sample(0.5);

        ASSERT_EQ(1, result.first);
        // The second member is the normalized probability, 0.5 / 0.5 = 1, not the inserted weight.
        EXPECT_FEQ(1.0, result.second);
    }

    // The weights add up to 2, so the probabilities are 0.2 and 0.8: item 1 owns [0, 0.2) and item
    // 2 owns [0.2, 1).
    struct Fixture
    {
        CDFType m_cdf;

        Fixture()
        {
            m_cdf.insert(1, 0.4);
            m_cdf.insert(2, 1.6);
            m_cdf.prepare();
        }
    };

    TEST_CASE_F(Sample_GivenInputEqualToZero_ReturnsItems1, Fixture)
    {
        const CDFType::ItemWeightPair result = m_cdf.sample(0.0);

        ASSERT_EQ(1, result.first);
        EXPECT_FEQ(0.2, result.second);
    }

    TEST_CASE_F(Sample_GivenInputEqualTo0_2_ReturnsItems2, Fixture)
    {
        // The input sits exactly on the border between the items, and a border belongs to the item
        // that starts there.
        const CDFType::ItemWeightPair result = m_cdf.sample(0.2);

        ASSERT_EQ(2, result.first);
        EXPECT_FEQ(0.8, result.second);
    }

    TEST_CASE_F(Sample_GivenInputNearOne_ReturnsItem2, Fixture)
    {
        const CDFType::ItemWeightPair result = m_cdf.sample(0.99);

        ASSERT_EQ(2, result.first);
        EXPECT_FEQ(0.8, result.second);
    }

    TEST_CASE_F(Sample_GivenInputOneUlpBeforeOne_ReturnsItem2, Fixture)
    {
        // This is the largest double below 1. A cumulative sum that rounded to slightly less than
        // 1 must not let the search run past the last item.
        const CDFType::ItemWeightPair result = m_cdf.sample(0.9999999999999999);

        ASSERT_EQ(2, result.first);
        EXPECT_FEQ(0.8, result.second);
    }

    TEST_CASE(TwoDimensional_CDF_Exploration)
    {
        CDFType child[2];

        child[0].insert(1, 0.3);
        child[0].insert(2, 0.7);
        child[0].prepare();

        child[1].insert(3, 0.1);
        child[1].insert(4, 0.4);
        child[1].prepare();

        CDFType parent;
        // Each child enters the parent with its total, 1.0 and 0.5, so the parent's probabilities
        // are 2/3 and 1/3. Input 0.3 picks child 0, and 0.6 lies past its border at 0.3 and picks
        // item 2. The product 2/3 * 0.7 equals the item's weight over the grand total, 0.7 / 1.5.
        parent.insert(0, child[0].get_total_weight());
        parent.insert(1, child[1].get_total_weight());
        parent.prepare();

        const CDFType::ItemWeightPair x = parent.sample(0.3);
        const CDFType::ItemWeightPair y = child[x.first].sample(0.6);

        const int value = y.first;
        const double prob = x.second * y.second;

        ASSERT_EQ(2, value);
        EXPECT_FEQ(0.4666666666666666, prob);
    }

    // Cdf holds cumulative values, while Weights holds the inputs to look up. Result is the index
    // of the first cumulative value greater than the input: 0.41 passes 0.4 at index 4 and stops
    // at 0.5, index 5.
    const double Cdf[] = { 0.03, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 };
    const double Weights[] = { 0.0, 0.07, 0.15, 0.23, 0.41, 0.77, 0.98 };
    const std::size_t Result[] = { 0, 1, 2, 3, 5, 8, 10 };

    TEST_CASE(SampleCDF)
    {
        const double* begin = Cdf;
        const double* end = Cdf + 11;

        for (std::size_t i = 0; i < 7; ++i)
            ASSERT_EQ(Result[i], sample_cdf(begin, end, Weights[i]));
    }

    TEST_CASE(SampleCDFLinearSearch)
    {
        // No end pointer is passed here. Each input lies below the final 1.0, so the search has an
        // entry to stop at.
        for (std::size_t i = 0; i < 7; ++i)
            ASSERT_EQ(Result[i], sample_cdf_linear_search(Cdf, Weights[i]));
    }
}

TEST_SUITE(Foundation_Math_CDF_Preparation)
{
    TEST_CASE(Prepare_GivenTrailingZeroWeights_SetsTheirCumulativeValuesToOne)
    {
        CDF<int, float> cdf;
        cdf.insert(0, 1.0f);
        cdf.insert(1, 0.0f);
        cdf.insert(2, 0.0f);
        cdf.prepare();

        // Every input selects the first item: the trailing items cannot be chosen.
        EXPECT_EQ(0, cdf.sample(0.0f).first);
        // 0.99999994f is the largest float below 1.
        EXPECT_EQ(0, cdf.sample(0.99999994f).first);
    }

    // Dividing by a total of zero would turn the stored weights into NaN, so prepare() has to
    // leave them alone.
    TEST_CASE(Prepare_GivenZeroTotalWeight_LeavesWeightsUnchanged)
    {
        CDF<int, float> cdf;
        cdf.insert(0, 0.0f);
        cdf.insert(1, 0.0f);
        cdf.prepare();

        EXPECT_FALSE(cdf.valid());
        EXPECT_EQ(0.0f, cdf[1].second);
    }

    TEST_CASE(Insert_GivenNegativeWeight_StoresItAndLowersTotal)
    {
        CDF<float, float> cdf;
        cdf.insert(0.5f, 2.0f);
        cdf.insert(1.5f, -0.5f);

        EXPECT_EQ(-0.5f, cdf[1].second);
        EXPECT_EQ(1.5f, cdf.get_total_weight());
    }

    TEST_CASE(Sample_GivenZeroWeightItemInTheMiddle_NeverSelectsIt)
    {
        CDF<int, double> cdf;
        cdf.insert(0, 1.0);
        cdf.insert(1, 0.0);
        cdf.insert(2, 1.0);
        // The cumulative values are 0.5, 0.5 and 1. The middle item owns the empty interval [0.5,
        // 0.5), so an input of 0.5 goes straight to item 2.
        cdf.prepare();

        EXPECT_EQ(0, cdf.sample(0.4999).first);
        EXPECT_EQ(2, cdf.sample(0.5).first);
    }

    TEST_CASE(Sample_GivenInputOfOne_ReturnsLastItem)
    {
        CDF<int, double> cdf;
        cdf.insert(0, 1.0);
        cdf.insert(1, 1.0);
        cdf.prepare();

        EXPECT_EQ(1, cdf.sample(1.0).first);
    }

    TEST_CASE(SampleIndex_GivenRescaledOutput_PlacesTheInputWithinTheItemsInterval)
    {
        // Cumulative values 0.25, 0.25 (an item of no weight), 1.
        CDF<int, double> cdf;
        cdf.insert(0, 1.0);
        cdf.insert(1, 0.0);
        cdf.insert(2, 3.0);
        cdf.prepare();

        // The rescaled value is (x - start) / (end - start) within the chosen interval. For 0.625
        // in [0.25, 1) that is 0.375 / 0.75 = 0.5.
        struct Row { double m_x; std::size_t m_index; double m_rescaled; };
        const Row rows[] =
        {
            { 0.0,   0, 0.0 },
            { 0.125, 0, 0.5 },
            { 0.25,  2, 0.0 },
            { 0.625, 2, 0.5 },
            { 0.999, 2, 0.998666666666666 }
        };

        for (const Row& row : rows)
        {
            double rescaled;
            EXPECT_EQ(row.m_index, cdf.sample_index(row.m_x, rescaled));
            EXPECT_FEQ_EPS(row.m_rescaled, rescaled, 1.0e-9);
        }

        // At and past 1 the rescaled value stays below 1.
        for (const double x : { 1.0, 1.5 })
        {
            double rescaled;
            EXPECT_EQ(2, cdf.sample_index(x, rescaled));
            // The bound is the first argument, so this asks for rescaled < 1.
            EXPECT_LT(1.0, rescaled);
            EXPECT_TRUE(rescaled >= 0.0);
        }
    }

    // Sampling picks the index std::upper_bound finds in the cumulative values, clamped
    // to the last item, for any weights: equal, zero, sorted or not (negative weights
    // make the cumulative values decrease), and any input, out of range or NaN.
    TEST_CASE(SampleIndex_GivenAnyWeightsAndInputs_MatchesClampedUpperBound)
    {
        const std::vector<std::vector<float>> weight_sets =
        {
            { 1.0f },
            { 1.0f, 1.0f },
            { 1.0f, 2.0f, 3.0f },
            { 0.0f, 1.0f, 0.0f, 0.0f, 2.0f },
            { 3.0f, 0.0f, 0.0f, 1.0f, 0.0f },
            { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
            { 5.0f, -3.0f, 1.0f, 4.0f, -1.0f, 2.0f, 0.5f, 1.0f },
            { 0.1f, 0.7f, 0.05f, 0.3f, 0.9f, 0.2f, 0.4f, 0.6f, 0.8f, 0.15f, 0.25f, 0.35f, 0.45f }
        };

        for (const std::vector<float>& weights : weight_sets)
        {
            CDF<std::size_t, float> cdf;
            for (std::size_t i = 0; i < weights.size(); ++i)
                cdf.insert(i, weights[i]);
            cdf.prepare();

            // The cumulative values of the prepared probabilities, trailing items of no
            // weight at 1 with the last item of positive weight.
            const std::size_t n = weights.size();
            std::vector<float> cumulative(n);
            float sum = 0.0f;
            for (std::size_t i = 0; i < n; ++i)
            {
                // After prepare() the stored weights are probabilities. They are added in float
                // and in insertion order, because another precision or order could round
                // differently and move a border.
                sum += cdf[i].second;
                cumulative[i] = sum;
            }
            // For weights 3, 0, 0, 1, 0 the loop sets entry 4 to 1, steps over its zero weight to
            // set entry 3 to 1, and stops there because item 3 has weight. The result is 0.75,
            // 0.75, 0.75, 1, 1.
            std::size_t k = n - 1;
            cumulative[k] = 1.0f;
            while (k > 0 && !(cdf[k].second > 0.0f))
                cumulative[--k] = 1.0f;

            std::vector<float> inputs = { 0.0f, 0.999999940f, 1.0f, 1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN() };
            for (std::size_t i = 0; i < 64; ++i)
                inputs.push_back(static_cast<float>(i) / 64.0f);
            for (const float c : cumulative)
            {
                // Each border is tried together with the floats just below and just above it,
                // where a wrong comparison would pick the neighbouring item.
                inputs.push_back(c);
                inputs.push_back(std::nextafter(c, 0.0f));
                inputs.push_back(std::nextafter(c, 2.0f));
            }

            for (const float x : inputs)
            {
                // upper_bound tests x < value. That is false for NaN at each step, so the search
                // reaches the end and the clamp gives n - 1; -0.5 gives index 0.
                const std::size_t expected =
                    std::min<std::size_t>(std::upper_bound(cumulative.begin(), cumulative.end(), x) - cumulative.begin(), n - 1);
                EXPECT_EQ(expected, cdf.sample_index(x));
                EXPECT_EQ(expected, cdf.sample(x).first);
            }
        }
    }
}
