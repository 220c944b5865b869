#pragma once

#include <cstdint>

namespace foundation
{

//
// Marsaglia's 64-bit xorshift generator (shifts 13, 7, 17).
//

class Xorshift64
{
  public:
    explicit Xorshift64(const std::uint64_t state = 88172645463325252ULL)
      : m_state(state)
    {
    }

    // The upper 32 bits of the new state.
    std::uint32_t rand_uint32()
    {
        std::uint64_t x = m_state;
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        m_state = x;
        return static_cast<std::uint32_t>(x >> 32);
    }

  private:
    std::uint64_t m_state;
};

}   // namespace foundation
