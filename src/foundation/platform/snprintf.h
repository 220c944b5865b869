#pragma once

#include <cstdarg>
#include <cstddef>

namespace foundation
{

// The system's own printf-style formatter, so that texts are the same on every platform.
// Writes at most size - 1 characters and a terminating zero (nothing when buffer is null
// or size is 0) and returns the length of the complete output, even when it was cut.
// Floating-point values print their exact decimal digits, whatever their size. Returns -1
// with errno set to EOVERFLOW when a width or a precision overflows, or to ERANGE when the
// output exceeds 2147483646 characters; the buffer then holds what was formatted so far.
int portable_vsnprintf(char* buffer, const std::size_t size, const char* format, va_list args);

int portable_snprintf(char* buffer, const std::size_t size, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Formats into a new buffer allocated with malloc(); the caller frees it. Returns the
// length, or -1 (result unchanged when formatting fails, null when allocation fails).
int portable_vasprintf(char** result, const char* format, va_list args);

}   // namespace foundation
