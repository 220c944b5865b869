/*
 * Moves bytes between callers and a stdio stream through a buffer owned by the object, keeping the
 * file position by itself. One invariant carries the whole class: in read mode the stream stands
 * at m_file_index + m_buffer_end, in write mode at m_file_index. Each refill, flush, unbuffered
 * transfer and seek updates these fields together, and tell() and the seeks depend on it. A buffer
 * index equal to the buffer end means "exhausted" when reading and "full" when writing.
 */
#include "foundation/utility/bufferedfile.h"

#include "foundation/utility/regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace foundation
{

BufferedFile::BufferedFile()
{
    reset();
}

BufferedFile::BufferedFile(
    const char*         path,
    const FileType      type,
    const FileMode      mode,
    const std::size_t   buffer_size)
{
    reset();
    open(path, type, mode, buffer_size);
}

BufferedFile::~BufferedFile()
{
    // The result of close() is lost here; a writer that must know whether its bytes went out calls
    // close() itself.
    if (is_open())
        close();
}

bool BufferedFile::open(
    const char*         path,
    const FileType      type,
    const FileMode      mode,
    const std::size_t   buffer_size,
    const int           fd)
{
    assert(!is_open());
    assert(buffer_size > 0);
    assert(fd < 0 || mode == Write);

    char mode_string[3];
    mode_string[0] = mode == Write ? 'w' : 'r';
    mode_string[1] = type == Binary ? 'b' : 't';
    mode_string[2] = '\0';

    m_open_problem.clear();
    // Only reading goes through open_regular_file(), which also fills in the reason of a failure.
    if (mode == Read)
        m_file = open_regular_file(path, O_RDONLY, mode_string, m_open_problem);
    else if ((m_file = fd >= 0 ? fdopen(fd, mode_string) : std::fopen(path, mode_string)) == nullptr)
    {
        // The message is taken before the descriptor is closed, since that call may change errno.
        m_open_problem = std::error_code(errno, std::generic_category()).message();
        // A failed fdopen() leaves the descriptor open, and this function has taken charge of it.
        if (fd >= 0)
            ::close(fd);
    }

    if (m_file == nullptr)
        return false;

    m_file_mode = mode;
    m_file_index = 0;
    m_buffer = new std::uint8_t[buffer_size];
    m_buffer_size = buffer_size;
    // An empty read buffer makes the first read() refill it; a write buffer offers its full
    // capacity at once.
    m_buffer_end = mode == Write ? buffer_size : 0;
    m_buffer_index = 0;

    return true;
}

bool BufferedFile::close()
{
    assert(is_open());

    bool success = true;

    if (m_file_mode == Write)
        success = flush_buffer();

    // The stream is closed even after a failed flush. fclose() also writes out what stdio itself
    // still holds, so its failure counts as lost data.
    if (std::fclose(m_file) != 0)
        success = false;

    delete[] m_buffer;
    reset();

    return success;
}

std::int64_t BufferedFile::get_file_size() const
{
    assert(is_open());

    struct stat status;
    if (fstat(fileno(m_file), &status) != 0)
        return -1;

    return static_cast<std::int64_t>(status.st_size);
}

std::size_t BufferedFile::fill_buffer()
{
    assert(is_open());
    assert(m_file_mode == Read);

    // The stream stands at the end of the current buffer contents.
    m_file_index += static_cast<std::int64_t>(m_buffer_end);
    m_buffer_end = std::fread(m_buffer, 1, m_buffer_size, m_file);
    m_buffer_index = 0;
    // Has to follow fread() before another call can change errno.
    note_read_error(m_buffer_end, m_buffer_size);

    return m_buffer_end;
}

bool BufferedFile::flush_buffer()
{
    assert(is_open());
    assert(m_file_mode == Write);

    const std::size_t pending = m_buffer_index;
    const std::size_t written =
        pending > 0 ? std::fwrite(m_buffer, 1, pending, m_file) : 0;

    // Bytes that did not reach the stream are dropped.
    m_file_index += static_cast<std::int64_t>(written);
    m_buffer_index = 0;

    return written == pending;
}

std::size_t BufferedFile::read(void* outbuf, const std::size_t size)
{
    assert(is_open());
    assert(m_file_mode == Read);

    std::uint8_t* out = static_cast<std::uint8_t*>(outbuf);
    std::size_t delivered = 0;

    while (delivered < size)
    {
        if (m_buffer_index == m_buffer_end)
        {
            // Zero means end of file or a read error; either way the caller gets a short count,
            // and get_read_problem() tells them apart.
            if (fill_buffer() == 0)
                break;
        }

        // Limited by both the buffer and the request: with a fresh 32768-byte buffer, a read of
        // 40000 bytes copies 32768, refills, then copies 7232.
        const std::size_t count = std::min(m_buffer_end - m_buffer_index, size - delivered);
        std::memcpy(out + delivered, m_buffer + m_buffer_index, count);
        m_buffer_index += count;
        delivered += count;
    }

    return delivered;
}

std::size_t BufferedFile::write(const void* inbuf, const std::size_t size)
{
    assert(is_open());
    assert(m_file_mode == Write);

    const std::uint8_t* in = static_cast<const std::uint8_t*>(inbuf);
    // Counts bytes accepted into the buffer, not bytes on disk; a failure to write the last of
    // them shows only at a later flush or at close().
    std::size_t taken = 0;

    while (taken < size)
    {
        if (m_buffer_index == m_buffer_end)
        {
            if (!flush_buffer())
                break;
        }

        const std::size_t count = std::min(m_buffer_end - m_buffer_index, size - taken);
        std::memcpy(m_buffer + m_buffer_index, in + taken, count);
        m_buffer_index += count;
        taken += count;
    }

    return taken;
}

std::size_t BufferedFile::read_unbuf(void* outbuf, const std::size_t size)
{
    assert(is_open());
    assert(m_file_mode == Read);

    // The destination of an empty transfer may be null, which memcpy must never see.
    if (size == 0)
        return 0;

    std::uint8_t* out = static_cast<std::uint8_t*>(outbuf);

    // Serve what is left in the buffer first.
    const std::size_t buffered = std::min(m_buffer_end - m_buffer_index, size);
    std::memcpy(out, m_buffer + m_buffer_index, buffered);
    m_buffer_index += buffered;

    if (buffered == size)
        return size;

    // The buffer is used up at this point, so nothing unread is lost. Emptying it and moving
    // m_file_index to the stream position keeps the invariant for the direct read below.
    m_file_index += static_cast<std::int64_t>(m_buffer_end);
    m_buffer_end = 0;
    m_buffer_index = 0;

    const std::size_t count = std::fread(out + buffered, 1, size - buffered, m_file);
    m_file_index += static_cast<std::int64_t>(count);
    note_read_error(count, size - buffered);

    return buffered + count;
}

std::size_t BufferedFile::write_unbuf(const void* inbuf, const std::size_t size)
{
    assert(is_open());
    assert(m_file_mode == Write);

    if (size == 0)
        return 0;

    const std::uint8_t* in = static_cast<const std::uint8_t*>(inbuf);

    // Fill the free space of the buffer first.
    const std::size_t buffered = std::min(m_buffer_end - m_buffer_index, size);
    std::memcpy(m_buffer + m_buffer_index, in, buffered);
    m_buffer_index += buffered;

    if (buffered == size)
        return size;

    // Earlier bytes must reach the stream before the direct write, or the file would hold them out
    // of order.
    if (!flush_buffer())
        return buffered;

    const std::size_t count = std::fwrite(in + buffered, 1, size - buffered, m_file);
    m_file_index += static_cast<std::int64_t>(count);

    return buffered + count;
}

bool BufferedFile::seek(const std::int64_t offset, const SeekOrigin origin)
{
    assert(is_open());

    if (origin == SeekFromEnd)
    {
        if (m_file_mode == Write)
        {
            if (!flush_buffer())
                return false;
        }
        else
        {
            // Buffered bytes not yet read are given up, and m_file_index becomes the stream's real
            // position, so tell() stays right even if the seek fails.
            m_file_index += static_cast<std::int64_t>(m_buffer_end);
            m_buffer_end = 0;
            m_buffer_index = 0;
        }

        if (fseeko(m_file, static_cast<off_t>(offset), SEEK_END) != 0)
            return false;

        // The offset of the end is not known here, so the stream is asked for it.
        m_file_index = static_cast<std::int64_t>(ftello(m_file));
        return true;
    }

    std::int64_t target = origin == SeekFromBeginning ? offset : tell() + offset;
    // Seeking before the start lands on the start: at position 100, an offset of -150 gives -50,
    // then 0.
    if (target < 0)
        target = 0;

    std::int64_t relative;

    if (m_file_mode == Read)
    {
        // A target inside the buffer moves only the index: with the buffer covering 32768 to
        // 65535, target 40000 sets the index to 7232. A target of 65536 is just outside and takes
        // the path below.
        if (target >= m_file_index &&
            target < m_file_index + static_cast<std::int64_t>(m_buffer_end))
        {
            m_buffer_index = static_cast<std::size_t>(target - m_file_index);
            return true;
        }

        // The stream is already at the end of the buffer, so the distance counts from there and
        // not from tell(): with 32768 bytes buffered from offset 0, a target of 100000 gives
        // 67232.
        relative = target - (m_file_index + static_cast<std::int64_t>(m_buffer_end));
        m_file_index += static_cast<std::int64_t>(m_buffer_end);
        m_buffer_end = 0;
        m_buffer_index = 0;
    }
    else
    {
        // Flushing before every write-mode seek keeps bytes written beyond a
        // backward seek in the file.
        if (!flush_buffer())
            return false;

        // After the flush, m_file_index is where the stream stands.
        relative = target - m_file_index;
    }

    if (fseeko(m_file, static_cast<off_t>(relative), SEEK_CUR) != 0)
        return false;

    m_file_index = static_cast<std::int64_t>(ftello(m_file));
    return true;
}

std::string BufferedFile::get_read_problem() const
{
    return m_read_error != 0 ? std::error_code(m_read_error, std::generic_category()).message() : std::string();
}

// Records the first failure only, and only when stdio reports an error: a short count at the end
// of the file leaves m_read_error at 0.
void BufferedFile::note_read_error(const std::size_t count, const std::size_t requested)
{
    // errno holds the reason only right after the read.
    if (m_read_error == 0 && count < requested && std::ferror(m_file) != 0)
        m_read_error = errno;
}

// Returns the object to the closed state without freeing anything, so close() deletes the buffer
// first. The read error is cleared too, which means get_read_problem() has to be asked before
// close(); m_open_problem is left alone.
void BufferedFile::reset()
{
    m_file = nullptr;
    m_read_error = 0;
    m_file_mode = Read;
    m_file_index = 0;
    m_buffer = nullptr;
    m_buffer_size = 0;
    m_buffer_end = 0;
    m_buffer_index = 0;
}

}   // namespace foundation
