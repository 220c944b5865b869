#pragma once

#include <cstddef>
#include <cstdint>

namespace foundation
{

// SipHash-2-4 of the bytes under the 128-bit key (k0, k1): k0 holds the key's
// first eight bytes read as a little-endian number, k1 the last eight.
std::uint64_t siphash24(
    const void*         data,
    const std::size_t   size,
    const std::uint64_t k0,
    const std::uint64_t k1);

}   // namespace foundation
