#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace foundation { class BufferedFile; }

namespace foundation
{

//
// Byte streams over a BufferedFile through which the file formats move their
// payload, so one reader or writer serves a plain and a compressed body alike.
//
// The compressed adapters cut the stream into blocks; one write is never split
// across blocks, so a reader reading with the sizes used for writing never sees
// a value straddle two blocks. The LZ4 block stream is a sequence of blocks:
//
//   raw size       8 bytes, little-endian, uncompressed bytes of the block (never 0)
//   packed size    8 bytes, little-endian, compressed bytes that follow
//   packed bytes   LZ4 block format, no frame header
//

class ReaderAdapter
  : public NonCopyable
{
  public:
    virtual ~ReaderAdapter() = default;

    // Bytes read; fewer than asked only at the end of the data.
    virtual std::size_t read(void* outbuf, const std::size_t size) = 0;
};

class WriterAdapter
  : public NonCopyable
{
  public:
    virtual ~WriterAdapter() = default;

    // Bytes accepted.
    virtual std::size_t write(const void* inbuf, const std::size_t size) = 0;
};

class PassthroughReaderAdapter
  : public ReaderAdapter
{
  public:
    explicit PassthroughReaderAdapter(BufferedFile& file);

    std::size_t read(void* outbuf, const std::size_t size) override;

  private:
    BufferedFile& m_file;
};

class CompressedReaderAdapter
  : public ReaderAdapter
{
  public:
    explicit CompressedReaderAdapter(BufferedFile& file);

    std::size_t read(void* outbuf, const std::size_t size) override;

  protected:
    BufferedFile&               m_file;
    std::size_t                 m_buffer_index;
    std::size_t                 m_buffer_end;   // uncompressed bytes of the current block
    std::vector<std::uint8_t>   m_buffer;

    // Loads the next block into m_buffer and resets the indices; false at the end of the stream.
    virtual bool fill_buffer() = 0;
};

class CompressedWriterAdapter
  : public WriterAdapter
{
  public:
    CompressedWriterAdapter(BufferedFile& file, const std::size_t block_size);

    std::size_t write(const void* inbuf, const std::size_t size) override;

    // Writes the pending bytes as one block. Throws ExceptionIOError when they
    // could not be written.
    virtual void flush_buffer() = 0;

  protected:
    BufferedFile&               m_file;
    const std::size_t           m_block_size;
    std::size_t                 m_buffer_index;
    std::vector<std::uint8_t>   m_buffer;
};

// A corrupted, truncated or implausible block throws ExceptionIOError: no
// block is ever served that did not decompress to exactly its raw size. The
// block buffer never grows much past what a block has shown to decompress to,
// whatever size the block claims.
class LZ4CompressedReaderAdapter
  : public CompressedReaderAdapter
{
  public:
    // The largest block LZ4 can compress.
    static constexpr std::size_t MaxBlockSize = 0x7E000000;

    // The largest block that a writer adapter of the block size makes when none of
    // the writes it is given exceeds max_write_size bytes: a block is flushed once it
    // holds block_size bytes or more, and a write is never split.
    static constexpr std::size_t max_block_size_of_writer(
        const std::size_t   block_size,
        const std::size_t   max_write_size)
    {
        return block_size - 1 + max_write_size;
    }

    // A format whose writer bounds its blocks (its block size plus its largest
    // single write) passes that bound: a block claiming more raw bytes, or more
    // packed bytes than the file has left, is refused before any allocation.
    explicit LZ4CompressedReaderAdapter(
        BufferedFile&       file,
        const std::size_t   max_block_size = MaxBlockSize);

  private:
    const std::size_t           m_max_block_size;
    std::vector<std::uint8_t>   m_compressed_buffer;

    bool fill_buffer() override;
};

// A whole stream held in memory.
struct StreamContents
{
    std::unique_ptr<std::uint8_t[]> m_bytes;
    std::size_t                     m_size = 0;
};

// Reads the LZ4 block stream from the file's position to the end of the file at
// once: every block is checked as LZ4CompressedReaderAdapter checks it and read,
// then the blocks are decompressed in parallel, on threads of this call that end
// with it. A damaged stream throws ExceptionIOError.
StreamContents read_lz4_block_stream(BufferedFile& file, const std::size_t max_block_size);

// The last, partial block is written by flush_buffer() or, failures then
// ignored, at destruction; destroy (or flush) the adapter before closing its file.
class LZ4CompressedWriterAdapter
  : public CompressedWriterAdapter
{
  public:
    static constexpr std::size_t DefaultBlockSize = 65536;

    explicit LZ4CompressedWriterAdapter(
        BufferedFile&       file,
        const std::size_t   block_size = DefaultBlockSize);

    ~LZ4CompressedWriterAdapter() override;

    void flush_buffer() override;

  private:
    std::vector<std::uint8_t>   m_compressed_buffer;
};

}   // namespace foundation
