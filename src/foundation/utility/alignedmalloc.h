#pragma once

#include <cstddef>

namespace foundation
{

// A block of at least size bytes whose address is a multiple of the alignment (a power
// of two; 0 means 16), or null when the heap is exhausted. The address returned by
// malloc() is kept in the 8 bytes just before the block.
void* aligned_malloc(const std::size_t size, std::size_t alignment = 0);

// Releases a block from aligned_malloc(); null is ignored.
void aligned_free(void* ptr);

}   // namespace foundation
