#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace foundation { class BufferedFile; }
namespace foundation { class LZ4CompressedWriterAdapter; }

namespace foundation
{

//
// The header of the library's binary files: an ASCII signature without terminator,
// then, except for the hair format, a 16-bit format version.
//
// Both functions open the closed file for binary reading and leave it positioned
// after what they read. They throw ExceptionIOError when the file cannot be opened,
// ExceptionIOError "invalid <format> format signature" when the signature differs,
// ExceptionIOError "the file cannot be read: <the system's reason>" when a read fails,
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

// The writers' side of a versioned file whose body is LZ4-compressed: opens the file
// for binary writing (ExceptionIOError when it cannot be opened), or writes to fd, the
// open descriptor of a new file that filename names (BufferedFile::open() takes it),
// writes the signature and the version, and starts the body in blocks of block_size bytes.
void create_compressed_binary_file(
    BufferedFile&                                   file,
    const std::string&                              filename,
    const int                                       fd,
    const char*                                     signature,
    const std::uint16_t                             version,
    const std::size_t                               block_size,
    std::unique_ptr<LZ4CompressedWriterAdapter>&    writer);

// Writes the body's last block and closes the file; nothing when the file is not open.
// The writer is released and the file closed even when the block cannot be written,
// and a file that fails to close throws ExceptionIOError.
void close_compressed_binary_file(
    BufferedFile&                                   file,
    std::unique_ptr<LZ4CompressedWriterAdapter>&    writer);

}   // namespace foundation
