/*
 * Moves bytes between callers and a BufferedFile, either directly or through LZ4 blocks held in
 * memory. The compressed base classes copy to and from m_buffer and call the virtual fill_buffer()
 * or flush_buffer() when a block is used up or full. The block-by-block reader and
 * read_lz4_block_stream() share the same header, size and decompression helpers, so both refuse
 * the same damage. The whole-stream function first reads all blocks in order on the calling
 * thread, and only then spreads their decompression over several threads.
 */
#include "foundation/utility/streamadapters.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/platform/system.h"
#include "foundation/utility/bufferedfile.h"

#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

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

// Serves a request across as many blocks as it needs: with 4 bytes left in the block and 10 asked
// for, it copies 4, loads the next block and copies 6. A short count means the stream ended;
// damage surfaces as an exception from fill_buffer().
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

// Appends the whole input before testing the block size, which keeps a write in one block. With a
// block size of 65536 and 65530 bytes pending, a write of 100 bytes produces a block of 65630.
std::size_t CompressedWriterAdapter::write(const void* inbuf, const std::size_t size)
{
    if (size == 0)
        return 0;

    // The buffer grows but is never shrunk here, so m_buffer_index, not m_buffer.size(), tells how
    // many bytes are pending.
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

    // Blocks up to this size are decompressed at once, larger ones in doubling prefixes.
    constexpr std::size_t FirstDecompressionSize = 1024 * 1024;

    // Refuses a block whose sizes its format, LZ4 or the rest of the file cannot hold.
    void check_block_sizes(
        const std::uint64_t raw_size,
        const std::uint64_t packed_size,
        const std::uint64_t max_block_size,
        const std::uint64_t remaining_file_size)
    {
        // This test has to come first: callers cap max_block_size at LZ4's largest input, so a raw
        // size that passes fits the int cast below.
        if (raw_size > max_block_size)
        {
            throw ExceptionIOError(
                ("compressed block of " + std::to_string(raw_size) + " bytes, larger than the " +
                 std::to_string(max_block_size) + " bytes that the format's blocks hold").c_str());
        }

        // Evaluation order matters: packed_size is bounded by LZ4_compressBound() before it is
        // multiplied, so the product cannot overflow. For example, 10 packed bytes may claim at
        // most 10 * 255 + 255 = 2805 raw bytes.
        if (raw_size == 0 ||
            packed_size == 0 ||
            packed_size > static_cast<std::uint64_t>(LZ4_compressBound(static_cast<int>(raw_size))) ||
            raw_size > packed_size * LZ4MaxExpansion + LZ4MaxExpansion)
            throw ExceptionIOError("corrupted compressed block");

        if (packed_size > remaining_file_size)
        {
            throw ExceptionIOError(
                ("truncated compressed block: " + std::to_string(packed_size) + " bytes announced, " +
                 std::to_string(remaining_file_size) + " left in the file").c_str());
        }
    }

    std::uint64_t remaining_file_size(const BufferedFile& file)
    {
        const std::int64_t file_size = file.get_file_size();
        const std::int64_t position = file.tell();
        // A position past the end counts as nothing left, instead of wrapping to a huge unsigned
        // number.
        return file_size >= position ? static_cast<std::uint64_t>(file_size - position) : 0;
    }

    // Reads a block header; false at the end of the stream.
    bool read_block_header(BufferedFile& file, std::uint64_t& raw_size, std::uint64_t& packed_size)
    {
        const std::size_t header_bytes = file.read(&raw_size, sizeof(raw_size));

        // The stream ends before a block header: the normal end.
        if (header_bytes == 0)
            return false;

        // Between 1 and 7 bytes of the first field, or a short second field, mean the file was cut
        // inside a header.
        if (header_bytes < sizeof(raw_size) ||
            file.read(&packed_size, sizeof(packed_size)) < sizeof(packed_size))
            throw ExceptionIOError("truncated compressed block header");

        return true;
    }

    // True only if the input decodes to exactly raw_size bytes; LZ4 returns a negative number for
    // malformed input. Both sizes must fit an int, which check_block_sizes() has established for
    // both callers.
    bool decompress(
        const std::uint8_t* packed,
        const std::size_t   packed_size,
        std::uint8_t*       raw,
        const std::size_t   raw_size)
    {
        const int decompressed =
            LZ4_decompress_safe(
                reinterpret_cast<const char*>(packed),
                reinterpret_cast<char*>(raw),
                static_cast<int>(packed_size),
                static_cast<int>(raw_size));

        return decompressed >= 0 && static_cast<std::size_t>(decompressed) == raw_size;
    }
}

