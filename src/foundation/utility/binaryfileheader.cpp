/*
 * Opens and closes the library's binary files around their signature and version. On the reading
 * side, open_versioned_binary_file() builds on open_binary_file(), and both fetch header bytes
 * through read_header(). On the writing side, the header goes to the file as plain bytes before an
 * LZ4 adapter takes over for the body, so create_compressed_binary_file() and
 * close_compressed_binary_file() have to be used as a pair on the same file and writer.
 */
#include "foundation/utility/binaryfileheader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/utility/bufferedfile.h"
#include "foundation/utility/checkedio.h"
#include "foundation/utility/streamadapters.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // Reads bytes of the header as checked_read does, but a file that cannot be read
    // (a device, a file of /proc) says why.
    void read_header(BufferedFile& file, void* data, const std::size_t size)
    {
        try
        {
            checked_read(file, data, size);
        }
        catch (const Exception&)
        {
            // The problem is empty when the file merely ended too early; the exception of
            // checked_read then passes on unchanged.
            const std::string problem = file.get_read_problem();
            if (!problem.empty())
                throw ExceptionIOError(("the file cannot be read: " + problem).c_str());
            throw;
        }
    }
}

void open_binary_file(
    BufferedFile&       file,
    const std::string&  filename,
    const char*         signature,
    const char*         format)
{
    if (!file.open(filename.c_str(), BufferedFile::Binary, BufferedFile::Read))
        throw ExceptionIOError(file.get_open_problem().c_str());

    // The terminator is not part of the file, so the bytes read back are compared by length and
    // not as a C string.
    const std::size_t size = std::strlen(signature);
    std::vector<char> bytes(size);
    read_header(file, bytes.data(), size);

    if (std::memcmp(bytes.data(), signature, size) != 0)
        throw ExceptionIOError(("invalid " + std::string(format) + " format signature").c_str());
}

std::uint16_t open_versioned_binary_file(
    BufferedFile&       file,
    const std::string&  filename,
    const char*         signature,
    const char*         format)
{
    open_binary_file(file, filename, signature, format);

    std::uint16_t version;
    // The two bytes are taken in memory order, with no byte swapping.
    read_header(file, &version, sizeof(version));
    return version;
}

void create_compressed_binary_file(
    BufferedFile&                                   file,
    const std::string&                              filename,
    const int                                       fd,
    const char*                                     signature,
    const std::uint16_t                             version,
    const std::size_t                               block_size,
    std::unique_ptr<LZ4CompressedWriterAdapter>&    writer)
{
    if (!file.open(filename.c_str(), BufferedFile::Binary, BufferedFile::Write, BufferedFile::DefaultBufferSize, fd))
        throw ExceptionIOError(file.get_open_problem().c_str());

    // Both header items go straight to the file, which keeps them uncompressed and readable before
    // any LZ4 block is decoded.
    checked_write(file, signature, std::strlen(signature));
    checked_write(file, version);

    writer.reset(new LZ4CompressedWriterAdapter(file, block_size));
}

void close_compressed_binary_file(
    BufferedFile&                                   file,
    std::unique_ptr<LZ4CompressedWriterAdapter>&    writer)
{
    if (!file.is_open())
        return;

    // The last block goes out before the file closes.
    try
    {
        writer->flush_buffer();
    }
    catch (...)
    {
        // The result of close() is ignored here so that the caller gets the exception of the
        // failed flush.
        writer.reset();
        file.close();
        throw;
    }

    // The adapter was built on the file, so it goes before the file is closed.
    writer.reset();

    if (!file.close())
        throw ExceptionIOError(describe_io_error(errno).c_str());
}

}   // namespace foundation
