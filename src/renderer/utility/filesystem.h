#pragma once

namespace boost { namespace filesystem { class path; } }

namespace renderer
{

// Creates the missing directories above a file. Logs an error when they cannot be
// created; the caller meets the failure when it opens the file.
void create_parent_directories(const boost::filesystem::path& file_path);
void create_parent_directories(const char* file_path);

}   // namespace renderer
