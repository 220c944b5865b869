#pragma once

#include <cstdint>

namespace foundation
{

//
// A 32-bit linear congruential generator: fast and of low quality.
//

class LCG
{
  public:
    explicit LCG(const std::uint32_t state = 0)
      : m_state(state)
    {
    }

    std::uint32_t rand_uint32()
    {
        m_state = m_state * 2147001325U + 715136305U;
        return m_state;
    }

  private:
    std::uint32_t m_state;
};

}   // namespace foundation