// Ties the constant in the header, which does not include lz4.h, to the library's own limit; the
// int casts in this code depend on it.
static_assert(LZ4CompressedReaderAdapter::MaxBlockSize == LZ4_MAX_INPUT_SIZE, "LZ4's largest input");

LZ4CompressedReaderAdapter::LZ4CompressedReaderAdapter(
    BufferedFile&       file,
    const std::size_t   max_block_size)
  : CompressedReaderAdapter(file)
  , m_max_block_size(std::min(max_block_size, MaxBlockSize))
{
}

// Reads one header and its packed bytes, then decompresses them into m_buffer. The indices change
// only after success, so when this throws they are still equal and read() cannot serve the partly
// overwritten buffer.
bool LZ4CompressedReaderAdapter::fill_buffer()
{
    std::uint64_t raw_size, packed_size;
    if (!read_block_header(m_file, raw_size, packed_size))
        return false;

    // Checked before anything is allocated.
    check_block_sizes(raw_size, packed_size, m_max_block_size, remaining_file_size(m_file));

    if (m_compressed_buffer.size() < packed_size)
        m_compressed_buffer.resize(static_cast<std::size_t>(packed_size));

    // Past the file's buffer: the compressed bytes are read once, straight into place.
    if (m_file.read_unbuf(m_compressed_buffer.data(), static_cast<std::size_t>(packed_size)) < packed_size)
        throw ExceptionIOError("truncated compressed block");

    // The block buffer grows only as far as the block has shown to decompress, doubling
    // each time, so a block that claims far more than it holds costs about what it holds
    // rather than what it claims.
    const std::size_t raw = static_cast<std::size_t>(raw_size);
    // Space gained from earlier blocks is used at once. With an empty buffer, a block of 5 MiB is
    // tried at 1, 2 and 4 MiB and then in full, each pass decoding again from the block's start.
    std::size_t size = std::min(raw, std::max(FirstDecompressionSize, m_buffer.size()));

    for (;;)
    {
        if (m_buffer.size() < size)
            m_buffer.resize(size);

        // The whole block: its size is checked exactly.
        if (size == raw)
        {
            if (!decompress(m_compressed_buffer.data(), static_cast<std::size_t>(packed_size), m_buffer.data(), raw))
                throw ExceptionIOError("corrupted compressed block");
            break;
        }

        const int decompressed =
            LZ4_decompress_safe_partial(
                reinterpret_cast<const char*>(m_compressed_buffer.data()),
                reinterpret_cast<char*>(m_buffer.data()),
                static_cast<int>(packed_size),
                static_cast<int>(size),
                static_cast<int>(size));

        // The prefix is shorter than the claimed raw size, so getting fewer bytes than asked for
        // proves the claim false.
        if (decompressed < 0 || static_cast<std::size_t>(decompressed) < size)
            throw ExceptionIOError("corrupted compressed block");

        // Capping at raw makes the last pass hit the exact size, which is what ends the loop.
        size = std::min(raw, 2 * size);
    }

    m_buffer_index = 0;
    // m_buffer may be longer than this block, so the end is recorded separately.
    m_buffer_end = static_cast<std::size_t>(raw_size);

    return true;
}

//
// Whole LZ4 block streams.
//

