#pragma once

#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// Permutations of 0 .. size - 1 and reorderings of arrays by them.
//

// Faure digit permutations of the first 100 primes (2 to 541), one after the
// other; FaurePermutations[i] points to the permutation of Primes[i].
const std::size_t FaurePermutationCount = 100;
const std::size_t FaurePermutationValueCount = 24133;
extern const std::size_t FaurePermutationValues[FaurePermutationValueCount];
extern const std::size_t* const FaurePermutations[FaurePermutationCount];

// The digit pairs of the Faure permutations of Primes[1] to Primes[10] (3 to 31),
// mirrored and permuted: FaurePermutationPairs[i - 1][p], for the permutation perm of
// Primes[i] = b, is perm[p % b] * b + perm[p / b], for p from 0 to b * b - 1.
const std::size_t FaurePermutationPairCount = 10;
extern const std::uint16_t* const FaurePermutationPairs[FaurePermutationPairCount];

// (prime, its Faure permutation) for the first 100 primes, filled when the library loads.
struct PrimeFaurePermutation
{
    std::size_t         m_prime;
    const std::size_t*  m_perm;
};
extern PrimeFaurePermutation PrimesFaurePermutations[FaurePermutationCount];

// True when each of 0 .. size - 1 occurs among the size entries.
bool is_permutation(const std::size_t size, const std::size_t perm[]);

// perm[i] = i.
void identity_permutation(const std::size_t size, std::size_t perm[]);

// perm[0] = 0 and perm[i] = size - i: the digit order reversed, 0 kept in place.
void reverse_qmc_permutation(const std::size_t size, std::size_t perm[]);

// Faure's digit permutation of a base >= 2.
void faure_qmc_permutation(const std::size_t base, std::size_t perm[]);

// A uniformly random permutation drawn from a generator with rand_uint32().
template <typename RNG>
void random_permutation(const std::size_t size, std::size_t perm[], RNG& rng)
{
    identity_permutation(size, perm);

    for (std::size_t i = 0; i + 1 < size; ++i)
    {
        const double u = rng.rand_uint32() * (1.0 / 4294967296.0);
        const std::size_t j = static_cast<std::size_t>(static_cast<double>(i) * (1.0 - u) + static_cast<double>(size) * u);

        const std::size_t tmp = perm[i];
        perm[i] = perm[j];
        perm[j] = tmp;
    }
}

// Item i becomes the former item order[i], through a temporary array of count items.
template <typename Item>
void small_item_reorder(Item items[], Item temp[], const std::size_t order[], const std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        temp[i] = items[order[i]];

    for (std::size_t i = 0; i < count; ++i)
        items[i] = temp[i];
}

// The same reordering in place, following the cycles of order; tags (count
// entries, all 0 on entry) mark the slots already filled.
template <typename Item>
void large_item_reorder(Item items[], std::size_t tags[], const std::size_t order[], const std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if (tags[i] != 0)
            continue;

        const Item saved = items[i];
        std::size_t j = i;
        std::size_t k = order[i];

        while (k != i)
        {
            items[j] = items[k];
            tags[k] = 1;
            j = k;
            k = order[k];
        }

        items[j] = saved;
    }
}

// The same without tags: each followed entry of order is overwritten by the
// all-ones mark, so order is consumed.
template <typename Item>
void large_item_reorder(Item items[], std::size_t order[], const std::size_t count)
{
    const std::size_t Marked = ~std::size_t(0);

    for (std::size_t i = 0; i < count; ++i)
    {
        if (order[i] == Marked)
            continue;

        const Item saved = items[i];
        std::size_t j = i;
        std::size_t k = order[i];

        while (k != i)
        {
            items[j] = items[k];
            const std::size_t next = order[k];
            order[k] = Marked;
            j = k;
            k = next;
        }

        items[j] = saved;
        order[i] = Marked;
    }
}

}   // namespace foundation
