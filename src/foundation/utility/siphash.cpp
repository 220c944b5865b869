/*
 * Computes a keyed 64-bit hash by mixing the key into four state words, absorbing the input eight
 * bytes at a time with two rounds per block, then running four closing rounds.
 */
#include "foundation/utility/siphash.h"

namespace foundation
{

namespace
{
    // Requires r between 1 and 63: with 0, the right shift would be by the full 64 bits, which is
    // undefined.
    inline std::uint64_t rotl64(const std::uint64_t x, const int r)
    {
        return (x << r) | (x >> (64 - r));
    }

    inline void sipround(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3)
    {
        v0 += v1; v1 = rotl64(v1, 13); v1 ^= v0; v0 = rotl64(v0, 32);
        v2 += v3; v3 = rotl64(v3, 16); v3 ^= v2;
        v0 += v3; v3 = rotl64(v3, 21); v3 ^= v0;
        v2 += v1; v1 = rotl64(v1, 17); v1 ^= v2; v2 = rotl64(v2, 32);
    }
}

std::uint64_t siphash24(
    const void*         data,
    const std::size_t   size,
    const std::uint64_t k0,
    const std::uint64_t k1)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);

    std::uint64_t v0 = 0x736F6D6570736575ull ^ k0;
    std::uint64_t v1 = 0x646F72616E646F6Dull ^ k1;
    std::uint64_t v2 = 0x6C7967656E657261ull ^ k0;
    std::uint64_t v3 = 0x7465646279746573ull ^ k1;

    // Rounds down to a multiple of 8: a size of 13 gives 8, leaving 5 bytes for the last block.
    const std::size_t block_end = size & ~static_cast<std::size_t>(7);

    for (std::size_t i = 0; i < block_end; i += 8)
    {
        // Assembling from the highest byte down puts the first byte lowest, so the hash is the
        // same on any host byte order and the data needs no alignment.
        std::uint64_t m = 0;
        for (int j = 7; j >= 0; --j)
            m = (m << 8) | bytes[i + j];

        v3 ^= m;
        sipround(v0, v1, v2, v3);
        sipround(v0, v1, v2, v3);
        v0 ^= m;
    }

    // Last block: the remaining bytes, and the size modulo 256 in the top byte.
    std::uint64_t b = static_cast<std::uint64_t>(size) << 56;
    // At most 7 bytes are added, so the top byte keeps the size. When the size is a multiple of 8
    // nothing is added, yet the block is still absorbed.
    for (std::size_t j = 0; j < (size & 7); ++j)
        b |= static_cast<std::uint64_t>(bytes[block_end + j]) << (8 * j);

    v3 ^= b;
    sipround(v0, v1, v2, v3);
    sipround(v0, v1, v2, v3);
    v0 ^= b;

    v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        sipround(v0, v1, v2, v3);

    return v0 ^ v1 ^ v2 ^ v3;
}

}   // namespace foundation
