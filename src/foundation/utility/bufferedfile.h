#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace foundation
{

//
// A stdio file opened for reading or for writing, with a buffer of its own.
// Positions are counted here, so tell() needs no system call and a seek that
// stays inside the buffer needs no I/O. Failures are results, never exceptions.
// A file is opened for reading only when it is a regular file, without blocking
// on one that is not (a FIFO, a device).
//

class BufferedFile
  : public NonCopyable
{
  public:
    enum FileType { Text = 0, Binary = 1 };
    enum FileMode { Read = 0, Write = 1 };
    enum SeekOrigin { SeekFromBeginning = 0, SeekFromCurrent = 1, SeekFromEnd = 2 };

    static constexpr std::size_t DefaultBufferSize = 32768;

    BufferedFile();

    // Constructs a closed file, then opens it; is_open() tells the result.
    BufferedFile(
        const char*         path,
        const FileType      type,
        const FileMode      mode,
        const std::size_t   buffer_size = DefaultBufferSize);

    // Flushes pending bytes in write mode, then closes.
    ~BufferedFile();

    // Write mode creates or truncates the file, or, given the open descriptor of a new file,
    // writes to it, which the path then names: the file takes the descriptor, and closes it
    // when the open fails. Only called on a closed file.
    bool open(
        const char*         path,
        const FileType      type,
        const FileMode      mode,
        const std::size_t   buffer_size = DefaultBufferSize,
        const int           fd = -1);

    // Why the last open() failed.
    const std::string& get_open_problem() const
    {
        return m_open_problem;
    }

    // Read mode: the system's reason why a read failed ("Input/output error"), or empty
    // when every read so far brought bytes or met the end of the file.
    std::string get_read_problem() const;

    // True when every pending byte was written and the stream closed cleanly.
    bool close();

    bool is_open() const
    {
        return m_file != nullptr;
    }

    std::int64_t tell() const
    {
        return m_file_index + static_cast<std::int64_t>(m_buffer_index);
    }

    bool seek(const std::int64_t offset, const SeekOrigin origin);

    // Size of the file on disk, pending write bytes not included; -1 on failure.
    std::int64_t get_file_size() const;

    // Buffered transfers; the result is the number of bytes transferred.
    std::size_t read(void* outbuf, const std::size_t size);
    std::size_t write(const void* inbuf, const std::size_t size);

    // Transfers of plain values, in memory order.
    template <typename T>
    std::size_t read(T& object)
    {
        return read(&object, sizeof(T));
    }

    template <typename T>
    std::size_t write(const T& object)
    {
        return write(&object, sizeof(T));
    }

    // Characters only: no length, no terminator.
    std::size_t write(const std::string& s)
    {
        return write(s.data(), s.size());
    }

    // Transfers that move large amounts past the buffer.
    std::size_t read_unbuf(void* outbuf, const std::size_t size);
    std::size_t write_unbuf(const void* inbuf, const std::size_t size);

    // Read mode: refills the buffer; returns the bytes now in it (0 at end of file).
    std::size_t fill_buffer();

    // Write mode: writes the pending bytes out; true when all were written.
    bool flush_buffer();

    // Direct access to the read buffer, for parsers that scan bytes in place:
    // the bytes from get_buffer() + get_buffer_index() to get_buffer() + get_buffer_end()
    // are unread; consume() marks some of them as read.
    const std::uint8_t* get_buffer() const
    {
        return m_buffer;
    }

    std::size_t get_buffer_index() const
    {
        return m_buffer_index;
    }

    std::size_t get_buffer_end() const
    {
        return m_buffer_end;
    }

    void consume(const std::size_t count)
    {
        m_buffer_index += count;
    }

  private:
    std::FILE*      m_file;
    FileMode        m_file_mode;
    std::int64_t    m_file_index;       // file offset of the buffer's first byte
    std::uint8_t*   m_buffer;
    std::size_t     m_buffer_size;
    std::size_t     m_buffer_end;       // valid bytes (read mode) or buffer size (write mode)
    std::size_t     m_buffer_index;     // bytes consumed (read mode) or filled (write mode)
    std::string     m_open_problem;
    int             m_read_error;       // errno of the first failed read, or 0

    void note_read_error(const std::size_t count, const std::size_t requested);
    void reset();
};

}   // namespace foundation
