/*
 * Turns byte sequences into 128-bit or 32-bit hash values. Both hashes consume whole blocks first,
 * then the leftover tail bytes, then the length, and finish with a bit-mixing step. The 128-bit
 * class keeps two 64-bit lanes as its whole state, and an append starts from them and stores the
 * finished lanes back. Since the finish runs at the end of each append, the split of the data
 * matters: appending "ab" and then "c" is a different computation from appending "abc".
 */
#include "foundation/utility/murmurhash.h"

#include <cstdio>
#include <ostream>

namespace foundation
{

namespace
{
    inline std::uint64_t rotl64(const std::uint64_t x, const int r)
    {
        // The count must lie between 1 and 63, because a shift by the full 64 bits is undefined.
        return (x << r) | (x >> (64 - r));
    }

    inline std::uint32_t rotl32(const std::uint32_t x, const int r)
    {
        return (x << r) | (x >> (32 - r));
    }

    inline std::uint32_t load32_le(const std::uint8_t* p)
    {
        // Bytes are widened before the shift: a plain p[3] would be promoted to a signed int, and
        // a high bit moved by 24 would not fit it.
        return
            static_cast<std::uint32_t>(p[0]) |
            static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 |
            static_cast<std::uint32_t>(p[3]) << 24;
    }

    inline std::uint32_t fmix32(std::uint32_t h)
    {
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }

    inline std::uint64_t load64_le(const std::uint8_t* p)
    {
        std::uint64_t result = 0;
        // Runs from the last byte down, so p[0] ends in the lowest 8 bits whatever the byte order
        // of the host.
        for (int i = 7; i >= 0; --i)
            result = (result << 8) | p[i];
        return result;
    }

    inline std::uint64_t fmix64(std::uint64_t k)
    {
        k ^= k >> 33;
        k *= 0xFF51AFD7ED558CCDull;
        k ^= k >> 33;
        k *= 0xC4CEB9FE1A85EC53ull;
        k ^= k >> 33;
        return k;
    }
}

MurmurHash::MurmurHash()
  : m_h1(0)
  , m_h2(0)
{
}

MurmurHash& MurmurHash::append(const void* data, const std::size_t size)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    const int length = static_cast<int>(size);
    const int block_count = length / 16;

    std::uint64_t h1 = m_h1;
    std::uint64_t h2 = m_h2;

    const std::uint64_t c1 = 0x87C37B91114253D5ull;
    const std::uint64_t c2 = 0x4CF5AD432745937Full;

    for (int i = 0; i < block_count; ++i)
    {
        std::uint64_t k1 = load64_le(bytes + i * 16);
        std::uint64_t k2 = load64_le(bytes + i * 16 + 8);

        k1 *= c1; k1 = rotl64(k1, 31); k1 *= c2; h1 ^= k1;
        h1 = rotl64(h1, 27); h1 += h2; h1 = h1 * 5 + 0x52DCE729;

        k2 *= c2; k2 = rotl64(k2, 33); k2 *= c1; h2 ^= k2;
        h2 = rotl64(h2, 31); h2 += h1; h2 = h2 * 5 + 0x38495AB5;
    }

    const std::uint8_t* tail = bytes + block_count * 16;
    const int tail_size = length & 15;

    std::uint64_t k1 = 0;
    std::uint64_t k2 = 0;

    // With 11 tail bytes, this loop puts bytes 10, 9 and 8 into k2 at shifts 16, 8 and 0, and the
    // loop for k1 takes bytes 7 to 0.
    for (int i = tail_size - 1; i >= 8; --i)
        k2 ^= static_cast<std::uint64_t>(tail[i]) << ((i - 8) * 8);

    if (tail_size > 8)
    {
        k2 *= c2; k2 = rotl64(k2, 33); k2 *= c1; h2 ^= k2;
    }

    for (int i = (tail_size < 8 ? tail_size : 8) - 1; i >= 0; --i)
        k1 ^= static_cast<std::uint64_t>(tail[i]) << (i * 8);

    if (tail_size > 0)
    {
        k1 *= c1; k1 = rotl64(k1, 31); k1 *= c2; h1 ^= k1;
    }

    // Zero tail bytes leave k1 and k2 unchanged, so the length is what tells one zero byte from
    // two.
    h1 ^= static_cast<std::uint64_t>(length);
    h2 ^= static_cast<std::uint64_t>(length);

    h1 += h2;
    h2 += h1;

    h1 = fmix64(h1);
    h2 = fmix64(h2);

    h1 += h2;
    h2 += h1;

    m_h1 = h1;
    m_h2 = h2;

    return *this;
}

std::string MurmurHash::to_string() const
{
    // Two lanes of 16 digits and the terminator make 33 characters; zero padding keeps the width
    // fixed.
    char buffer[33];
    std::snprintf(buffer, sizeof(buffer), "%016llx%016llx",
        static_cast<unsigned long long>(m_h1),
        static_cast<unsigned long long>(m_h2));
    return buffer;
}

std::ostream& operator<<(std::ostream& s, const MurmurHash& hash)
{
    return s << hash.to_string();
}

void MurmurHash3_x86_32(const void* key, const int len, const std::uint32_t seed, void* out)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(key);
    const int block_count = len / 4;

    const std::uint32_t c1 = 0xCC9E2D51u;
    const std::uint32_t c2 = 0x1B873593u;

    std::uint32_t h1 = seed;

    for (int i = 0; i < block_count; ++i)
    {
        std::uint32_t k1 = load32_le(bytes + i * 4);

        k1 *= c1; k1 = rotl32(k1, 15); k1 *= c2;
        h1 ^= k1;
        h1 = rotl32(h1, 13); h1 = h1 * 5 + 0xE6546B64u;
    }

    const std::uint8_t* tail = bytes + block_count * 4;
    std::uint32_t k1 = 0;

    // A length of 7 gives one block and three tail bytes, entering at case 3 and falling through
    // to the mix in case 1. A multiple of 4 matches no case and leaves h1 alone.
    switch (len & 3)
    {
      case 3: k1 ^= static_cast<std::uint32_t>(tail[2]) << 16; [[fallthrough]];
      case 2: k1 ^= static_cast<std::uint32_t>(tail[1]) << 8; [[fallthrough]];
      case 1: k1 ^= tail[0];
        k1 *= c1; k1 = rotl32(k1, 15); k1 *= c2;
        h1 ^= k1;
    }

    h1 ^= static_cast<std::uint32_t>(len);
    h1 = fmix32(h1);

    // A byte copy puts no alignment requirement on out.
    std::memcpy(out, &h1, sizeof(h1));
}

}   // namespace foundation
