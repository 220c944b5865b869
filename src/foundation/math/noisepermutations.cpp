/*
 * Fills the noise hash tables from a static object's constructor, shuffling each one with a
 * fixed-seed generator.
 */
#include "foundation/math/noisepermutations.h"

#include "foundation/math/rng/simdmersennetwister.h"

namespace foundation {
namespace noise_impl {

std::size_t g_perms[PermutationTableCount * PermutationTableSize];

InitializePermutations::InitializePermutations()
{
    const std::size_t Half = PermutationTableSize / 2;

    // One generator runs through all the tables, so each shuffle continues the sequence; another
    // seed would change every noise pattern.
    SimdMersenneTwister rng(5489);

    for (std::size_t t = 0; t < PermutationTableCount; ++t)
    {
        std::size_t* perm = g_perms + t * PermutationTableSize;

        for (std::size_t i = 0; i < Half; ++i)
            perm[i] = i;

        for (std::size_t j = 0; j + 1 < Half; ++j)
        {
            // A uniform index in [j, 256).
            const double u = rng.rand_uint32() * (1.0 / 4294967296.0);
            // For j = 0 and u = 0.5 this picks 128. As u stays below 1, k stays below 256;
            // including j lets an entry keep its place.
            const std::size_t k = static_cast<std::size_t>((1.0 - u) * static_cast<double>(j) + u * static_cast<double>(Half));

            const std::size_t tmp = perm[j];
            perm[j] = perm[k];
            perm[k] = tmp;
        }

        for (std::size_t i = 0; i < Half; ++i)
            perm[Half + i] = perm[i];
    }
}

namespace
{
    InitializePermutations initialize_permutations;
}

}   // namespace noise_impl
}   // namespace foundation
