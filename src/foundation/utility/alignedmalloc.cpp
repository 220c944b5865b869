#include "foundation/utility/alignedmalloc.h"

#include "foundation/utility/memorytracking.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace foundation
{

namespace
{
    const std::size_t HugePageSize = std::size_t(2) << 20;
    const std::size_t LargeBlockSize = 2 * HugePageSize;
}

void* aligned_malloc(const std::size_t size, std::size_t alignment)
{
    if (alignment == 0)
        alignment = 16;

    // Room for the alignment and for the address of the block in front of the result;
    // a size so large that the total would wrap around fails like an exhausted heap.
    const std::size_t total = size + alignment + 7;
    void* block = total > size ? std::malloc(total) : nullptr;

    if (block == nullptr)
    {
        log_allocation_failure(total);
        return nullptr;
    }

    const std::uintptr_t address =
        (reinterpret_cast<std::uintptr_t>(block) + alignment + 7) & ~static_cast<std::uintptr_t>(alignment - 1);
    void* result = reinterpret_cast<void*>(address);

    // Alignments below 8 may leave the slot misaligned for a pointer: copy bytes.
    std::memcpy(static_cast<char*>(result) - sizeof(void*), &block, sizeof(void*));

    // Large blocks ask for transparent huge pages: the hierarchies that live in them and
    // are walked at random then miss the TLB far less.
    if (size >= LargeBlockSize)
    {
        const std::uintptr_t huge = HugePageSize;
        const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(block) + huge - 1) & ~(huge - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + total) & ~(huge - 1);
        if (begin < end)
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }

    log_allocation(result, total);

    return result;
}

void aligned_free(void* ptr)
{
    if (ptr == nullptr)
        return;

    void* block;
    std::memcpy(&block, static_cast<const char*>(ptr) - sizeof(void*), sizeof(void*));
    std::free(block);

    log_deallocation(ptr);
}

}   // namespace foundation
