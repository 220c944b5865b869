/*
 * Gives each hook an empty body, so calls have no effect in any order.
 */
#include "foundation/utility/memorytracking.h"

void start_memory_tracking()
{
}

void stop_memory_tracking()
{
}

void log_allocation(const void* ptr, const std::size_t size)
{
}

void log_allocation_failure(const std::size_t size)
{
}

void log_deallocation(const void* ptr)
{
}
