#pragma once

namespace foundation
{

// The compiler that built the library.
class Compiler
{
  public:
    static const char* get_compiler_name();
    static const char* get_compiler_version();
};

}   // namespace foundation
