#pragma once

#include "foundation/core/exceptions/exception.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace foundation
{

// Error of the zip archive operations. With an error code, the message ends
// with " (error code: N)".
class ZipException
  : public Exception
{
  public:
    explicit ZipException(const char* message);
    ZipException(const char* message, const int error_code);
};

// Packs every file under a directory into a new archive (created or truncated), as the
// form below does, the archive opened after the files are listed; on failure the
// partial archive is deleted and a ZipException is thrown.
void zip(const std::string& zip_filename, const std::string& directory);

// Packs every regular file below the open folder, whose path is directory, into the
// archive that the open descriptor archive writes (a new file, which zip_filename names),
// and gives their names. Entries are named by their relative paths; empty folders are not
// stored. Each is deflated to a hundredth of its size at least, as unzip() takes it: of a
// file that deflates further (an image of one colour), as large a part as that takes is
// stored. Nothing is read through a link: each file is opened from its folder, each folder
// entered by its name in the one before. A link or another kind of file than a regular
// file or a folder below the folder, and a file that takes the name of the mark of a
// folder that the program made (OwnFolderMarkName), are refused before anything is
// written. On failure a ZipException is thrown; the archive holds what was written.
std::set<std::string> zip(const int archive, const std::string& zip_filename, const int folder, const std::string& directory);

// Unpacks every file entry of an archive under a target directory, created with
// its missing parents. An archive may hold any number of entries, each at the cost of
// its records in the archive. It is refused before anything is written when it declares
// more entries than its bytes can hold the records of; when an entry name is absolute,
// has a ".." component, holds a control character or a backslash, has a component that
// takes the name of the mark of a folder that the program made (OwnFolderMarkName: no
// entry takes or replaces that mark), would make a path in the target longer than the
// system opens (PATH_MAX), or names a file that another entry names too; when
// an entry declares more than 100 times its compressed size while what the entries that
// do so declare beyond that passes the expansion allowance in all, or its compressed data
// lies past the end of the archive or overlaps another entry's (so that all entries
// together are at most 100 times the archive's size and the allowance); and when their
// files and folders take more
// space or inodes than the target's file system has free. The target's missing folders
// are made each in the one before it, and nothing is written or removed through a link
// that takes the place of a folder. On failure every file this call created is removed,
// with the folders it created that hold nothing else, each found from the target or the
// folder it was made in, and a ZipException is thrown.
void unzip(
    const std::string&      zip_filename,
    const std::string&      target_directory,
    const std::uint64_t     expansion_allowance = 0);

// Relative names ("a/b.txt") of every file under a directory, links followed.
std::set<std::string> recursive_ls(const boost::filesystem::path& directory);

// True when the file opens as a zip archive; false for what is not a regular file,
// which is never opened. Never throws.
bool is_zip_file(const char* filename);

// What a file is to the zip reader: an archive that opens, or why it is none.
enum class ZipFileKind
{
    Archive,
    Unreadable,     // the file cannot be opened or read, or is no regular file
    Empty,
    Damaged,        // begins as an archive, but cut short or with an unreadable directory
    NotArchive
};

// Never throws.
ZipFileKind get_zip_file_kind(const char* filename);

// Names of the entries whose names end with the extension (".txt"), in archive order.
std::vector<std::string> get_filenames_with_extension_from_zip(
    const std::string&  zip_filename,
    const std::string&  extension);

}   // namespace foundation
