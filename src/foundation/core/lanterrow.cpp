/*
 * Reports the library's identity as C strings. Names and build data are literals, while the
 * instruction-set text and the combined version text are built once during static initialization
 * and returned as pointers into those strings, which callers must not free.
 */
#include "foundation/core/lanterrow.h"

#include "foundation/utility/string.h"

#include <string>

#ifndef LANTERROW_BUILD_CONFIGURATION
// Used only when the build does not define the macro itself.
#define LANTERROW_BUILD_CONFIGURATION "Release"
#endif

namespace foundation
{

namespace
{
    // Chosen at compile time: the text does not depend on the processor that runs the library.
    struct LibCPUFeaturesString
    {
        std::string m_str;

        LibCPUFeaturesString()
        {
#if defined(__SSE__) && defined(__SSE2__)
            m_str += "SSE SSE2 ";
#endif
#if defined(__SSE3__) && defined(__SSSE3__) && defined(__SSE4_1__) && defined(__SSE4_2__)
            m_str += "SSE3 SSSE3 SSE4.1 SSE4.2 ";
#endif
            // Each group above ends in a blank, so the last one is trimmed: "SSE SSE2 " becomes
            // "SSE SSE2".
            m_str = m_str.empty() ? "base instruction set" : trim_right(m_str, Blanks);
        }
    };

    // Must stay defined before g_synthetic_version, whose constructor reads it; objects in one
    // source file are initialized in order of definition.
    const LibCPUFeaturesString g_lib_cpu_features;

    struct SyntheticVersionString
    {
        std::string m_str;

        SyntheticVersionString()
        {
            m_str = Lanterrow::get_lib_name();
            m_str += " version ";
            m_str += Lanterrow::get_lib_version();

            if (!g_lib_cpu_features.m_str.empty())
                m_str += " (" + g_lib_cpu_features.m_str + ")";
        }
    };

    const SyntheticVersionString g_synthetic_version;
}

const char* Lanterrow::get_lib_name()
{
    return "liblanterrow.so";
}

const char* Lanterrow::get_lib_version()
{
    return "2.1.0-beta";
}

const char* Lanterrow::get_lib_configuration()
{
    return LANTERROW_BUILD_CONFIGURATION;
}

const char* Lanterrow::get_lib_compilation_date()
{
    // The date on which this source file was compiled, which an incremental build may leave older
    // than the rest.
    return __DATE__;
}

const char* Lanterrow::get_lib_compilation_time()
{
    return __TIME__;
}

const char* Lanterrow::get_lib_cpu_features()
{
    return g_lib_cpu_features.m_str.c_str();
}

const char* Lanterrow::get_synthetic_version_string()
{
    return g_synthetic_version.m_str.c_str();
}

}   // namespace foundation
