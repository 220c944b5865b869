/*
 * Checks running statistics (size, minimum, maximum, mean and deviation) built up by inserting
 * values, inserting values with a count, or merging two populations. The same series of eight
 * values is fed in through each of these routes and must give the same figures. Empty populations
 * report zero for everything, and those zeros must not leak into the results once real values
 * arrive.
 */
#include "foundation/math/population.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Math_Population)
{
    // The classic series 2 4 4 4 5 5 7 9: mean 5, standard deviation 2.
    template <typename T>
    Population<T> make_series()
    {
        Population<T> pop;
        const T Values[] = { 2, 4, 4, 4, 5, 5, 7, 9 };
        for (const T v : Values)
            pop.insert(v);
        return pop;
    }

    TEST_CASE(EmptyPopulation)
    {
        const Population<int> pop;

        EXPECT_EQ(0u, pop.get_size());
        EXPECT_EQ(0, pop.get_min());
        EXPECT_EQ(0, pop.get_max());
        EXPECT_EQ(0.0, pop.get_mean());
        EXPECT_EQ(0.0, pop.get_dev());
        // The minimum, mean and maximum stay ordered even when there are no values, because all
        // three are zero.
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(IntegerPopulationWithSingleZeroValue)
    {
        Population<int> pop;
        pop.insert(0);

        EXPECT_EQ(1u, pop.get_size());
        EXPECT_EQ(0, pop.get_min());
        EXPECT_EQ(0, pop.get_max());
        EXPECT_EQ(0.0, pop.get_mean());
        EXPECT_EQ(0.0, pop.get_dev());
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(FloatingPointPopulationWithSingleZeroValue)
    {
        Population<double> pop;
        pop.insert(0.0);

        EXPECT_EQ(1u, pop.get_size());
        EXPECT_EQ(0.0, pop.get_min());
        EXPECT_EQ(0.0, pop.get_max());
        EXPECT_EQ(0.0, pop.get_mean());
        EXPECT_EQ(0.0, pop.get_dev());
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(FloatingPointPopulationWithSingleNonZeroValue)
    {
        Population<double> pop;
        pop.insert(42.5);

        EXPECT_EQ(1u, pop.get_size());
        // The first value has to set both bounds. Comparing it with the zero an empty population
        // reports would leave the minimum at 0.
        EXPECT_EQ(42.5, pop.get_min());
        EXPECT_EQ(42.5, pop.get_max());
        EXPECT_EQ(42.5, pop.get_mean());
        EXPECT_EQ(0.0, pop.get_dev());
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(NonEmptyIntegerPopulation)
    {
        const Population<std::uint64_t> pop = make_series<std::uint64_t>();

        EXPECT_EQ(8u, pop.get_size());
        EXPECT_EQ(2u, pop.get_min());
        EXPECT_EQ(9u, pop.get_max());
        EXPECT_FEQ(5.0, pop.get_mean());
        EXPECT_FEQ(2.0, pop.get_dev());
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(NonEmptyIntegerPopulationWithCounts)
    {
        Population<int> pop;
        // The second argument says how often the value occurs: 1 + 3 + 2 + 1 + 1 = 8 values, the
        // same series as make_series.
        pop.insert(2, 1);
        pop.insert(4, 3);
        pop.insert(5, 2);
        pop.insert(7, 1);
        pop.insert(9, 1);

        EXPECT_EQ(8u, pop.get_size());
        EXPECT_EQ(2, pop.get_min());
        EXPECT_EQ(9, pop.get_max());
        EXPECT_FEQ(5.0, pop.get_mean());
        EXPECT_FEQ(2.0, pop.get_dev());
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(NonEmptyFloatPopulationWithLargeCounts)
    {
        Population<double> pop;
        // Half of the values lie one below the mean 2 and half one above it, so the deviation is
        // exactly 1. The counts must weigh the mean and the deviation, not just the size.
        pop.insert(1.0, 1000000);
        pop.insert(3.0, 1000000);

        EXPECT_EQ(2000000u, pop.get_size());
        EXPECT_EQ(1.0, pop.get_min());
        EXPECT_EQ(3.0, pop.get_max());
        EXPECT_FEQ(2.0, pop.get_mean());
        EXPECT_FEQ(1.0, pop.get_dev());
        EXPECT_TRUE(pop.get_min() <= pop.get_mean() && pop.get_mean() <= pop.get_max());
    }

    TEST_CASE(MergeEmptyPopulationIntoEmptyPopulation)
    {
        Population<int> pop;
        // Combining two means divides by the total size, which is 0 here, so this must be handled
        // apart to give 0 and not NaN.
        pop.merge(Population<int>());

        EXPECT_EQ(0u, pop.get_size());
        EXPECT_EQ(0, pop.get_min());
        EXPECT_EQ(0, pop.get_max());
        EXPECT_EQ(0.0, pop.get_mean());
        EXPECT_EQ(0.0, pop.get_dev());
    }

    TEST_CASE(MergeEmptyPopulationIntoNonEmptyPopulation)
    {
        Population<int> pop = make_series<int>();
        pop.merge(Population<int>());

        EXPECT_EQ(8u, pop.get_size());
        // Taking the smaller of 2 and the empty population's reported 0 would wrongly give 0.
        EXPECT_EQ(2, pop.get_min());
        EXPECT_EQ(9, pop.get_max());
        EXPECT_FEQ(5.0, pop.get_mean());
        EXPECT_FEQ(2.0, pop.get_dev());
    }

    TEST_CASE(MergeNonEmptyPopulationIntoEmptyPopulation)
    {
        Population<int> pop;
        // Here the empty side is the receiver, so its zeros must give way to the bounds of the
        // merged series.
        pop.merge(make_series<int>());

        EXPECT_EQ(8u, pop.get_size());
        EXPECT_EQ(2, pop.get_min());
        EXPECT_EQ(9, pop.get_max());
        EXPECT_FEQ(5.0, pop.get_mean());
        EXPECT_FEQ(2.0, pop.get_dev());
    }

    TEST_CASE(MergeNonPopulationIntoNonEmptyPopulation)
    {
        Population<int> pop;
        pop.insert(2);
        pop.insert(4);
        pop.insert(4);
        pop.insert(4);

        Population<int> other;
        other.insert(5);
        other.insert(5);
        other.insert(7);
        other.insert(9);

        // The halves have means 3.5 and 6.5 and squared distances of 3 and 11. Merging must also
        // add the part due to the gap between the means, 3 * 3 * 4 * 4 / 8 = 18, which brings the
        // sum to 32 and the deviation to 2.
        pop.merge(other);

        EXPECT_EQ(8u, pop.get_size());
        EXPECT_EQ(2, pop.get_min());
        EXPECT_EQ(9, pop.get_max());
        EXPECT_FEQ(5.0, pop.get_mean());
        EXPECT_FEQ(2.0, pop.get_dev());
    }
}

TEST_SUITE(Foundation_Math_Population_Counts)
{
    TEST_CASE(Insert_GivenZeroCount_LeavesThePopulationUnchanged)
    {
        Population<int> pop;
        pop.insert(5);
        // A value inserted zero times must not widen the bounds, so -100 and 100 lie on either
        // side of the one real value.
        pop.insert(-100, 0);
        pop.insert(100, 0);

        EXPECT_EQ(1u, pop.get_size());
        EXPECT_EQ(5, pop.get_min());
        EXPECT_EQ(5, pop.get_max());
        EXPECT_FEQ(5.0, pop.get_mean());
    }
}
