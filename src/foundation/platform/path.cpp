/*
 * Finds where the program runs from, picks unused file names, and examines paths and URLs. The
 * executable's path and directory are each computed once into a static buffer, the second from the
 * first, and the returned pointers stay valid for the whole run. The remaining functions keep no
 * state and look at the file system, if at all, at the time of the call. They differ on failure:
 * safe_canonical() falls back to its input, whereas check_folders_on_the_way() throws.
 */
#include "foundation/platform/path.h"

#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    const std::size_t PathBufferSize = 1024;

    char g_executable_path[PathBufferSize];
    char g_executable_directory[PathBufferSize];
    std::once_flag g_executable_path_once;
    std::once_flag g_executable_directory_once;

    // A path whose status cannot be read counts as absent: the error code overload reports the
    // failure instead of throwing.
    bool file_exists(const bf::path& p)
    {
        boost::system::error_code ec;
        const bf::file_status status = bf::status(p, ec);
        return !ec && status.type() != bf::file_not_found && status.type() != bf::status_error;
    }

    // The pattern with its first run of "#" replaced by the number, zero-padded to the
    // run's length or longer when the number needs more digits.
    std::string numbered(const std::string& pattern, const std::uint64_t number)
    {
        // The pattern must hold a "#". For "img_##.png" the run begins at 4, ends at 6 and has
        // length 2: 7 gives "img_07.png", while 100 has three digits and is spliced in below as
        // "img_100.png".
        const std::size_t begin = pattern.find('#');
        const std::size_t end = pattern.find_first_not_of('#', begin);
        const std::size_t length = (end == std::string::npos ? pattern.size() : end) - begin;

        const std::string digits = to_string(number);
        if (digits.size() <= length)
            return get_numbered_string(pattern, number);

        return pattern.substr(0, begin) + digits + (end == std::string::npos ? "" : pattern.substr(end));
    }
}

const char* get_executable_path()
{
    std::call_once(g_executable_path_once, []()
    {
        // readlink() writes no terminating zero, so one byte is kept for it; a failure gives -1
        // and leaves an empty string.
        const ssize_t length = readlink("/proc/self/exe", g_executable_path, PathBufferSize - 1);
        g_executable_path[length > 0 ? length : 0] = '\0';
    });

    return g_executable_path;
}

const char* get_executable_directory()
{
    // This needs a flag of its own: get_executable_path() runs inside this call, and entering
    // call_once() again on the same flag would deadlock.
    std::call_once(g_executable_directory_once, []()
    {
        bf::path path(get_executable_path());
        path.remove_filename();

        std::strncpy(g_executable_directory, path.string().c_str(), PathBufferSize - 1);
        // strncpy() adds no zero when the text fills the space it is given.
        g_executable_directory[PathBufferSize - 1] = '\0';
    });

    return g_executable_directory;
}

const char* get_home_directory()
{
    return nullptr;
}

bf::path find_next_available_path(const bf::path& pattern)
{
    std::string text = pattern.string();

    if (text.find('#') == std::string::npos)
    {
        if (!file_exists(pattern))
            return pattern;

        // Number the file after its stem.
        text = (pattern.parent_path() / (pattern.stem().string() + "_#" + pattern.extension().string())).string();
    }

    // "a/name.ext" has become "a/name_#.ext" by now, so the candidates run "a/name_1.ext" to
    // "a/name_9.ext", then "a/name_10.ext". Each one is looked up anew, so a gap left by a deleted
    // file is filled first.
    for (std::uint64_t number = 1; ; ++number)
    {
        const std::string candidate = numbered(text, number);
        if (!file_exists(candidate))
            return candidate;
    }
}

bf::path safe_canonical(const bf::path& p)
{
    boost::system::error_code ec;
    const bf::path result = bf::canonical(p, ec);
    return ec ? p : result;
}

bool lies_below(const bf::path& path, const bf::path& directory)
{
    // Whole elements are compared, so "/a/bc" does not lie below "/a/b", although its text begins
    // with it. When the directory's elements run out first, or at the same time as the path's, the
    // path is the directory or lies below it.
    auto p = path.begin();

    for (const bf::path& element : directory)
    {
        if (element == ".")
            continue;

        if (p == path.end() || *p != element)
            return false;

        ++p;
    }

    return true;
}

bool check_folders_on_the_way(const bf::path& directory, const bf::path& relative_path)
{
    bf::path reached = directory;
    // Only the parents are examined: "a/b/name" checks "a", then "a/b", and a bare "name" checks
    // nothing and gives true. lstat() does not follow the last element, and going from the top
    // down means that the elements before it were already found to be folders.
    for (const bf::path& element : relative_path.parent_path())
    {
        reached /= element;

        struct stat status;
        if (::lstat(reached.c_str(), &status) != 0)
        {
            // Nothing can exist below a missing folder, so there is no need to look further.
            if (errno == ENOENT)
                return false;
            throw bf::filesystem_error(
                "cannot examine the folder", reached, boost::system::error_code(errno, boost::system::system_category()));
        }

        if (!S_ISDIR(status.st_mode))
        {
            throw bf::filesystem_error(
                "a link or a file stands where a folder of the project goes", reached,
                boost::system::error_code(ENOTDIR, boost::system::system_category()));
        }
    }

    return true;
}

bool is_url(const char* name)
{
    const auto is_letter = [](const char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };

    if (!is_letter(name[0]))
        return false;

    std::size_t i = 1;
    while (is_letter(name[i]) || (name[i] >= '0' && name[i] <= '9') || name[i] == '+' || name[i] == '-' || name[i] == '.')
        ++i;

    return std::strncmp(name + i, "://", 3) == 0;
}

}   // namespace foundation
