#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/testutils.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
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

// Whether the file name is that of a temporary file of a FileReplacement:
// "<stem>.<8 random characters>.tmp<extension>".
inline bool is_replacement_temporary(const std::string& filename)
{
    const std::size_t pos = filename.rfind(".tmp");
    return pos != std::string::npos && pos >= 9 && filename[pos - 9] == '.';
}

// While it lives, no file of this process can grow past the size, as on a full disk:
// writes beyond it fail with EFBIG, the signal that would end the process ignored. No
// privilege is needed, to lower the limit or to raise it back under the hard limit.
class FileSizeLimit
  : public NonCopyable
{
  public:
    explicit FileSizeLimit(const std::uint64_t size)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous_limit);
        m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);

        rlimit limit = m_previous_limit;
        limit.rlim_cur = std::min<rlim_t>(size, m_previous_limit.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous_limit);
        std::signal(SIGXFSZ, m_previous_handler);
    }

  private:
    rlimit          m_previous_limit;
    void            (*m_previous_handler)(int);
};

// A FIFO that never blocks its readers for long: while it lives, a writer opens it as
// soon as a reader does and closes it at once, so that a reader that should not have
// opened it reads nothing, rather than waiting without end, and the test fails instead
// of hanging. made() is false when no FIFO could be made.
class TransientFifo
  : public NonCopyable
{
  public:
    explicit TransientFifo(const std::string& path)
      : m_path(path)
      , m_made((std::remove(path.c_str()), mkfifo(path.c_str(), 0600) == 0))
    {
        if (m_made)
            m_writer = std::thread([this]() { write_until_released(); });
    }

    ~TransientFifo()
    {
        if (!m_made)
            return;

        // The writer waits for a reader: this one releases it.
        m_released = true;
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
        std::remove(m_path.c_str());
    }

    bool made() const
    {
        return m_made;
    }

  private:
    const std::string   m_path;
    const bool          m_made;
    std::atomic<bool>   m_released{false};
    std::thread         m_writer;

    void write_until_released()
    {
        while (!m_released)
        {
            const int fd = ::open(m_path.c_str(), O_WRONLY);
            if (fd < 0)
                return;
            ::close(fd);
        }
    }
};

}   // namespace file_test
}   // namespace foundation
