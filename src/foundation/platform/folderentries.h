#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/platform/filedescriptor.h"

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace foundation
{

//
// Reading, making and removing the entries of a folder through its open descriptor
// (O_DIRECTORY), never through a path and never following a link: a link is an entry as
// any other, and goes as a link. A folder is entered only by its name in the folder that
// was entered before it, and only when it is the one whose status was read under that
// name; a folder is removed, once empty, only while its name still names it. None of these
// throw.
//

// The names of the entries of the open folder, but "." and "..", from its first entry
// whatever was read of the descriptor before.
std::vector<std::string> read_entry_names(const int folder);

// Calls visits with the path and the status (lstat) of every entry below the open folder,
// whose path is path, at paths path + "/" + name, a folder before what it holds, going
// through the folders as remove_entries() does and removing nothing; false when it could
// not go through them all.
typedef std::function<void (const std::string& path, const struct stat& status)> EntryVisitor;
bool visit_entries(const int folder, std::string& path, const EntryVisitor& visits);

// How a folder is made: Private, mode 0700 whatever the umask, or Shared, as any program
// makes it, 0777 minus the umask; None makes no folder.
enum class FolderMaking { None, Private, Shared };

// Makes the folder of that name in the open folder, mode 0700 whatever the umask, and
// opens it; -1, errno set, when it cannot, or when what the name names once it is made is
// not an empty folder of the process's effective user (another took the name meanwhile).
int make_private_folder(const int folder, const std::string& name);

// Opens the folder that the relative path ("a/b", lexically normal, no "..") names below
// the open folder, each element by its name in the one before, never following a link,
// making those missing as making tells. Among those Private makes, a folder that is there
// already must be one of the process's effective user of mode 0700. -1, errno set, when
// one cannot be made or opened (ELOOP or ENOTDIR for a link or a file on the way, EPERM
// for a folder of another user or mode). Holds two descriptors at any depth.
int open_folders(const int folder, const std::string& relative_path, const FolderMaking making);

// Opens the folders that hold files below an open folder, as open_folders() does, keeping
// the last one open: the files of one folder, one after another, take one opening. Used on
// one thread.
class ParentFolders
  : public NonCopyable
{
  public:
    ParentFolders(const int folder, const FolderMaking making);

    // The open folder that holds the file at the relative path ("a/b/name"), valid until
    // the next call; -1, errno set, when it cannot be opened.
    int open(const std::string& relative_path);

  private:
    const int           m_folder;
    const FolderMaking  m_making;
    FileDescriptor      m_last;
    std::string         m_last_path;
};

// Which entries a removal takes: given an entry's path and its status (lstat), before
// anything of it goes. A folder that it takes goes once the entries it holds are gone.
typedef std::function<bool (const std::string& path, const struct stat& status)> EntryFilter;

// Removes the entries that takes takes of the open folder, whose path is path, and of the
// folders among them, at paths path + "/" + name. Of the folders that takes leaves, those
// that enters enters (none when it is empty) are gone through as well, and stay. The path
// is given back as it came. A removal holds two descriptors at any depth, and the names of
// the entries of the folders it is in: it goes back to a folder through ".." of the one it
// leaves, and stops there when that is no longer the folder it came from, as when another
// moved the folder away. False when it could not go through every folder it was to (one
// that could not be opened or was no longer the one whose status it read, one that it
// could not go back from).
bool remove_entries(const int folder, std::string& path, const EntryFilter& takes, const EntryFilter& enters = EntryFilter());

// Removes the empty folder of that name of the open folder while the name names the
// folder of that status (device and inode). True when it is gone.
bool remove_empty_folder(const int folder, const std::string& name, const struct stat& status);

// Removes the entry of that name of the open folder, at path, when takes takes it, with
// what takes takes of what it holds (remove_entries()). True when the entry is gone, or
// was never there.
bool remove_entry(const int folder, const std::string& name, std::string& path, const EntryFilter& takes);

}   // namespace foundation
