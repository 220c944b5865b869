#pragma once

#include <cstdint>

namespace foundation
{

//
// A pointer sharing one 64-bit word with a 16-bit stamp. x86-64 addresses are
// canonical (bits 48 to 63 copy bit 47), so the low 48 bits are enough to
// rebuild the pointer; the stamp lives in the high 16 bits.
//

template <typename T>
class StampedPtr
{
  public:
    explicit StampedPtr(T* ptr, const std::uint16_t stamp = 0)
      : m_word(
            (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(ptr)) & PointerMask) |
            (static_cast<std::uint64_t>(stamp) << 48))
    {
    }

    T* get_ptr() const
    {
        // Sign-extend bit 47 over the stamp bits.
        return reinterpret_cast<T*>(static_cast<std::intptr_t>(
            static_cast<std::int64_t>(m_word << 16) >> 16));
    }

    std::uint16_t get_stamp() const
    {
        return static_cast<std::uint16_t>(m_word >> 48);
    }

    void set_stamp(const std::uint16_t stamp)
    {
        m_word = (m_word & PointerMask) | (static_cast<std::uint64_t>(stamp) << 48);
    }

  private:
    static constexpr std::uint64_t PointerMask = (std::uint64_t(1) << 48) - 1;

    std::uint64_t m_word;
};

}   // namespace foundation
