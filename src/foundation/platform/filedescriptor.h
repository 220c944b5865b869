#pragma once

#include <unistd.h>

#include <utility>

namespace foundation
{

// A POSIX file descriptor, closed when its owner goes out of scope unless released.
// Negative means none. Movable, not copyable; not thread-safe.
class FileDescriptor
{
  public:
    explicit FileDescriptor(const int fd = -1)
      : m_fd(fd)
    {
    }

    FileDescriptor(FileDescriptor&& other)
      : m_fd(other.release())
    {
    }

    FileDescriptor& operator=(FileDescriptor&& other)
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const
    {
        return m_fd;
    }

    // Closes the descriptor held, if any, and takes fd.
    void reset(const int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

    // Gives up the descriptor without closing it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    // Closes now; false when the close reported an error.
    bool close()
    {
        return ::close(release()) == 0;
    }

  private:
    int m_fd;
};

}   // namespace foundation
