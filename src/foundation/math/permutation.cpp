/*
 * Pairs the tabulated Faure permutations with their primes during static initialization, and
 * checks or generates digit permutations in arrays supplied by the caller.
 */
#include "foundation/math/permutation.h"

#include "foundation/math/primes.h"

#include <vector>

namespace foundation
{

PrimeFaurePermutation PrimesFaurePermutations[FaurePermutationCount];

namespace
{
    struct InitializePrimesFaurePermutations
    {
        InitializePrimesFaurePermutations()
        {
            for (std::size_t i = 0; i < FaurePermutationCount; ++i)
            {
                PrimesFaurePermutations[i].m_prime = Primes[i];
                // Only the pointer is stored, so the entry shares the tabulated values.
                PrimesFaurePermutations[i].m_perm = FaurePermutations[i];
            }
        }
    };

    InitializePrimesFaurePermutations initialize_primes_faure_permutations;
}

bool is_permutation(const std::size_t size, const std::size_t perm[])
{
    std::vector<bool> seen(size, false);

    for (std::size_t i = 0; i < size; ++i)
    {
        const std::size_t value = perm[i];

        // The range test must come first, as it guards the index into seen. With no repeats, size
        // values in range cover them all; size 0 gives true.
        if (value >= size || seen[value])
            return false;

        seen[value] = true;
    }

    return true;
}

void identity_permutation(const std::size_t size, std::size_t perm[])
{
    for (std::size_t i = 0; i < size; ++i)
        perm[i] = i;
}

void reverse_qmc_permutation(const std::size_t size, std::size_t perm[])
{
    if (size == 0)
        return;

    perm[0] = 0;

    for (std::size_t i = 1; i < size; ++i)
        perm[i] = size - i;
}

// Works in place by recursion down to base 2, so perm needs base entries and a smaller base has no
// end case. Base 4 gives 0, 2, 1, 3 and base 5 gives 0, 3, 2, 1, 4.
void faure_qmc_permutation(const std::size_t base, std::size_t perm[])
{
    if (base == 2)
    {
        perm[0] = 0;
        perm[1] = 1;
        return;
    }

    if (base % 2 == 0)
    {
        // Twice the permutation of the half base, then the same values plus one.
        const std::size_t c = base / 2;
        faure_qmc_permutation(c, perm);

        for (std::size_t i = 0; i < c; ++i)
        {
            // The upper half is written first because it needs perm[i] before it is doubled.
            perm[c + i] = 2 * perm[i] + 1;
            perm[i] = 2 * perm[i];
        }
    }
    else
    {
        // The permutation of base - 1 with its upper values shifted up and c put in the middle.
        const std::size_t c = (base - 1) / 2;
        faure_qmc_permutation(base - 1, perm);

        for (std::size_t i = 0; i < base - 1; ++i)
        {
            if (perm[i] >= c)
                ++perm[i];
        }

        // Moving from the top down copies each value before its slot is overwritten.
        for (std::size_t i = base - 1; i > c; --i)
            perm[i] = perm[i - 1];

        perm[c] = c;
    }
}

}   // namespace foundation
