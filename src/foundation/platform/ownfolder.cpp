/*
 * Marks a folder with a file recording that folder's own device and inode, and removes a folder
 * only while that record matches it. make_locked_own_folder() creates, locks and then marks a
 * folder, and the lock lasts until the open file behind the returned descriptor is closed, at the
 * latest when the processes holding it end. remove_abandoned_own_folders() looks for marked
 * folders whose lock is free and hands them to remove_own_folder(), which checks the mark again.
 * Writing and checking both go through format_mark(), so a change of its text disowns the folders
 * marked before.
 */
#include "foundation/platform/ownfolder.h"

#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/folderentries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace foundation
{

const char* const OwnFolderMarkName = ".lanterrow-own-folder";

namespace
{
    // The text that marks the folder of that status.
    int format_mark(const struct stat& status, char* text, const std::size_t size)
    {
        // With both numbers at 20 digits, the most that 64 bits need, the text has 78 characters,
        // so the callers' 128-byte buffers hold it whole.
        return
            std::snprintf(
                text,
                size,
                "made by this program: device %llu, inode %llu\n",
                static_cast<unsigned long long>(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
    }
}

bool mark_own_folder(const int folder)
{
    struct stat status;
    if (::fstat(folder, &status) != 0)
        return false;

    char text[128];
    const int size = format_mark(status, text, sizeof(text));

    // O_EXCL makes this fail with EEXIST when the name is taken, so a folder is marked once and a
    // file already there is not overwritten.
    const FileDescriptor mark(::openat(folder, OwnFolderMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (mark.get() < 0)
        return false;

    if (::write(mark.get(), text, size) != size)
    {
        // unlinkat() may change errno, so the value is kept first; a short write need not set one,
        // and zero then becomes EIO.
        const int error = errno;
        ::unlinkat(folder, OwnFolderMarkName, 0);
        errno = error != 0 ? error : EIO;
        return false;
    }

    return true;
}

bool is_own_folder(const int folder)
{
    struct stat status;
    if (::fstat(folder, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;

    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, which the
    // S_ISREG test then turns down.
    const FileDescriptor mark(::openat(folder, OwnFolderMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat mark_status;
    if (mark.get() < 0 ||
        ::fstat(mark.get(), &mark_status) != 0 ||
        !S_ISREG(mark_status.st_mode) ||
        mark_status.st_uid != ::geteuid())
        return false;

    char expected[128];
    const int size = format_mark(status, expected, sizeof(expected));

    // One byte more than the mark, so that a longer file does not pass.
    char text[sizeof(expected) + 1];
    const ssize_t read = ::read(mark.get(), text, sizeof(text));

    // A failed read gives -1 and an empty file 0, neither of which equals size, so memcmp() only
    // sees bytes that were read.
    return read == size && std::memcmp(text, expected, size) == 0;
}

bool remove_own_folder(const int parent, const std::string& name, const int folder)
{
    struct stat status;
    if (::fstat(folder, &status) != 0 || status.st_uid != ::geteuid() || !is_own_folder(folder))
        return false;

    // The mark goes last: a folder that keeps anything keeps its mark, and a later
    // removal still removes what it can of it.
    std::string path = name;
    // Spelled as remove_entries() spells its paths: for the name "a", the filter spares the mark
    // directly in "a", while a file of the same name in "a/b" has another path and goes.
    const std::string mark = name + "/" + OwnFolderMarkName;
    remove_entries(folder, path, [&mark](const std::string& entry, const struct stat&) { return entry != mark; });

    // The listing decides, not the result of remove_entries(): the mark must be the only entry
    // left. A step that fails stops those after it.
    return
        read_entry_names(folder) == std::vector<std::string>{ OwnFolderMarkName } &&
        ::unlinkat(folder, OwnFolderMarkName, 0) == 0 &&
        remove_empty_folder(parent, name, status);
}

int make_locked_own_folder(const int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0700) != 0)
        return -1;

    // What took the name in between is not ours to remove.
    FileDescriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        return -1;

    struct stat status;
    // The lock comes before the mark: remove_abandoned_own_folders() passes over unmarked folders,
    // so by the time it can recognise this one, the lock already protects it.
    if (::fstat(folder.get(), &status) == 0 && ::flock(folder.get(), LOCK_EX) == 0 && mark_own_folder(folder.get()))
        return folder.release();

    // The cleanup below may change errno, and the caller is to see the error of the step that
    // failed.
    const int error = errno;
    ::unlinkat(folder.get(), OwnFolderMarkName, 0);
    remove_empty_folder(parent, name, status);
    errno = error;
    return -1;
}

std::vector<std::string> remove_abandoned_own_folders(
    const int                                           parent,
    const std::function<bool (const std::string&)>&     candidate)
{
    std::vector<std::string> removed;

    // The names are all read before the first removal, so removing folders does not disturb the
    // listing.
    for (const std::string& name : read_entry_names(parent))
    {
        if (!candidate(name))
            continue;

        const FileDescriptor folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // LOCK_NB skips a folder still in use instead of waiting for its maker. Testing the mark
        // first keeps other folders from being locked, and remove_own_folder() tests it again
        // under the lock, since another process may have emptied the folder in between.
        if (folder.get() >= 0 &&
            is_own_folder(folder.get()) &&
            ::flock(folder.get(), LOCK_EX | LOCK_NB) == 0 &&
            remove_own_folder(parent, name, folder.get()))
            removed.push_back(name);
    }

    return removed;
}

}   // namespace foundation
