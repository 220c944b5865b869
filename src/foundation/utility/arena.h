#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>

namespace foundation
{

//
// A rendering thread's scratch memory: a fixed block of 384 KiB inside the object, handed
// out front to back in pieces of multiples of 16 bytes, each starting on a 16-byte
// boundary. Pieces are never given back one by one: the owner rewinds the whole arena
// with clear(), after which every piece handed out before is free again. A request that
// does not fit throws and leaves the arena as it was, so no piece ever reaches past the
// block. Used by one thread; nothing here allocates or locks.
//

class Arena
  : public NonCopyable
{
  public:
    static constexpr std::size_t Capacity = 384 * 1024;

    Arena();

    // Uninitialized storage of at least size bytes. Throws foundation::Exception
    // "out of arena memory" when the rest of the block is too small.
    void* allocate(const std::size_t size);

    // Rewinds to the start of the block.
    void clear();

    // Bytes handed out since the last clear().
    std::size_t get_used_size() const;

  private:
    alignas(16) std::uint8_t    m_storage[Capacity];
    std::uint8_t*               m_current;

    // Out of line: the throw stays off the inlined path.
    [[noreturn]] static void throw_out_of_memory();
};


//
// Arena class implementation.
//

inline Arena::Arena()
  : m_current(m_storage)
{
}

inline void* Arena::allocate(const std::size_t size)
{
    // Compared with what is left, not by the end pointer, so that a huge size cannot wrap.
    // The rest of the block is a multiple of 16 bytes: a piece that fits still fits once
    // rounded up.
    const std::size_t available = static_cast<std::size_t>(m_storage + Capacity - m_current);
    if (size > available)
        throw_out_of_memory();

    void* piece = m_current;
    m_current += (size + 15) & ~std::size_t(15);
    return piece;
}

inline void Arena::clear()
{
    m_current = m_storage;
}

inline std::size_t Arena::get_used_size() const
{
    return static_cast<std::size_t>(m_current - m_storage);
}

}   // namespace foundation
