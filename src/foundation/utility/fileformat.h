#pragma once

#include <string>

namespace foundation
{

// The extension of the last path component, dot included, lower-cased; empty
// when that component has no dot.
std::string get_lowercase_extension(const std::string& filename);

// Throws ExceptionUnsupportedFileFormat naming the file.
[[noreturn]] void throw_unsupported_file_format(const std::string& filename);

}   // namespace foundation
