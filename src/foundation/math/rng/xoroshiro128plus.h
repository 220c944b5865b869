#pragma once

#include <cstdint>

namespace foundation
{

//
// xoroshiro128+, the renderer's per-path random number generator.
//

class Xoroshiro128plus
{
  public:
    Xoroshiro128plus(
        const std::uint64_t s0 = 0x46961b5e381bce6eULL,
        const std::uint64_t s1 = 0x55897310023cae21ULL)
      : m_s0(s0)
      , m_s1(s1)
    {
    }

    // The sum of the two state words, then one step.
    std::uint64_t rand_uint64()
    {
        const std::uint64_t s0 = m_s0;
        std::uint64_t s1 = m_s1;
        const std::uint64_t result = s0 + s1;

        s1 ^= s0;
        m_s0 = rotl(s0, 55) ^ s1 ^ (s1 << 14);
        m_s1 = rotl(s1, 36);

        return result;
    }

    // The high 32 bits of one 64-bit output.
    std::uint32_t rand_uint32()
    {
        return static_cast<std::uint32_t>(rand_uint64() >> 32);
    }

  private:
    std::uint64_t m_s0;
    std::uint64_t m_s1;

    static std::uint64_t rotl(const std::uint64_t x, const int k)
    {
        return (x << k) | (x >> (64 - k));
    }
};

}   // namespace foundation
