#pragma once

#include <cstddef>

//
// Memory-tracking hooks, called by the allocation helpers and the desktop application.
// They record nothing in this system.
//

void start_memory_tracking();
void stop_memory_tracking();

void log_allocation(const void* ptr, const std::size_t size);
void log_allocation_failure(const std::size_t size);
void log_deallocation(const void* ptr);
