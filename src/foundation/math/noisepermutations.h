#pragma once

#include <cstddef>

namespace foundation {
namespace noise_impl {

//
// The hash permutations of gradient noise: four tables of 512 entries, one after
// the other. In each, entries 0 to 255 are a permutation of 0 to 255 drawn when
// the library loads (the same in every run) and entries 256 to 511 repeat them,
// so that perm[perm[i] + j] with i, j below 256 needs no wrapping. Noise reads
// the first table.
//

const std::size_t PermutationTableCount = 4;
const std::size_t PermutationTableSize = 512;

extern std::size_t g_perms[PermutationTableCount * PermutationTableSize];

// Fills g_perms; the library constructs one instance when it loads.
class InitializePermutations
{
  public:
    InitializePermutations();
};

}   // namespace noise_impl
}   // namespace foundation
