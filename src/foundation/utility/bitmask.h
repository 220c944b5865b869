/*
 * Packs a width by height grid of flags into one heap array of bytes, eight flags to a byte. Every
 * access to a single flag combines byte_index(), which finds the byte, with bit(), which gives the
 * mask inside it. The array is not initialised on construction, so clear() without arguments has
 * to run before flags are read.
 */
#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foundation
{

//
// A two-dimensional mask of single bits. Each row starts on a byte boundary;
// bit (x, y) is bit x % 8 of byte y * bytes-per-row + x / 8. No bounds checks.
//

class BitMask2
  : public NonCopyable
{
  public:
    BitMask2(const std::size_t width, const std::size_t height)
      : m_width(width)
      , m_height(height)
      , m_row_size((width + 7) / 8)
      , m_bits(new std::uint8_t[m_row_size * height])
    {
    }

    ~BitMask2()
    {
        delete[] m_bits;
    }

    std::size_t get_width() const { return m_width; }
    std::size_t get_height() const { return m_height; }

    void clear()
    {
        std::memset(m_bits, 0, m_row_size * m_height);
    }

    bool get(const std::size_t x, const std::size_t y) const
    {
        return (m_bits[byte_index(x, y)] & bit(x)) != 0;
    }

    bool is_set(const std::size_t x, const std::size_t y) const
    {
        return get(x, y);
    }

    bool is_clear(const std::size_t x, const std::size_t y) const
    {
        return !get(x, y);
    }

    void set(const std::size_t x, const std::size_t y)
    {
        m_bits[byte_index(x, y)] |= bit(x);
    }

    void clear(const std::size_t x, const std::size_t y)
    {
        // The complement is computed as an int, hence the cast back to a byte.
        m_bits[byte_index(x, y)] &= static_cast<std::uint8_t>(~bit(x));
    }

  private:
    const std::size_t   m_width;
    const std::size_t   m_height;
    const std::size_t   m_row_size;
    std::uint8_t*       m_bits;

    std::size_t byte_index(const std::size_t x, const std::size_t y) const
    {
        // With a width of 10, bit (9, 3) lies in byte 3 * 2 + 9 / 8 = 7, under the mask 1 << 1 =
        // 2.
        return y * m_row_size + x / 8;
    }

    static std::uint8_t bit(const std::size_t x)
    {
        return static_cast<std::uint8_t>(1u << (x % 8));
    }
};

}   // namespace foundation
