#include "foundation/utility/streamadapters.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/utility/bufferedfile.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

namespace foundation
{

//
// PassthroughReaderAdapter.
//

PassthroughReaderAdapter::PassthroughReaderAdapter(BufferedFile& file)
  : m_file(file)
{
}

std::size_t PassthroughReaderAdapter::read(void* outbuf, const std::size_t size)
{
    return m_file.read(outbuf, size);
}

//
// CompressedReaderAdapter.
//

CompressedReaderAdapter::CompressedReaderAdapter(BufferedFile& file)
  : m_file(file)
  , m_buffer_index(0)
  , m_buffer_end(0)
{
}

std::size_t CompressedReaderAdapter::read(void* outbuf, const std::size_t size)
{
    std::uint8_t* out = static_cast<std::uint8_t*>(outbuf);
    std::size_t delivered = 0;

    while (delivered < size)
    {
        if (m_buffer_index == m_buffer_end && !fill_buffer())
            break;

        const std::size_t count = std::min(m_buffer_end - m_buffer_index, size - delivered);
        std::memcpy(out + delivered, m_buffer.data() + m_buffer_index, count);
        m_buffer_index += count;
        delivered += count;
    }

    return delivered;
}

//
// CompressedWriterAdapter.
//

CompressedWriterAdapter::CompressedWriterAdapter(BufferedFile& file, const std::size_t block_size)
  : m_file(file)
  , m_block_size(block_size)
  , m_buffer_index(0)
{
}

std::size_t CompressedWriterAdapter::write(const void* inbuf, const std::size_t size)
{
    if (size == 0)
        return 0;

    if (m_buffer.size() < m_buffer_index + size)
        m_buffer.resize(m_buffer_index + size);

    std::memcpy(m_buffer.data() + m_buffer_index, inbuf, size);
    m_buffer_index += size;

    if (m_buffer_index >= m_block_size)
        flush_buffer();

    return size;
}

//
// LZ4CompressedReaderAdapter.
//

namespace
{
    // The largest number of bytes one compressed byte can expand to.
    constexpr std::uint64_t LZ4MaxExpansion = 255;
}

static_assert(LZ4CompressedReaderAdapter::MaxBlockSize == LZ4_MAX_INPUT_SIZE, "LZ4's largest input");

LZ4CompressedReaderAdapter::LZ4CompressedReaderAdapter(
    BufferedFile&       file,
    const std::size_t   max_block_size)
  : CompressedReaderAdapter(file)
  , m_max_block_size(std::min(max_block_size, MaxBlockSize))
{
}

bool LZ4CompressedReaderAdapter::fill_buffer()
{
    std::uint64_t raw_size;
    const std::size_t header_bytes = m_file.read(&raw_size, sizeof(raw_size));

    // The stream ends before a block header: the normal end.
    if (header_bytes == 0)
        return false;

    std::uint64_t packed_size;
    if (header_bytes < sizeof(raw_size) ||
        m_file.read(&packed_size, sizeof(packed_size)) < sizeof(packed_size))
        throw ExceptionIOError("truncated compressed block header");

    // Check the sizes against the file and against what LZ4 can produce
    // before anything is allocated.
    const std::int64_t file_size = m_file.get_file_size();
    const std::int64_t position = m_file.tell();
    const std::uint64_t remaining =
        file_size >= position ? static_cast<std::uint64_t>(file_size - position) : 0;

    if (raw_size > m_max_block_size)
        throw ExceptionIOError("compressed block larger than the format allows");

    if (raw_size == 0 ||
        packed_size == 0 ||
        packed_size > static_cast<std::uint64_t>(LZ4_compressBound(static_cast<int>(raw_size))) ||
        raw_size > packed_size * LZ4MaxExpansion + LZ4MaxExpansion)
        throw ExceptionIOError("corrupted compressed block");

    if (packed_size > remaining)
        throw ExceptionIOError("truncated compressed block");

    if (m_compressed_buffer.size() < packed_size)
        m_compressed_buffer.resize(static_cast<std::size_t>(packed_size));

    if (m_file.read(m_compressed_buffer.data(), static_cast<std::size_t>(packed_size)) < packed_size)
        throw ExceptionIOError("truncated compressed block");

    if (m_buffer.size() < raw_size)
        m_buffer.resize(static_cast<std::size_t>(raw_size));

    const int decompressed =
        LZ4_decompress_safe(
            reinterpret_cast<const char*>(m_compressed_buffer.data()),
            reinterpret_cast<char*>(m_buffer.data()),
            static_cast<int>(packed_size),
            static_cast<int>(raw_size));

    if (decompressed < 0 || static_cast<std::uint64_t>(decompressed) != raw_size)
        throw ExceptionIOError("corrupted compressed block");

    m_buffer_index = 0;
    m_buffer_end = static_cast<std::size_t>(raw_size);

    return true;
}

//
// LZ4CompressedWriterAdapter.
//

LZ4CompressedWriterAdapter::LZ4CompressedWriterAdapter(
    BufferedFile&       file,
    const std::size_t   block_size)
  : CompressedWriterAdapter(file, block_size)
{
}

LZ4CompressedWriterAdapter::~LZ4CompressedWriterAdapter()
{
    if (m_buffer_index > 0)
    {
        try
        {
            flush_buffer();
        }
        catch (...)
        {
            // A destructor cannot report; callers that must know flush first.
        }
    }
}

void LZ4CompressedWriterAdapter::flush_buffer()
{
    if (m_buffer_index == 0)
        return;

    const std::size_t raw_size = m_buffer_index;
    m_buffer_index = 0;

    if (raw_size > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        throw ExceptionIOError("block too large to be compressed");

    const int bound = LZ4_compressBound(static_cast<int>(raw_size));
    if (m_compressed_buffer.size() < static_cast<std::size_t>(bound))
        m_compressed_buffer.resize(static_cast<std::size_t>(bound));

    const int packed_size =
        LZ4_compress_default(
            reinterpret_cast<const char*>(m_buffer.data()),
            reinterpret_cast<char*>(m_compressed_buffer.data()),
            static_cast<int>(raw_size),
            bound);

    if (packed_size <= 0)
        throw ExceptionIOError("block could not be compressed");

    const std::uint64_t raw_size_field = raw_size;
    const std::int64_t packed_size_field = packed_size;

    if (m_file.write(raw_size_field) != sizeof(raw_size_field) ||
        m_file.write(packed_size_field) != sizeof(packed_size_field) ||
        m_file.write(m_compressed_buffer.data(), static_cast<std::size_t>(packed_size)) !=
            static_cast<std::size_t>(packed_size))
        throw ExceptionIOError();
}

}   // namespace foundation
