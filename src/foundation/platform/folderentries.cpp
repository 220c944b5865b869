/*
 * Walks, removes and makes folders relative to open descriptors, without following symbolic links.
 * One loop over a stack of levels does both the removing and the visiting, a visit being a removal
 * whose filter takes nothing. The device and inode recorded when a folder was met are compared
 * again after opening it, on the way back up and before removing it. ParentFolders reuses the last
 * folder opened.
 */
#include "foundation/platform/folderentries.h"

#include "foundation/platform/filedescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <utility>

namespace foundation
{

namespace
{
    FileDescriptor open_folder(const int folder, const char* name)
    {
        return FileDescriptor(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }

    // True when the descriptor is that of the folder of that status.
    bool is_folder(const int fd, const struct stat& status)
    {
        struct stat opened;
        return
            fd >= 0 &&
            ::fstat(fd, &opened) == 0 &&
            S_ISDIR(opened.st_mode) &&
            opened.st_dev == status.st_dev &&
            opened.st_ino == status.st_ino;
    }

    // True when the open folder is one of the process's effective user of mode 0700.
    bool is_private_folder(const int fd)
    {
        struct stat status;
        return
            ::fstat(fd, &status) == 0 &&
            S_ISDIR(status.st_mode) &&
            status.st_uid == ::geteuid() &&
            (status.st_mode & 07777) == 0700;
    }

    // A folder that a removal is in.
    struct Level
    {
        struct stat                 m_status;
        std::vector<std::string>    m_names;
        std::size_t                 m_next;         // the index of its next entry
        std::size_t                 m_path_size;    // the size of its path
        bool                        m_kept;         // gone through, not removed
    };
}

// Reads the whole list first, so that removing entries later does not disturb a reading in
// progress. The order is that of readdir, unsorted.
std::vector<std::string> read_entry_names(const int folder)
{
    std::vector<std::string> names;

    // closedir also closes the descriptor given to fdopendir, so a duplicate goes in and the
    // caller's stays open.
    const int fd = ::dup(folder);
    if (fd < 0)
        return names;

    const std::unique_ptr<DIR, int (*)(DIR*)> directory(::fdopendir(fd), &::closedir);
    if (directory == nullptr)
    {
        ::close(fd);
        return names;
    }

    // The duplicate shares the position of the descriptor, which a reading before left
    // at its end.
    ::rewinddir(directory.get());

    while (const dirent* entry = ::readdir(directory.get()))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }

