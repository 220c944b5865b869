#pragma once

#include <cstdarg>
#include <cstddef>

namespace foundation
{

// The system's own printf-style formatter, so that texts are the same on every platform.
// Returns the length of the complete output, or -1 on failure.
int portable_vsnprintf(char* buffer, const std::size_t size, const char* format, va_list args);

int portable_snprintf(char* buffer, const std::size_t size, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Formats into a new buffer allocated with malloc(); the caller frees it.
int portable_vasprintf(char** result, const char* format, va_list args);

}   // namespace foundation
