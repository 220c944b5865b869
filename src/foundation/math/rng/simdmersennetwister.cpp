/*
 * Seeds a SIMD-oriented Mersenne twister and regenerates its state in place with SSE2, as 156
 * blocks of four 32-bit words. Seeding writes single words and ends with period_certification(),
 * which adjusts the state where the full period needs it. update_state() goes through the same
 * memory with aligned 128-bit loads and stores, so m_state must lie on a 16-byte boundary.
 */
#include "foundation/math/rng/simdmersennetwister.h"

#include <emmintrin.h>

#include <cstring>

namespace foundation
{

namespace
{
    const int N = 156;
    const int Pos1 = 122;
    const int SL1 = 18;
    const int SL2 = 1;
    const int SR1 = 11;
    const int SR2 = 1;
    const std::uint32_t Parity[4] = { 0x00000001U, 0x00000000U, 0x00000000U, 0x13c9e684U };

    // SL2 and SR2 count bytes and shift the whole block; SL1 and SR1 count bits and shift each
    // 32-bit word separately.
    inline __m128i recursion(const __m128i a, const __m128i b, const __m128i c, const __m128i d, const __m128i mask)
    {
        const __m128i x = _mm_slli_si128(a, SL2);
        const __m128i y = _mm_srli_si128(c, SR2);
        const __m128i z = _mm_and_si128(_mm_srli_epi32(b, SR1), mask);
        const __m128i w = _mm_slli_epi32(d, SL1);
        return _mm_xor_si128(_mm_xor_si128(_mm_xor_si128(a, x), _mm_xor_si128(z, y)), w);
    }

    inline std::uint32_t mix1(const std::uint32_t x)
    {
        return (x ^ (x >> 27)) * 1664525U;
    }

    inline std::uint32_t mix2(const std::uint32_t x)
    {
        return (x ^ (x >> 27)) * 1566083941U;
    }
}

SimdMersenneTwister::SimdMersenneTwister(const std::uint32_t seed)
{
    init_state(seed);
}

SimdMersenneTwister::SimdMersenneTwister(const std::uint32_t init_key[], const int key_length)
{
    init_array_state(init_key, key_length);
}

void SimdMersenneTwister::init_state(const std::uint32_t seed)
{
    m_state[0] = seed;

    for (int i = 1; i < N32; ++i)
        m_state[i] = 1812433253U * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);

    m_index = N32;
    period_certification();
}

void SimdMersenneTwister::init_array_state(const std::uint32_t init_key[], const int key_length)
{
    const int size = N32;
    const int lag = 11;
    const int mid = (size - lag) / 2;

    std::memset(m_state, 0x8b, sizeof(m_state));

    // Large enough to use the whole key and to visit each state word at least once; the step for
    // word 0 below counts as the first.
    int count = key_length + 1 > N32 ? key_length + 1 : N32;

    std::uint32_t r = mix1(m_state[0] ^ m_state[mid] ^ m_state[N32 - 1]);
    m_state[mid] += r;
    // With the length mixed in, a key and the same key with zeros appended diverge here.
    r += static_cast<std::uint32_t>(key_length);
    m_state[mid + lag] += r;
    m_state[0] = r;
    --count;

    int i = 1;
    int j = 0;

    for (; j < count && j < key_length; ++j)
    {
        r = mix1(m_state[i] ^ m_state[(i + mid) % N32] ^ m_state[(i + N32 - 1) % N32]);
        m_state[(i + mid) % N32] += r;
        r += init_key[j] + static_cast<std::uint32_t>(i);
        m_state[(i + mid + lag) % N32] += r;
        m_state[i] = r;
        i = (i + 1) % N32;
    }

    for (; j < count; ++j)
    {
        r = mix1(m_state[i] ^ m_state[(i + mid) % N32] ^ m_state[(i + N32 - 1) % N32]);
        m_state[(i + mid) % N32] += r;
        r += static_cast<std::uint32_t>(i);
        m_state[(i + mid + lag) % N32] += r;
        m_state[i] = r;
        i = (i + 1) % N32;
    }

    // i carries on from the loops above, and N32 steps visit each word once. Sums and XORs trade
    // places with respect to those loops.
    for (j = 0; j < N32; ++j)
    {
        r = mix2(m_state[i] + m_state[(i + mid) % N32] + m_state[(i + N32 - 1) % N32]);
        m_state[(i + mid) % N32] ^= r;
        r -= static_cast<std::uint32_t>(i);
        m_state[(i + mid + lag) % N32] ^= r;
        m_state[i] = r;
        i = (i + 1) % N32;
    }

    m_index = N32;
    period_certification();
}

void SimdMersenneTwister::period_certification()
{
    std::uint32_t inner = 0;

    for (int i = 0; i < 4; ++i)
        inner ^= m_state[i] & Parity[i];

    // Folds all 32 bits onto bit 0, which ends as their parity: binary 101 gives 0, 111 gives 1.
    for (int shift = 16; shift > 0; shift >>= 1)
        inner ^= inner >> shift;

    // Off the full period: flip the lowest bit of the parity vector (bit 0 of word 0).
    if ((inner & 1U) == 0)
        m_state[0] ^= 1U;
}

void SimdMersenneTwister::update_state()
{
    __m128i* state = reinterpret_cast<__m128i*>(m_state);
    // The highest word comes first in this call, so 0xdfffffef masks word 0.
    const __m128i mask = _mm_set_epi32(
        static_cast<int>(0xbffffff6U), static_cast<int>(0xbffaffffU),
        static_cast<int>(0xddfecb7fU), static_cast<int>(0xdfffffefU));

    // The recursion needs the two preceding blocks, which for block 0 are the last two of the old
    // state.
    __m128i r1 = _mm_load_si128(&state[N - 2]);
    __m128i r2 = _mm_load_si128(&state[N - 1]);

    int i = 0;

    for (; i < N - Pos1; ++i)
    {
        const __m128i r = recursion(_mm_load_si128(&state[i]), _mm_load_si128(&state[i + Pos1]), r1, r2, mask);
        _mm_store_si128(&state[i], r);
        r1 = r2;
        r2 = r;
    }

    // From i = 34 on, the second operand comes from blocks already regenerated; i = 34 reads block
    // 0.
    for (; i < N; ++i)
    {
        const __m128i r = recursion(_mm_load_si128(&state[i]), _mm_load_si128(&state[i + Pos1 - N]), r1, r2, mask);
        _mm_store_si128(&state[i], r);
        r1 = r2;
        r2 = r;
    }
}

}   // namespace foundation