    return names;
}

// Goes depth first with a stack instead of recursion, and keeps only the folder it is in open
// between steps, so deep trees do not use up descriptors. False means that a folder could not be
// opened as the one met, or the way back up was lost; a failed unlink does not show.
bool remove_entries(const int folder, std::string& path, const EntryFilter& takes, const EntryFilter& enters)
{
    const std::size_t size = path.size();

    std::vector<Level> levels(1);
    if (::fstat(folder, &levels.back().m_status) != 0)
        return false;
    levels.back().m_names = read_entry_names(folder);
    levels.back().m_next = 0;
    levels.back().m_path_size = size;
    levels.back().m_kept = true;

    // The folder the removal is in, when it is not the first.
    FileDescriptor current;
    bool whole = true;

    while (true)
    {
        Level& level = levels.back();
        const int in = current.get() >= 0 ? current.get() : folder;

        if (level.m_next == level.m_names.size())
        {
            if (levels.size() == 1)
                break;

            // Copied out, since pop_back destroys the level holding them.
            const struct stat left = level.m_status;
            const bool kept = level.m_kept;
            levels.pop_back();

            // Back to the first folder through its own descriptor, to the others through
            // ".." of the one left, which is another folder when the one left was moved.
            FileDescriptor parent(levels.size() > 1 ? open_folder(in, "..") : FileDescriptor());
            if (levels.size() > 1 && !is_folder(parent.get(), levels.back().m_status))
            {
                whole = false;
                break;
            }
            current = std::move(parent);

            // m_next is already past the folder just left: with names a and b it is 1 while in a,
            // so index 0 gives a. A folder that still has entries stays.
            const Level& back = levels.back();
            if (!kept)
                remove_empty_folder(current.get() >= 0 ? current.get() : folder, back.m_names[back.m_next - 1], left);
            continue;
        }

        const std::string& name = level.m_names[level.m_next++];
        // Cuts off what the entry before left: in x/a, m_path_size is 3, so x/a/b/c goes back to
        // x/a and becomes x/a/d.
        path.resize(level.m_path_size);
        path += '/';
        path += name;

        struct stat status;
        if (::fstatat(in, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        // enters is asked only about folders that takes refused; their entries may then go while
        // the folder itself stays.
        const bool taken = takes(path, status);
        if (!taken && !(S_ISDIR(status.st_mode) && enters && enters(path, status)))
            continue;

        if (!S_ISDIR(status.st_mode))
        {
            ::unlinkat(in, name.c_str(), 0);
            continue;
        }

        // The name may stand for another folder since fstatat, so the opened one is compared
        // before it is entered.
        FileDescriptor child(open_folder(in, name.c_str()));
        if (!is_folder(child.get(), status))
        {
            whole = false;
            continue;
        }

        // The move comes first, because the names are read through current. push_back may move the
        // levels in memory, so level and name must not be used after it.
        current = std::move(child);
        levels.push_back(Level{ status, read_entry_names(current.get()), 0, path.size(), !taken });
    }

    path.resize(size);
    return whole;
}

bool visit_entries(const int folder, std::string& path, const EntryVisitor& visits)
{
    // Refusing each entry means that nothing is removed, and a folder is visited before its
    // entries.
    return remove_entries(
        folder,
        path,
        [&visits](const std::string& entry_path, const struct stat& status)
        {
            visits(entry_path, status);
            return false;
        },
        [](const std::string&, const struct stat&) { return true; });
}

int make_private_folder(const int folder, const std::string& name)
{
    if (::mkdirat(folder, name.c_str(), 0700) != 0)
        return -1;

    // The umask may have taken bits that the folder needs, or another user (who may write
    // the folder it is in) may have put a folder of theirs under the name.
    FileDescriptor made(open_folder(folder, name.c_str()));
    struct stat status;
    if (made.get() < 0 || ::fstat(made.get(), &status) != 0)
        return -1;

    if (status.st_uid != ::geteuid() || !read_entry_names(made.get()).empty())
    {
        errno = EEXIST;
        return -1;
    }

    // Works on the descriptor, so it changes the folder just checked, whatever the name now stands
    // for. A umask of 0300 would have left 0400.
    if (::fchmod(made.get(), 0700) != 0)
        return -1;

    return made.release();
}

// The caller owns the descriptor given back, a duplicate of folder when the path is empty. Empty
// elements are skipped, so a//b/ opens b within a.
int open_folders(const int folder, const std::string& relative_path, const FolderMaking making)
{
    FileDescriptor current(::dup(folder));
    if (current.get() < 0)
        return -1;

    std::size_t begin = 0;
    while (begin < relative_path.size())
    {
        const std::size_t end = std::min(relative_path.find('/', begin), relative_path.size());
        const std::string element = relative_path.substr(begin, end - begin);
        begin = end + 1;

        if (element.empty() || element == ".")
            continue;

        if (element == "..")
        {
            errno = EINVAL;
            return -1;
        }

        FileDescriptor next(open_folder(current.get(), element.c_str()));

        // The branches below rely on errno from open_folder. Only a missing element is made; one
        // that appeared meanwhile is accepted, except in private making.
        if (next.get() >= 0)
        {
            if (making == FolderMaking::Private && !is_private_folder(next.get()))
            {
                errno = EPERM;
                return -1;
            }
        }
        else if (errno != ENOENT || making == FolderMaking::None)
            return -1;
        else if (making == FolderMaking::Private)
            next.reset(make_private_folder(current.get(), element));
        else if (::mkdirat(current.get(), element.c_str(), 0777) == 0 || errno == EEXIST)
            next = open_folder(current.get(), element.c_str());

        if (next.get() < 0)
            return -1;

        current = std::move(next);
    }

    return current.release();
}

ParentFolders::ParentFolders(const int folder, const FolderMaking making)
  : m_folder(folder)
  , m_making(making)
{
}

// m_last keeps owning the descriptor, so the caller must not close it, and a call with another
// parent replaces it. For a/b/c the parent is a/b; for c it is empty, which opens a duplicate of
// m_folder.
int ParentFolders::open(const std::string& relative_path)
{
    const std::size_t slash = relative_path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : relative_path.substr(0, slash);

    if (m_last.get() < 0 || parent != m_last_path)
    {
        m_last.reset(open_folders(m_folder, parent, m_making));
        m_last_path = parent;
    }

    return m_last.get();
}

bool remove_empty_folder(const int folder, const std::string& name, const struct stat& status)
{
    struct stat named;
    return
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(named.st_mode) &&
        named.st_dev == status.st_dev &&
        named.st_ino == status.st_ino &&
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

// True when the entry is gone, even if it was not there before.
bool remove_entry(const int folder, const std::string& name, std::string& path, const EntryFilter& takes)
{
    struct stat status;
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;

    if (!takes(path, status))
        return false;

    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(folder, name.c_str(), 0) == 0;

    const FileDescriptor fd(open_folder(folder, name.c_str()));
    if (!is_folder(fd.get(), status))
        return false;

    // The result is not needed, as anything left inside makes the next removal fail.
    remove_entries(fd.get(), path, takes);
    return remove_empty_folder(folder, name, status);
}

}   // namespace foundation
