#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace foundation
{

// Opens the file with the open(2) flags (O_RDONLY, or O_WRONLY | O_APPEND | O_CREAT and
// such; O_NOFOLLOW to refuse a link) as a stdio stream of the mode, only when it is a
// regular file: it is opened without blocking and looked at before anything reads it,
// so that a FIFO or a device never blocks the caller. Null otherwise, with the reason
// in problem: the system's, or that the file is not a regular file.
std::FILE* open_regular_file(const char* path, const int flags, const char* mode, std::string& problem);

// For a library that opens the file itself: false, with the reason in problem, when
// something exists at the path (a link followed) that is not a regular file. A missing
// file is left for the library to report.
bool is_regular_or_missing(const char* path, std::string& problem);

// For a writer about to put a file at the path: throws ExceptionIOError, saying that it
// exists and is not a regular file, when something other than a regular file (a link
// followed) is there. A device, a pipe or a folder is never replaced.
void check_replaceable(const char* path);

// Creates, for writing, a new file of that name in the open folder (AT_FDCWD: the current
// one): nothing may be there, not even a link. -1, errno set, when it cannot.
int create_new_file(const int folder, const char* name, const mode_t mode = 0666);

// Copies the regular file at source, looked at as open_regular_file() does, into a new
// file at destination (created as create_new_file() does), with the source's permissions.
// Where the system's copy call refuses the pair of files (they lie on different file
// systems), the content is read and written. False, with the reason in problem and
// nothing left at destination, when the copy fails. The paths are relative to the open
// folders given (AT_FDCWD: the current one).
bool copy_regular_file(const char* source, const char* destination, std::string& problem);
bool copy_regular_file(
    const int       source_folder,
    const char*     source,
    const int       destination_folder,
    const char*     destination,
    std::string&    problem);

// Reads what is left of the open file, from its offset, into content; false, errno set,
// when a read fails.
bool read_rest_of_file(const int fd, std::string& content);

// A file's device and inode: what tells it from every other file, whatever path names it.
typedef std::pair<std::uint64_t, std::uint64_t> FileIdentity;

// The identity of the file at the path (a link followed), and its size where asked;
// false when it cannot be looked at.
bool get_file_identity(const char* path, FileIdentity& identity, std::uint64_t* size = nullptr);

// True when both paths lead (links followed) to regular files of the same bytes; false when
// either is no regular file or cannot be read. Neither is opened in a way that blocks.
bool have_same_content(const char* lhs, const char* rhs);

}   // namespace foundation
