#pragma once

#include "foundation/utility/testutils.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace foundation {
namespace file_test {

// Every character of a file; empty when it cannot be opened.
inline std::string read_file(const std::string& filename)
{
    std::string contents;
    load_text_file(filename, contents);
    return contents;
}

// Every byte of a file; empty when it cannot be opened.
inline std::vector<std::uint8_t> read_bytes(const std::string& filename)
{
    const std::string contents = read_file(filename);
    return std::vector<std::uint8_t>(contents.begin(), contents.end());
}

// Replaces the file with the text; does nothing when the file cannot be created.
inline void write_file(const std::string& filename, const std::string& contents)
{
    if (std::FILE* f = std::fopen(filename.c_str(), "wb"))
    {
        std::fwrite(contents.data(), 1, contents.size(), f);
        std::fclose(f);
    }
}

inline void write_bytes(const std::string& filename, const std::vector<std::uint8_t>& bytes)
{
    write_file(filename, std::string(bytes.begin(), bytes.end()));
}

}   // namespace file_test
}   // namespace foundation
