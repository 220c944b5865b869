/*
 * Creates the folders above a file, reduces relative paths to comparison keys and numbers file
 * names. Only the folder creation touches the disk; the other functions work on the text of the
 * path.
 */
#include "renderer/utility/filesystem.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <algorithm>
#include <cctype>

namespace bf = boost::filesystem;

namespace renderer
{

void create_parent_directories(const bf::path& file_path)
{
    const bf::path parent_path = file_path.parent_path();

    if (parent_path.empty())
        return;

    boost::system::error_code ec;
    if (bf::exists(parent_path, ec))
        return;

    // create_directories() also returns false, without an error, when the directory exists by now,
    // for instance because another thread made it after the check above. Only a set error code is
    // a failure.
    if (!bf::create_directories(parent_path, ec) && ec)
    {
        LOG_ERROR(
            global_logger(),
            "could not create directory %s: %s",
            parent_path.string().c_str(),
            ec.message().c_str());
    }
}

void create_parent_directories(const char* file_path)
{
    create_parent_directories(bf::path(file_path));
}

std::string make_path_key(const std::string& relative_path)
{
    bf::path normal;
    // Backslashes are replaced before parsing because POSIX paths treat them as ordinary
    // characters. "./A\b/../C" ends up as "a/c".
    for (const bf::path& element : bf::path(foundation::replace(relative_path, "\\", "/")).lexically_normal())
    {
        if (element != ".")
            normal /= element;
    }

    std::string key = normal.generic_string();
    // The unsigned char parameter keeps bytes above 127 from reaching tolower() as negative
    // values, for which it is undefined.
    std::transform(key.begin(), key.end(), key.begin(), [](const unsigned char c) { return std::tolower(c); });
    return key;
}

std::string numbered_path(const std::string& path, const std::size_t i)
{
    if (i == 0)
        return path;

    const bf::path p(path);
    // For "out/a.b.exr" and i = 2 the stem is "a.b", which gives "out/a.b-2.exr".
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(i) + p.extension().string())).generic_string();
}

}   // namespace renderer
