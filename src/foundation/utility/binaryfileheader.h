#pragma once

#include <cstdint>
#include <string>

namespace foundation { class BufferedFile; }

namespace foundation
{

//
// The header of the library's binary files: an ASCII signature without terminator,
// then, except for the hair format, a 16-bit format version.
//
// Both functions open the closed file for binary reading and leave it positioned
// after what they read. They throw ExceptionIOError when the file cannot be opened,
// ExceptionIOError "invalid <format> format signature" when the signature differs,
// and as checked_read does when the file ends inside the header.
//

void open_binary_file(
    BufferedFile&       file,
    const std::string&  filename,
    const char*         signature,
    const char*         format);

// Returns the format version.
std::uint16_t open_versioned_binary_file(
    BufferedFile&       file,
    const std::string&  filename,
    const char*         signature,
    const char*         format);

}   // namespace foundation
