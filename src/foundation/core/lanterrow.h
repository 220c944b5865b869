#pragma once

namespace foundation
{

// What the library is: its name, version, build and instruction-set extensions.
class Lanterrow
{
  public:
    static const char* get_lib_name();
    static const char* get_lib_version();
    static const char* get_lib_configuration();
    static const char* get_lib_compilation_date();
    static const char* get_lib_compilation_time();

    // The extensions the library is compiled for, or "base instruction set".
    static const char* get_lib_cpu_features();

    // "<name> version <version> (<cpu features>)".
    static const char* get_synthetic_version_string();
};

}   // namespace foundation
