#pragma once

#include <cstdint>

namespace foundation
{

//
// MT19937, the 32-bit Mersenne twister, as in its reference implementation.
//

class SerialMersenneTwister
{
  public:
    // Seed the state from one integer.
    explicit SerialMersenneTwister(const std::uint32_t seed = 5489);

    // Seed the state from an array of integers.
    SerialMersenneTwister(const std::uint32_t init_key[], const int key_length);

    // The seeding of the one-integer constructor; restarts the sequence.
    void init_state(const std::uint32_t seed);

    // Regenerate the 624 words of the state block.
    void update_state();

    // The next tempered 32-bit output.
    std::uint32_t rand_uint32();

  private:
    static constexpr int N = 624;

    std::uint32_t   m_state[N];
    int             m_index;
};


//
// Implementation.
//

inline std::uint32_t SerialMersenneTwister::rand_uint32()
{
    if (m_index >= N)
    {
        update_state();
        m_index = 0;
    }

    std::uint32_t y = m_state[m_index++];

    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    y ^= y >> 18;

    return y;
}

}   // namespace foundation
