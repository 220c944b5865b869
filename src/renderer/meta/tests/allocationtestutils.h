#pragma once

#include <dlfcn.h>

#include <cstdint>

namespace renderer {
namespace allocation_test {

// The heap allocations made so far by the calling thread, as the test driver counts
// them; null in a process whose driver does not count.
typedef std::uint64_t (*AllocationCounter)();

inline AllocationCounter thread_allocation_counter()
{
    return reinterpret_cast<AllocationCounter>(dlsym(RTLD_DEFAULT, "lanterrow_thread_allocation_count"));
}

}   // namespace allocation_test
}   // namespace renderer
