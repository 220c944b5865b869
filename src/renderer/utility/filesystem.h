#pragma once

#include <cstddef>
#include <string>

namespace boost { namespace filesystem { class path; } }

namespace renderer
{

// Creates the missing directories above a file. Logs an error when they cannot be
// created; the caller meets the failure when it opens the file.
void create_parent_directories(const boost::filesystem::path& file_path);
void create_parent_directories(const char* file_path);

// The form under which relative paths that name one file compare equal, also on file
// systems that ignore letter case: '/' separators, no "." element or "x/.." pair, ASCII
// letters in lower case.
std::string make_path_key(const std::string& relative_path);

// The path, numbered for i > 0: "name-i.ext" in the same folder, for the i-th other choice
// of a file name that is taken.
std::string numbered_path(const std::string& path, const std::size_t i);

}   // namespace renderer
