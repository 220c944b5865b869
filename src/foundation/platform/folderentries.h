#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace foundation
{

//
// Reading and removing the entries of a folder through its open descriptor (O_DIRECTORY),
// never through a path and never following a link: a link is an entry as any other, and
// goes as a link. A folder is entered only by its name in the folder that was entered
// before it, and only when it is the one whose status was read under that name; a folder
// is removed, once empty, only while its name still names it. None of these throw.
//

// The names of the entries of the open folder, but "." and "..", from its first entry
// whatever was read of the descriptor before.
std::vector<std::string> read_entry_names(const int folder);

// Which entries a removal takes: given an entry's path and its status (lstat), before
// anything of it goes. A folder that it takes goes once the entries it holds are gone.
typedef std::function<bool (const std::string& path, const struct stat& status)> EntryFilter;

// Removes the entries that takes takes of the open folder, whose path is path, and of the
// folders among them, at paths path + "/" + name. Of the folders that takes leaves, those
// that enters enters (none when it is empty) are gone through as well, and stay. The path
// is given back as it came. A removal holds two descriptors at any depth, and the names of
// the entries of the folders it is in: it goes back to a folder through ".." of the one it
// leaves, and stops there when that is no longer the folder it came from, as when another
// moved the folder away.
void remove_entries(const int folder, std::string& path, const EntryFilter& takes, const EntryFilter& enters = EntryFilter());

// Removes the empty folder of that name of the open folder while the name names the
// folder of that status (device and inode). True when it is gone.
bool remove_empty_folder(const int folder, const std::string& name, const struct stat& status);

// Removes the entry of that name of the open folder, at path, when takes takes it, with
// what takes takes of what it holds (remove_entries()). True when the entry is gone, or
// was never there.
bool remove_entry(const int folder, const std::string& name, std::string& path, const EntryFilter& takes);

}   // namespace foundation