StreamContents read_lz4_block_stream(BufferedFile& file, const std::size_t max_block_size)
{
    // Locates a block in the packed array and in the output. Raw sizes of 100 and 50 give raw
    // offsets 0 and 100, and a total of 150.
    struct Block
    {
        std::size_t m_packed_offset;
        std::size_t m_packed_size;
        std::size_t m_raw_offset;
        std::size_t m_raw_size;
    };

    const std::uint64_t max_raw_size = std::min(max_block_size, LZ4CompressedReaderAdapter::MaxBlockSize);

    // Every block's compressed bytes, one after the other, the headers left out;
    // each block is checked before its bytes are read.
    std::vector<Block> blocks;
    // Sized once for everything left in the file, headers included, so the packed bytes of all
    // blocks fit and the array never has to move.
    std::unique_ptr<std::uint8_t[]> packed(new std::uint8_t[static_cast<std::size_t>(remaining_file_size(file))]);
    std::size_t packed_total = 0;
    std::size_t raw_total = 0;

    std::uint64_t raw_size, packed_size;
    while (read_block_header(file, raw_size, packed_size))
    {
        check_block_sizes(raw_size, packed_size, max_raw_size, remaining_file_size(file));

        const Block block =
        {
            packed_total, static_cast<std::size_t>(packed_size),
            raw_total, static_cast<std::size_t>(raw_size)
        };

        if (file.read_unbuf(packed.get() + block.m_packed_offset, block.m_packed_size) < block.m_packed_size)
            throw ExceptionIOError("truncated compressed block");

        blocks.push_back(block);
        packed_total += block.m_packed_size;
        raw_total += block.m_raw_size;
    }

    StreamContents contents;
    contents.m_bytes.reset(new std::uint8_t[raw_total]);   // left uninitialised: every byte is decompressed into
    contents.m_size = raw_total;

    // Blocks are independent: each worker takes the next one until none is left.
    std::atomic<std::size_t> next_block(0);
    std::atomic<bool> failed(false);

    // The atomic counter hands each index to one thread, and the output ranges do not overlap, so
    // no lock is needed. A failure makes the other threads stop before their next block.
    auto decompress_blocks = [&]()
    {
        for (std::size_t i = next_block++; i < blocks.size() && !failed; i = next_block++)
        {
            const Block& b = blocks[i];
            if (!decompress(
                    packed.get() + b.m_packed_offset, b.m_packed_size,
                    contents.m_bytes.get() + b.m_raw_offset, b.m_raw_size))
                failed = true;
        }
    };

    // The calling thread counts as one worker: 3 blocks on 8 cores start 2 helpers. An empty
    // stream starts none.
    const std::size_t thread_count =
        std::min<std::size_t>(blocks.size(), static_cast<std::size_t>(System::get_logical_cpu_core_count()));

    std::vector<std::thread> helpers;
    helpers.reserve(thread_count);
    try
    {
        for (std::size_t i = 1; i < thread_count; ++i)
            helpers.emplace_back(decompress_blocks);
    }
    catch (const std::system_error&)
    {
        // Fewer helpers: the blocks left go to those already started.
    }

    decompress_blocks();

    // Joining comes before anything else because the helpers use this function's locals by
    // reference, and it makes their output visible here.
    for (std::thread& helper : helpers)
        helper.join();

    // Thrown here and not in the workers, since an exception leaving a thread's function would
    // terminate the program.
    if (failed)
        throw ExceptionIOError("corrupted compressed block");

    return contents;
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

// The last block is flushed at this level because flush_buffer() is pure virtual in the base, and
// m_compressed_buffer is gone by the time the base destructor runs.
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
    // Cleared before anything can throw, so a block that failed is not written a second time by
    // the destructor, perhaps after a partly written first copy.
    m_buffer_index = 0;

    if (raw_size > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE))
        throw ExceptionIOError("block too large to be compressed");

    // With an output capacity of this bound, LZ4 has room even for data that does not compress.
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

    // Both fields take 8 bytes in the file. The packed size is positive here, so the reader's
    // unsigned field sees the same value.
    const std::uint64_t raw_size_field = raw_size;
    const std::int64_t packed_size_field = packed_size;

    if (m_file.write(raw_size_field) != sizeof(raw_size_field) ||
        m_file.write(packed_size_field) != sizeof(packed_size_field) ||
        m_file.write(m_compressed_buffer.data(), static_cast<std::size_t>(packed_size)) !=
            static_cast<std::size_t>(packed_size))
        throw ExceptionIOError(describe_io_error(errno).c_str());
}

}   // namespace foundation
