#pragma once

#include <boost/filesystem/path.hpp>

namespace foundation
{

// The full path of the running executable; computed once.
const char* get_executable_path();

// The executable's path without its file name; computed once.
const char* get_executable_directory();

// No home directory is reported on this platform: null.
const char* get_home_directory();

// True when the path has an extension other than a lone ".".
inline bool has_extension(const boost::filesystem::path& p)
{
    const boost::filesystem::path extension = p.extension();
    return !extension.empty() && extension != ".";
}

// A path that does not exist yet: the first run of "#" in the pattern is replaced by
// the smallest number from 1 up, zero-padded to the run's length, whose file does not
// exist; numbers that outgrow the run take more digits. A pattern without "#" is
// returned as it is when its file does not exist, and numbered after its stem
// ("name_1.ext", "name_2.ext"...) otherwise.
boost::filesystem::path find_next_available_path(const boost::filesystem::path& pattern);

// The absolute form of p without "." or ".." and with symbolic links followed, resolved
// against the current directory; p itself when that fails (for example when p does not
// exist). Never throws.
boost::filesystem::path safe_canonical(const boost::filesystem::path& p);

// True when the path is the directory or lies below it, compared element by element;
// "." elements of the directory are skipped. Both should be in one form (canonical).
bool lies_below(const boost::filesystem::path& path, const boost::filesystem::path& directory);

// Looks at the folders that the relative path passes through below the directory, never
// through a link: true when each of them is a folder, false from the first that is
// missing. Throws boost::filesystem::filesystem_error naming the path where a link or a
// file stands instead of a folder, or where one cannot be examined.
bool check_folders_on_the_way(const boost::filesystem::path& directory, const boost::filesystem::path& relative_path);

// True when the name begins with a URL scheme followed by "://" ("http://host/x.png"):
// a letter, then letters, digits, '+', '-' or '.'.
bool is_url(const char* name);

}   // namespace foundation
