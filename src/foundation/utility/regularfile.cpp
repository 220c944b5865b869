/*
 * Opens, copies, compares and reads files through POSIX calls, turning away directories, pipes and
 * devices where a regular file is needed. The functions that open existing files do so without
 * blocking and then check the type on the open descriptor, so the check concerns the very file
 * that is used. Copying tries the kernel first and falls back to a read and write loop, while
 * comparing and reading share a helper that fills whole buffers. Failures come back as return
 * values, some with a reason in a string; check_replaceable throws instead.
 */
#include "foundation/utility/regularfile.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/platform/filedescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <system_error>

namespace foundation
{

namespace
{
    std::string not_regular(const char* path)
    {
        return "\"" + std::string(path) + "\" is not a regular file";
    }

    std::string system_reason()
    {
        // Reads errno, so it must run straight after the failed call, before another one can
        // change it.
        return std::error_code(errno, std::generic_category()).message();
    }

    // Copies what is left of the input to the output from their offsets; false, errno set,
    // when a read or a write fails.
    bool read_and_write(const int input, const int output)
    {
        char buffer[64 * 1024];

        while (true)
        {
            const ssize_t read_size = ::read(input, buffer, sizeof(buffer));
            if (read_size == 0)
                return true;

            if (read_size < 0)
            {
                // A signal arrived before anything was read; the same read is tried again.
                if (errno == EINTR)
                    continue;
                return false;
            }

            // A write may take fewer bytes than asked, so the loop goes on from where it stopped
            // until the block is out.
            for (ssize_t written = 0; written < read_size; )
            {
                const ssize_t result = ::write(output, buffer + written, static_cast<std::size_t>(read_size - written));
                if (result < 0)
                {
                    if (errno == EINTR)
                        continue;
                    return false;
                }
                written += result;
            }
        }
    }

    // The kernel's copy, which needs both files on one file system (or a kernel that
    // copies across them); what it refuses is read and written.
    bool copy_content(const int input, const int output)
    {
        while (true)
        {
            // Null offsets make the kernel use and advance the files' own offsets. If a later call
            // is refused, read_and_write therefore continues exactly where the copy stopped. One
            // call asks for at most 1 GiB, so large files take several rounds.
            const ssize_t result = ::copy_file_range(input, nullptr, output, nullptr, 1 << 30, 0);
            if (result == 0)
                return true;

            if (result < 0)
            {
                if (errno == EINTR)
                    continue;

                if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)
                    return read_and_write(input, output);

                return false;
            }
        }
    }

    // Reads as much of the size as the file holds from its offset; what was read, or -1.
    ssize_t read_fully(const int fd, char* buffer, const std::size_t size)
    {
        // A single read may return less than asked before the end of the file. Looping makes a
        // short result mean end of file, which the callers rely on.
        std::size_t done = 0;
        while (done < size)
        {
            const ssize_t result = ::read(fd, buffer + done, size - done);
            if (result == 0)
                break;

            if (result < 0)
            {
                if (errno == EINTR)
                    continue;
                return -1;
            }

            done += static_cast<std::size_t>(result);
        }

        return static_cast<ssize_t>(done);
    }

    // The regular file at the path opened for reading, with its status; none otherwise.
    FileDescriptor open_regular_for_reading(const char* path, struct stat& status)
    {
        FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        // The status is meaningful only when the returned descriptor is valid.
        if (fd.get() >= 0 && (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)))
            fd.reset();
        return fd;
    }
}

std::FILE* open_regular_file(const char* path, const int flags, const char* mode, std::string& problem)
{
    // O_NONBLOCK keeps the open from waiting on a pipe that has no peer; it is cleared again once
    // the file is known to be regular. The 0666 counts only if the flags create a file, and the
    // umask reduces it.
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        problem = system_reason();
        return nullptr;
    }

    struct stat status;
    std::FILE* file = nullptr;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        problem = not_regular(path);
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || (file = fdopen(fd, mode)) == nullptr)
        problem = system_reason();

    // On success the stream owns the descriptor and closing it closes both. The reason was taken
    // before this close, which could change errno.
    if (file == nullptr)
        ::close(fd);

    return file;
}

