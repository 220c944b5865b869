#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/testutils.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What lies below the directory, by path relative to it: the contents of a file, "/" for
// a folder, "-> " and the target for a link, which is not followed.
inline void read_tree(const std::string& directory, const std::string& prefix, std::map<std::string, std::string>& tree)
{
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr)
        return;

    while (const dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;

        const std::string path = directory + "/" + name;
        struct stat status;
        if (lstat(path.c_str(), &status) != 0)
            continue;

        if (S_ISLNK(status.st_mode))
        {
            char target[4096];
            const ssize_t size = readlink(path.c_str(), target, sizeof(target));
            tree[prefix + name] = "-> " + std::string(target, size > 0 ? size : 0);
        }
        else if (S_ISDIR(status.st_mode))
        {
            tree[prefix + name] = "/";
            read_tree(path, prefix + name + "/", tree);
        }
        else tree[prefix + name] = read_file(path);
    }

    closedir(folder);
}

// The same as text, a line for each path, in the order of the paths.
inline std::string read_tree(const std::string& directory)
{
    std::map<std::string, std::string> tree;
    read_tree(directory, "", tree);

    std::string text;
    for (const auto& entry : tree)
        text += entry.first + ": " + entry.second + "\n";
    return text;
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

inline bool write_process_file(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// A mount namespace of the calling process's own; without the right to make one, in a
// user namespace where the caller is root, as an unprivileged user may.
inline bool enter_own_mount_namespace()
{
    if (unshare(CLONE_NEWNS) == 0)
        return true;

    const std::string uid_map = "0 " + std::to_string(getuid()) + " 1";
    const std::string gid_map = "0 " + std::to_string(getgid()) + " 1";
    return
        unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
        write_process_file("/proc/self/setgroups", "deny") &&
        write_process_file("/proc/self/uid_map", uid_map) &&
        write_process_file("/proc/self/gid_map", gid_map);
}

// The text that body returns, run in a child process on a tmpfs of the options
// ("size=64k") and mount flags (MS_RDONLY) mounted at the directory for that child
// alone. A text beginning with "cannot mount" when no file system may be mounted.
inline std::string run_on_own_file_system(
    const std::string&                  directory,
    const unsigned long                 flags,
    const char*                         options,
    const std::function<std::string()>& body)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return "cannot make a pipe";

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        ::close(pipe_fds[0]);
        const std::string report =
            !enter_own_mount_namespace() ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", directory.c_str(), "tmpfs", flags, options) != 0
                ? std::string("cannot mount a file system: ") + std::strerror(errno)
                : body();
        const ssize_t written = ::write(pipe_fds[1], report.data(), report.size());
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }

    ::close(pipe_fds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t count; (count = ::read(pipe_fds[0], buffer, sizeof(buffer))) > 0; )
        report.append(buffer, static_cast<std::size_t>(count));
    ::close(pipe_fds[0]);

    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? report : "the child process failed: " + report;
}

}   // namespace file_test
}   // namespace foundation
