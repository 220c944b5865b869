#include "foundation/utility/arena.h"

#include "foundation/core/exceptions/exception.h"

namespace foundation
{

void* Arena::allocate(const std::size_t size)
{
    // Compared with what is left, not by the end pointer, so that a huge size cannot wrap.
    // The rest of the block is a multiple of 16 bytes: a piece that fits still fits once
    // rounded up.
    const std::size_t available = static_cast<std::size_t>(m_storage + Capacity - m_current);
    if (size > available)
        throw Exception("out of arena memory");

    void* piece = m_current;
    m_current += (size + 15) & ~std::size_t(15);
    return piece;
}

}   // namespace foundation