bool is_regular_or_missing(const char* path, std::string& problem)
{
    struct stat status;
    // Follows symbolic links. Whenever stat fails, the answer is true and problem is left
    // untouched.
    if (::stat(path, &status) != 0 || S_ISREG(status.st_mode))
        return true;

    problem = not_regular(path);
    return false;
}

void check_replaceable(const char* path)
{
    std::string problem;
    if (!is_regular_or_missing(path, problem))
        throw ExceptionIOError("it exists and is not a regular file");
}

int create_new_file(const int folder, const char* name, const mode_t mode)
{
    // O_EXCL makes the call fail if the name exists, even as a dangling symbolic link, so an
    // existing file is never overwritten. The caller owns the descriptor; on failure it is -1 with
    // errno set.
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool copy_regular_file(const char* source, const char* destination, std::string& problem)
{
    return copy_regular_file(AT_FDCWD, source, AT_FDCWD, destination, problem);
}

bool copy_regular_file(
    const int       source_folder,
    const char*     source,
    const int       destination_folder,
    const char*     destination,
    std::string&    problem)
{
    const FileDescriptor input(::openat(source_folder, source, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (input.get() < 0)
    {
        problem = system_reason();
        return false;
    }

    struct stat status;
    if (fstat(input.get(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        problem = not_regular(source);
        return false;
    }

    // Passes on the permission bits alone, without set-user-ID, set-group-ID or sticky; the umask
    // still applies.
    FileDescriptor output(create_new_file(destination_folder, destination, status.st_mode & 0777));
    if (output.get() < 0)
    {
        problem = system_reason();
        return false;
    }

    // A network file system may tell a failed write when the file is closed.
    if (!copy_content(input.get(), output.get()) || ::close(output.release()) != 0)
    {
        // The reason is read before unlinkat, which may change errno. The file removed is the one
        // created above, since an existing destination has already led to a return.
        problem = system_reason();
        ::unlinkat(destination_folder, destination, 0);
        return false;
    }

    return true;
}

bool have_same_content(const char* lhs, const char* rhs)
{
    struct stat lhs_status, rhs_status;
    const FileDescriptor lhs_fd(open_regular_for_reading(lhs, lhs_status));
    const FileDescriptor rhs_fd(open_regular_for_reading(rhs, rhs_status));
    // The descriptors are tested first because a status may be unset when its file could not be
    // opened. Different sizes settle the answer without reading.
    if (lhs_fd.get() < 0 || rhs_fd.get() < 0 || lhs_status.st_size != rhs_status.st_size)
        return false;

    char lhs_buffer[64 * 1024], rhs_buffer[64 * 1024];

    while (true)
    {
        const ssize_t lhs_size = read_fully(lhs_fd.get(), lhs_buffer, sizeof(lhs_buffer));
        const ssize_t rhs_size = read_fully(rhs_fd.get(), rhs_buffer, sizeof(rhs_buffer));

        // The sign is checked before the cast, which would turn -1 into a huge length.
        if (lhs_size < 0 || lhs_size != rhs_size || std::memcmp(lhs_buffer, rhs_buffer, static_cast<std::size_t>(lhs_size)) != 0)
            return false;

        // Both files ended together with no difference found; two empty files get here in the
        // first round.
        if (lhs_size == 0)
            return true;
    }
}

bool read_rest_of_file(const int fd, std::string& content)
{
    char buffer[64 * 1024];

    while (true)
    {
        const ssize_t size = read_fully(fd, buffer, sizeof(buffer));
        if (size < 0)
            return false;

        // Appends to what the string already holds. After a failure the blocks read earlier remain
        // in it.
        content.append(buffer, static_cast<std::size_t>(size));
        // A short block is the last one. A rest of exactly 65536 bytes takes a second round, which
        // appends nothing.
        if (static_cast<std::size_t>(size) < sizeof(buffer))
            return true;
    }
}

bool get_file_identity(const char* path, FileIdentity& identity, std::uint64_t* size)
{
    struct stat status;
    if (::stat(path, &status) != 0)
        return false;

    // Device and inode together name the file itself, so hard links and symbolic links to it give
    // the same identity. On failure neither output is written.
    identity = FileIdentity(status.st_dev, status.st_ino);
    if (size != nullptr)
        *size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

}   // namespace foundation
