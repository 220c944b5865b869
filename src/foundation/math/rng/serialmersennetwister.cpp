/*
 * Seeds the 624-word state from one integer or from an array, and regenerates it in place a whole
 * block at a time. Both ways of seeding leave m_index at N, so the next draw calls update_state()
 * before it outputs a word. Each regenerated word depends on words before and after it, so the
 * order of the loops matters.
 */
#include "foundation/math/rng/serialmersennetwister.h"

#include <algorithm>

namespace foundation
{

namespace
{
    const int M = 397;
    const std::uint32_t MatrixA = 0x9908b0dfU;
    const std::uint32_t UpperMask = 0x80000000U;
    const std::uint32_t LowerMask = 0x7fffffffU;

    inline std::uint32_t twist(const std::uint32_t source, const std::uint32_t current, const std::uint32_t next)
    {
        const std::uint32_t y = (current & UpperMask) | (next & LowerMask);
        return source ^ (y >> 1) ^ ((y & 1U) != 0 ? MatrixA : 0U);
    }
}

SerialMersenneTwister::SerialMersenneTwister(const std::uint32_t seed)
{
    init_state(seed);
}

SerialMersenneTwister::SerialMersenneTwister(const std::uint32_t init_key[], const int key_length)
{
    init_state(19650218U);

    int i = 1;
    int j = 0;

    // Takes the larger of the two lengths, so a long key is used in full and a short one repeats:
    // with 3 words, j runs 0, 1, 2, 0.
    for (int k = std::max(N, key_length); k > 0; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1664525U)) + init_key[j] + j;

        if (++i >= N)
        {
            m_state[0] = m_state[N - 1];
            i = 1;
        }

        if (++j >= key_length)
            j = 0;
    }

    for (int k = N - 1; k > 0; --k)
    {
        m_state[i] = (m_state[i] ^ ((m_state[i - 1] ^ (m_state[i - 1] >> 30)) * 1566083941U)) - i;

        if (++i >= N)
        {
            m_state[0] = m_state[N - 1];
            i = 1;
        }
    }

    // The most significant bit is 1, which assures a non-zero initial state.
    m_state[0] = 0x80000000U;
    m_index = N;
}

void SerialMersenneTwister::init_state(const std::uint32_t seed)
{
    m_state[0] = seed;

    for (int i = 1; i < N; ++i)
        m_state[i] = 1812433253U * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + static_cast<std::uint32_t>(i);

    m_index = N;
}

void SerialMersenneTwister::update_state()
{
    int i = 0;

    for (; i < N - M; ++i)
        m_state[i] = twist(m_state[i + M], m_state[i], m_state[i + 1]);

    // From i = 227 on, i + M wraps round to words this call has already regenerated; i = 227 reads
    // word 0.
    for (; i < N - 1; ++i)
        m_state[i] = twist(m_state[i + M - N], m_state[i], m_state[i + 1]);

    m_state[N - 1] = twist(m_state[M - 1], m_state[N - 1], m_state[0]);
}

}   // namespace foundation
