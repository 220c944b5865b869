#include "foundation/utility/regularfile.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/platform/filedescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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
                if (errno == EINTR)
                    continue;
                return false;
            }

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
}

std::FILE* open_regular_file(const char* path, const int flags, const char* mode, std::string& problem)
{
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

    if (file == nullptr)
        ::close(fd);

    return file;
}

bool is_regular_or_missing(const char* path, std::string& problem)
{
    struct stat status;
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

bool copy_regular_file(const char* source, const char* destination, std::string& problem)
{
    const FileDescriptor input(::open(source, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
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

    FileDescriptor output(::open(destination, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777));
    if (output.get() < 0)
    {
        problem = system_reason();
        return false;
    }

    // A network file system may tell a failed write when the file is closed.
    if (!copy_content(input.get(), output.get()) || ::close(output.release()) != 0)
    {
        problem = system_reason();
        ::unlink(destination);
        return false;
    }

    return true;
}

}   // namespace foundation
