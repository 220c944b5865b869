#pragma once

#include <cstddef>

namespace foundation
{

// The first 1,000 prime numbers, from 2 to 7919; entry i is the base of base index i.
const std::size_t PrimeCount = 1000;
extern const std::size_t Primes[PrimeCount];

}   // namespace foundation
