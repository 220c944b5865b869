#pragma once

#include <string>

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

}   // namespace foundation
