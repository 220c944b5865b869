#pragma once

#include <cstdint>

namespace foundation
{

//
// PCG-XSH-RR: a 64-bit linear congruential state, 32-bit outputs through a
// xorshift and a random rotation of the old state.
//

class PCG
{
  public:
    PCG(
        const std::uint64_t state = 0xea1b84321029ee21ULL,
        const std::uint64_t increment = 0xb47c73972972b7b7ULL)
      : m_state(state)
      , m_increment(increment | 1)
    {
    }

    std::uint32_t rand_uint32()
    {
        const std::uint64_t old_state = m_state;
        m_state = old_state * 6364136223846793005ULL + m_increment;

        const std::uint32_t xorshifted = static_cast<std::uint32_t>(((old_state >> 18) ^ old_state) >> 27);
        const std::uint32_t rotation = static_cast<std::uint32_t>(old_state >> 59);
        return (xorshifted >> rotation) | (xorshifted << ((32 - rotation) & 31));
    }

  private:
    std::uint64_t m_state;
    std::uint64_t m_increment;
};

}   // namespace foundation
