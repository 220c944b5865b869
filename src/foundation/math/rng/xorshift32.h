/*
 * Advances one 32-bit word by three xor-shifts and returns that new state itself; zero maps to
 * zero, so the state must be non-zero.
 */
#pragma once

#include <cstdint>

namespace foundation
{

//
// Marsaglia's 32-bit xorshift generator (shifts 13, 17, 5).
//

class Xorshift32
{
  public:
    explicit Xorshift32(const std::uint32_t state = 2463534242U)
      : m_state(state)
    {
    }

    std::uint32_t rand_uint32()
    {
        std::uint32_t x = m_state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        m_state = x;
        return x;
    }

  private:
    std::uint32_t m_state;
};

}   // namespace foundation
