#pragma once

#include <cstddef>
#include <cstring>

namespace foundation
{

// Copy a text into a fixed buffer of the given capacity, cutting it after
// capacity - 1 characters; the last character of the buffer is always NUL.
inline void copy_to_fixed_buffer(char* buffer, const std::size_t capacity, const char* text)
{
    std::strncpy(buffer, text, capacity - 1);
    buffer[capacity - 1] = '\0';
}

}   // namespace foundation
