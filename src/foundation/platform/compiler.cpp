/*
 * Gives the compiler's name and version as literals chosen while compiling, with "unknown" for
 * compilers other than clang and gcc.
 */
#include "foundation/platform/compiler.h"

// Two steps, since # alone would quote the macro's name, not its value.
#define FOUNDATION_STRINGIFY_(x) #x
#define FOUNDATION_STRINGIFY(x) FOUNDATION_STRINGIFY_(x)

namespace foundation
{

const char* Compiler::get_compiler_name()
{
#if defined(__clang__)
    // Clang defines __GNUC__ too, so it is tested first.
    return "clang";
#elif defined(__GNUC__)
    return "gcc";
#else
    return "unknown";
#endif
}

const char* Compiler::get_compiler_version()
{
#if defined(__clang__)
    return FOUNDATION_STRINGIFY(__clang_major__) "." FOUNDATION_STRINGIFY(__clang_minor__) "." FOUNDATION_STRINGIFY(__clang_patchlevel__);
#elif defined(__GNUC__)
    return FOUNDATION_STRINGIFY(__GNUC__) "." FOUNDATION_STRINGIFY(__GNUC_MINOR__) "." FOUNDATION_STRINGIFY(__GNUC_PATCHLEVEL__);
#else
    return "unknown";
#endif
}

}   // namespace foundation
