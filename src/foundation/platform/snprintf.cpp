#include "foundation/platform/snprintf.h"

#include <cstdio>
#include <cstdlib>

namespace foundation
{

int portable_vsnprintf(char* buffer, const std::size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

int portable_snprintf(char* buffer, const std::size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = portable_vsnprintf(buffer, size, format, args);
    va_end(args);
    return result;
}

int portable_vasprintf(char** result, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = portable_vsnprintf(nullptr, 0, format, copy);
    va_end(copy);

    if (length < 0)
        return -1;

    *result = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (*result == nullptr)
        return -1;

    return portable_vsnprintf(*result, static_cast<std::size_t>(length) + 1, format, args);
}

}   // namespace foundation
