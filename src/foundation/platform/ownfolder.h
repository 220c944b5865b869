#pragma once

#include <functional>
#include <string>
#include <vector>

namespace foundation
{

//
// Tells a folder that the process made from any other. The maker marks it, right after
// making it and before anything else goes into it, with a file inside that records the
// folder's own device and inode. A folder made by hand, copied, unpacked or shipped with
// a project may hold a file of that name, but not one that records that folder: the
// system gives a folder its inode when it is made. Another user may make a folder and mark
// it so: a folder is the process's own only when it and its mark belong to the process's
// effective user. A folder renamed keeps its mark.
//
// The functions take an open descriptor of the folder (O_DIRECTORY) and never follow a
// link. What goes into a marked folder must not take the mark's name.
//

// The name of the mark inside a marked folder.
extern const char* const OwnFolderMarkName;

// Writes the mark; false, errno set, when it cannot be written whole.
bool mark_own_folder(const int folder);

// True when the folder holds a mark, a regular file, that records it, both the user's.
bool is_own_folder(const int folder);

// Removes what the folder holds, when it is a marked folder of this user's, through its
// descriptor (foundation/platform/folderentries.h: a link inside goes as a link), then its
// mark, then the folder, by that name in the open parent folder, while the name names it.
// What a link or another folder put under that name holds stays, before the removal as
// during it. True when the folder is gone.
bool remove_own_folder(const int parent, const std::string& name, const int folder);

// Makes the folder of that name in the open parent folder, mode 0700, locks it (flock)
// and marks it: its descriptor, which holds the lock, or -1, errno set, leaving nothing
// behind. A marked folder that no one holds locked is one whose maker ended without
// removing it.
int make_locked_own_folder(const int parent, const std::string& name);

// Removes, of the folders of the open parent folder whose names candidate takes, those
// that are marked folders of this user's that no one holds locked, with everything in
// them (remove_own_folder()): what makers that were killed left. Gives the names of the
// folders removed. A folder of such a name that was made by hand, copied, unpacked or
// shipped, or that another user made, a link of such a name, and what is not a folder,
// stay.
std::vector<std::string> remove_abandoned_own_folders(
    const int                                           parent,
    const std::function<bool (const std::string&)>&     candidate);

}   // namespace foundation
