#pragma once

#include <cstdint>

namespace foundation
{

//
// SFMT-19937, the SIMD-oriented Fast Mersenne Twister, as in its reference
// implementation. Its outputs are the state words themselves, untempered.
//

class SimdMersenneTwister
{
  public:
    // Seed the state from one integer.
    explicit SimdMersenneTwister(const std::uint32_t seed = 5489);

    // Seed the state from an array of integers.
    SimdMersenneTwister(const std::uint32_t init_key[], const int key_length);

    // The seedings of the two constructors; each restarts the sequence.
    void init_state(const std::uint32_t seed);
    void init_array_state(const std::uint32_t init_key[], const int key_length);

    // Force the state onto the full period of the generator.
    void period_certification();

    // Regenerate the 156 128-bit words of the state block.
    void update_state();

    // The next 32-bit output.
    std::uint32_t rand_uint32();

  private:
    static constexpr int N32 = 624;

    // 156 words of 128 bits; word 4k + i is lane i of 128-bit word k.
    alignas(16) std::uint32_t   m_state[N32];
    int                         m_index;
};


//
// Implementation.
//

inline std::uint32_t SimdMersenneTwister::rand_uint32()
{
    if (m_index >= N32)
    {
        update_state();
        m_index = 0;
    }

    return m_state[m_index++];
}

}   // namespace foundation
