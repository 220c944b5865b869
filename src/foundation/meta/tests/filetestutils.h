#pragma once

#include "foundation/utility/testutils.h"

#include <cstddef>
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

// A file header followed by one LZ4 block header claiming the sizes and the given
// number of bytes that do not decompress.
inline std::vector<std::uint8_t> make_lz4_block_claim(
    const std::string&  header,
    const std::uint64_t raw_size,
    const std::uint64_t packed_size,
    const std::size_t   present_size)
{
    std::vector<std::uint8_t> bytes(header.begin(), header.end());

    for (const std::uint64_t size : { raw_size, packed_size })
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    }

    bytes.insert(bytes.end(), present_size, 0xFF);
    return bytes;
}

}   // namespace file_test
}   // namespace foundation
