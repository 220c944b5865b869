/*
 * Checks the permutation helpers against hand-written orders, then checks the precomputed Faure
 * and noise tables against those same helpers. is_permutation is tested first because later cases
 * use it as their judge, and identity_permutation supplies the starting items for the reorder
 * cases. The reorder cases fix the direction of the mapping: slot i receives the item that stood
 * at order[i]. The table cases fold many comparisons into one flag and report it with a single
 * expectation.
 */
#include "foundation/math/noisepermutations.h"
#include "foundation/math/permutation.h"
#include "foundation/math/primes.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Math_Permutation)
{
    TEST_CASE(TestIsPermutationOnValidPermutation1)
    {
        const std::size_t perm[] = { 0 };

        EXPECT_TRUE(is_permutation(1, perm));
    }

    TEST_CASE(TestIsPermutationOnValidPermutation2)
    {
        const std::size_t perm[] = { 3, 1, 0, 2 };

        EXPECT_TRUE(is_permutation(4, perm));
    }

    TEST_CASE(TestIsPermutationOnValidPermutation3)
    {
        const std::size_t perm[] = { 4, 3, 2, 1, 0 };

        EXPECT_TRUE(is_permutation(5, perm));
    }

    TEST_CASE(TestIsPermutationOnInvalidPermutation1)
    {
        // The value 1 occurs twice and 2 is missing, although each entry is within range.
        const std::size_t perm[] = { 0, 1, 1, 3 };

        EXPECT_FALSE(is_permutation(4, perm));
    }

    TEST_CASE(TestIsPermutationOnInvalidPermutation2)
    {
        // The entries are distinct, but 3 is outside the range 0 to 2 and 0 is missing, so testing
        // for duplicates alone would accept this array.
        const std::size_t perm[] = { 1, 2, 3 };

        EXPECT_FALSE(is_permutation(3, perm));
    }

    TEST_CASE(TestIdentityPermutation)
    {
        const std::size_t Expected[] = { 0, 1, 2, 3, 4 };

        std::size_t perm[5];
        identity_permutation(5, perm);

        EXPECT_ARRAY_EQ(Expected, perm);
    }

    TEST_CASE(TestRandomPermutation)
    {
        const std::size_t Size = 5;

        // The fixed seed makes the run repeatable. The resulting order is not compared with
        // anything, just its being a permutation, so a different shuffle would still pass.
        SimdMersenneTwister rng(5489);
        std::size_t perm[Size];
        random_permutation(Size, perm, rng);

        EXPECT_TRUE(is_permutation(Size, perm));
    }

    TEST_CASE(TestReverseQMCPermutationSize1)
    {
        const std::size_t Expected[] = { 0 };

        std::size_t perm[1];
        reverse_qmc_permutation(1, perm);

        EXPECT_ARRAY_EQ(Expected, perm);
    }

    TEST_CASE(TestReverseQMCPermutationSize5)
    {
        // Zero stays first and the other entries run downwards: entry i is 5 - i for i from 1 to
        // 4.
        const std::size_t Expected[] = { 0, 4, 3, 2, 1 };

        std::size_t perm[5];
        reverse_qmc_permutation(5, perm);

        EXPECT_ARRAY_EQ(Expected, perm);
    }

    TEST_CASE(TestFaureQMCPermutationSize2)
    {
        static const std::size_t Expected[] = { 0, 1 };

        std::size_t perm[2];
        faure_qmc_permutation(2, perm);

        EXPECT_SEQUENCE_EQ(2, Expected, perm);
    }

    TEST_CASE(TestFaureQMCPermutationSize3)
    {
        static const std::size_t Expected[] = { 0, 1, 2 };

        std::size_t perm[3];
        faure_qmc_permutation(3, perm);

        EXPECT_SEQUENCE_EQ(3, Expected, perm);
    }

    TEST_CASE(TestFaureQMCPermutationSize4)
    {
        // An even size 2k is built from the permutation of size k: its doubled values, then the
        // same values doubled plus one. From { 0, 1 } this gives 0, 2 and then 1, 3.
        static const std::size_t Expected[] = { 0, 2, 1, 3 };

        std::size_t perm[4];
        faure_qmc_permutation(4, perm);

        EXPECT_SEQUENCE_EQ(4, Expected, perm);
    }

    TEST_CASE(TestFaureQMCPermutationSize5)
    {
        // An odd size starts from the even size below it. In { 0, 2, 1, 3 } the values from 2
        // upwards are raised by one, giving { 0, 3, 1, 4 }, and the middle value 2 is inserted at
        // the centre.
        static const std::size_t Expected[] = { 0, 3, 2, 1, 4 };

        std::size_t perm[5];
        faure_qmc_permutation(5, perm);

        EXPECT_SEQUENCE_EQ(5, Expected, perm);
    }

    TEST_CASE(TestFaureQMCPermutationSize6)
    {
        // Size 6 doubles the size 3 result { 0, 1, 2 }, so this case rests on the odd rule as well
        // as the even one.
        static const std::size_t Expected[] = { 0, 2, 4, 1, 3, 5 };

        std::size_t perm[6];
        faure_qmc_permutation(6, perm);

        EXPECT_SEQUENCE_EQ(6, Expected, perm);
    }

    TEST_CASE(TestSmallItemReorder)
    {
        static const std::size_t Order[] = { 1, 3, 5, 2, 7, 6, 0, 4, 9, 8 };

        std::size_t items[10];
        identity_permutation(10, items);

        std::size_t temp[10];
        small_item_reorder(items, temp, Order, 10);

        // Because the items start as 0 to 9, slot i must end up holding Order[i] itself: slot 0
        // gets item 1, slot 1 gets item 3. A reorder that moved item i to slot Order[i] would
        // leave the inverse permutation and fail.
        EXPECT_SEQUENCE_EQ(10, Order, items);
    }

    TEST_CASE(TestLargeItemReorderFirstVariant)
    {
        // This order consists of three cycles, 0-1-3-2-5-6, 4-7 and 8-9, so an in-place reorder
        // has to start again after closing the first one.
        static const std::size_t Order[] = { 1, 3, 5, 2, 7, 6, 0, 4, 9, 8 };

        std::size_t items[10];
        identity_permutation(10, items);

        std::size_t tags[10] = { 0 };
        large_item_reorder(items, tags, Order, 10);

        EXPECT_SEQUENCE_EQ(10, Order, items);
    }

    TEST_CASE(TestLargeItemReorderSecondVariant)
    {
        static const std::size_t Order[] = { 1, 3, 5, 2, 7, 6, 0, 4, 9, 8 };

        std::size_t items[10];
        identity_permutation(10, items);

        // This variant has no separate tag array and gets a mutable copy of the order. The result
        // is compared with the constant Order, so the check does not depend on what the call
        // leaves in the copy.
        std::size_t order[10];
        for (std::size_t i = 0; i < 10; ++i)
            order[i] = Order[i];

        large_item_reorder(items, order, 10);

        EXPECT_SEQUENCE_EQ(10, Order, items);
    }
}

