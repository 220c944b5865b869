#include "foundation/utility/regularfile.h"

#include "foundation/core/exceptions/exceptionioerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}   // namespace foundation