TEST_SUITE(Foundation_Math_Permutation_Tables)
{
    TEST_CASE(FaurePermutations_MatchFaureQMCPermutationForTheFirst100Primes)
    {
        bool same = true;

        for (std::size_t i = 0; i < FaurePermutationCount; ++i)
        {
            const std::size_t base = Primes[i];
            std::vector<std::size_t> perm(base);
            faure_qmc_permutation(base, perm.data());

            for (std::size_t d = 0; d < base; ++d)
                same = same && FaurePermutations[i][d] == perm[d];

            // Zero must map to zero: in a scrambled radical inverse the endless leading zero
            // digits then add nothing to the sum.
            same = same && FaurePermutations[i][0] == 0 && is_permutation(base, FaurePermutations[i]);
        }

        EXPECT_TRUE(same);
    }

    TEST_CASE(PrimesFaurePermutations_PairsEachPrimeWithItsPermutation)
    {
        EXPECT_EQ(2, PrimesFaurePermutations[0].m_prime);
        // 541 is the 100th prime, so index 99 must hold it if the table is in step with the list
        // of primes.
        EXPECT_EQ(541, PrimesFaurePermutations[99].m_prime);
        EXPECT_EQ(FaurePermutations[99], PrimesFaurePermutations[99].m_perm);
    }

    TEST_CASE(LargeItemReorder_GivenFixedPoints_LeavesThemInPlace)
    {
        // Slots 0 and 3 map to themselves while 1 and 2 swap, which mixes cycles of length one
        // with a longer one. The items start at 10 so that a value cannot be mistaken for an
        // index.
        static const std::size_t Order[] = { 0, 2, 1, 3 };
        static const std::size_t Expected[] = { 10, 12, 11, 13 };

        std::size_t items[4] = { 10, 11, 12, 13 };
        std::size_t tags[4] = { 0 };
        large_item_reorder(items, tags, Order, 4);

        EXPECT_ARRAY_EQ(Expected, items);
    }

    TEST_CASE(NoisePermutations_AreRepeatedPermutationsOf0To255)
    {
        bool valid = true;

        for (std::size_t t = 0; t < noise_impl::PermutationTableCount; ++t)
        {
            const std::size_t* perm = noise_impl::g_perms + t * noise_impl::PermutationTableSize;
            valid = valid && is_permutation(256, perm);

            for (std::size_t i = 0; i < 256; ++i)
                valid = valid && perm[256 + i] == perm[i];
        }

        EXPECT_TRUE(valid);
    }

    // Reference entries from an independent transcription of SFMT-19937 seeded with 5489.
    TEST_CASE(NoisePermutations_MatchReferenceEntries)
    {
        const std::size_t ExpectedFirst[8] = { 2, 4, 248, 193, 123, 73, 183, 218 };
        const std::size_t ExpectedLast[8] = { 104, 18, 180, 116, 246, 172, 190, 61 };

        const std::size_t* first = noise_impl::g_perms;
        // Skips three whole tables and 248 entries, which lands on entries 248 to 255 of the
        // fourth table, the end of its first run of 256.
        const std::size_t* last = noise_impl::g_perms + 3 * noise_impl::PermutationTableSize + 248;

        EXPECT_SEQUENCE_EQ(8, ExpectedFirst, first);
        EXPECT_SEQUENCE_EQ(8, ExpectedLast, last);
    }
}
