#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Platform_OwnFolder)
{
    namespace bf = boost::filesystem;

    const std::string Root = "unit tests/outputs/test_ownfolder";

    FileDescriptor open_folder(const std::string& path)
    {
        return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }

    // Makes an empty folder at the path below the root.
    std::string make_folder(const std::string& name)
    {
        const std::string path = Root + "/" + name;
        bf::remove_all(path);
        bf::create_directories(path);
        return path;
    }

    std::string mark_path(const std::string& folder)
    {
        return folder + "/" + OwnFolderMarkName;
    }

    TEST_CASE(IsOwnFolder_TellsTheMarkedFolderFromCopiesLinksAndFoldersMadeByHand)
    {
        const std::string own = make_folder("own");
        ASSERT_TRUE(mark_own_folder(open_folder(own).get()));
        const std::string mark = file_test::read_file(mark_path(own));

        // Marking twice would replace a mark that another maker wrote.
        EXPECT_FALSE(mark_own_folder(open_folder(own).get()));

        const std::string renamed = Root + "/renamed";
        bf::remove_all(renamed);
        bf::rename(own, renamed);

        // Copies of the mark, as a shipped or copied folder carries one.
        const std::string copied = make_folder("copied");
        file_test::write_file(mark_path(copied), mark);

        const std::string longer = make_folder("longer");
        file_test::write_file(mark_path(longer), mark + "x");

        const std::string linked = make_folder("linked");
        bf::create_symlink(bf::absolute(mark_path(renamed)), mark_path(linked));

        const std::string folder_mark = make_folder("folder mark");
        bf::create_directory(mark_path(folder_mark));

        // A folder of the user's, of a name like ours.
        const std::string users = make_folder("lanterrow-renders-20261230");
        file_test::write_file(users + "/render.exr", "pixels");

        EXPECT_TRUE(is_own_folder(open_folder(renamed).get()));
        EXPECT_FALSE(is_own_folder(open_folder(copied).get()));
        EXPECT_FALSE(is_own_folder(open_folder(longer).get()));
        EXPECT_FALSE(is_own_folder(open_folder(linked).get()));
        EXPECT_FALSE(is_own_folder(open_folder(folder_mark).get()));
        EXPECT_FALSE(is_own_folder(open_folder(users).get()));
        EXPECT_FALSE(is_own_folder(-1));
    }

    // Another user may make a folder and write the mark that records it, or mark one of
    // the user's; a folder is the user's own only when the folder and its mark are.
    TEST_CASE(IsOwnFolder_TellsTheUsersFolderFromOneThatAnotherUserOwnsOrMarked)
    {
        if (::geteuid() != 0)
        {
            std::fprintf(stderr, "skipped the folders of another user: changing owners takes root.\n");
            return;
        }

        const uid_t other = 65534;

        struct Row
        {
            const char* name;
            bool        others_folder;
            bool        others_mark;
            bool        own;
        };

        const Row rows[] =
        {
            { "users",              false,  false,  true },
            { "others",             true,   true,   false },
            { "others folder",      true,   false,  false },
            { "others mark",        false,  true,   false }
        };

        for (const Row& row : rows)
        {
            const std::string folder = make_folder(row.name);
            ASSERT_TRUE(mark_own_folder(open_folder(folder).get()));
            ASSERT_EQ(0, ::lchown(mark_path(folder).c_str(), row.others_mark ? other : ::geteuid(), static_cast<gid_t>(-1)));
            ASSERT_EQ(0, ::lchown(folder.c_str(), row.others_folder ? other : ::geteuid(), static_cast<gid_t>(-1)));

            const bool own = is_own_folder(open_folder(folder).get());
            EXPECT_EQ(std::string(row.name) + (row.own ? ": own" : ": not own"), std::string(row.name) + (own ? ": own" : ": not own"));
        }
    }

    // A marked folder goes with what it holds, through the descriptor opened before, a link
    // inside as a link; whatever was swapped in under its name or its folders' names, after
    // the folder was opened and checked, keeps what it holds: the user's project folder,
    // which a link of the folder's name or the folder's name itself leads to.
    TEST_CASE(RemoveOwnFolder_RemovesTheFolderItOpened_NeverWhatASwapPutInItsPlace)
    {
        enum Swap { None, FolderForLink, FolderForUsersFolder, InnerFolderForLink, Unmarked };

        struct Row
        {
            Swap    m_swap;
            bool    m_removed;
        };

        const Row rows[] =
        {
            { None, true },
            { FolderForLink, false },
            { FolderForUsersFolder, false },
            { InnerFolderForLink, true },
            { Unmarked, false },
        };

        for (const Row& row : rows)
        {
            const std::string parent = make_folder("temporary");
            const std::string user = bf::absolute(make_folder("user")).string();
            const std::string moved = Root + "/moved";
            bf::remove_all(moved);

            file_test::write_file(user + "/scene.lanterrow", "<project />");
            bf::create_directory(user + "/geometry");
            file_test::write_file(user + "/geometry/mesh.obj", "v 0 0 0");
            const std::string users = file_test::read_tree(user);

            const std::string own = parent + "/lanterrow-scene.lanterrowz-0123abcd";
            bf::create_directory(own);
            const FileDescriptor folder = open_folder(own);
            if (row.m_swap != Unmarked)
                ASSERT_TRUE(mark_own_folder(folder.get()));
            file_test::write_file(own + "/scene.lanterrow", "<project />");
            bf::create_directories(own + "/geometry/deep");
            file_test::write_file(own + "/geometry/deep/mesh.obj", "v 1 1 1");
            bf::create_symlink(user, own + "/geometry/link");
            const std::string owns = file_test::read_tree(own);

            switch (row.m_swap)
            {
              case FolderForLink:
                bf::rename(own, moved);
                bf::create_symlink(user, own);
                break;
              case FolderForUsersFolder:
                bf::rename(own, moved);
                bf::rename(user, own);
                break;
              case InnerFolderForLink:
                bf::rename(own + "/geometry", moved);
                bf::create_symlink(user, own + "/geometry");
                break;
              default:
                break;
            }

            const FileDescriptor parent_folder = open_folder(parent);
            EXPECT_EQ(row.m_removed, remove_own_folder(parent_folder.get(), bf::path(own).filename().string(), folder.get()));

            // The user's files stay where they are, or where the swap took them.
            EXPECT_EQ(users, file_test::read_tree(row.m_swap == FolderForUsersFolder ? own : user));

            if (row.m_removed)
                EXPECT_FALSE(bf::exists(bf::symlink_status(own)));
            if (row.m_swap == FolderForLink)
                EXPECT_TRUE(bf::is_symlink(own));
            if (row.m_swap == Unmarked)
                EXPECT_EQ(owns, file_test::read_tree(own));

            // The folder swapped out was emptied through its descriptor.
            if (row.m_swap == FolderForLink || row.m_swap == FolderForUsersFolder)
                EXPECT_TRUE(file_test::read_tree(moved).empty());
        }
    }

    // What a maker that was killed left is a marked folder of the user's that no one
    // holds locked: it goes with what it holds. A folder in use, one of another name, one
    // made by hand or copied, a link, a file and another user's folder stay.
    TEST_CASE(RemoveAbandonedOwnFolders_RemovesWhatKilledMakersLeft_NothingElse)
    {
        enum Kind { Abandoned, InUse, OtherName, MadeByHand, Copied, Link, File, OtherUsers };

        struct Row
        {
            const char* m_name;
            Kind        m_kind;
            bool        m_removed;
        };

        const Row rows[] =
        {
            { "made-abandoned",     Abandoned,  true },
            { "made-in-use",        InUse,      false },
            { "other-abandoned",    OtherName,  false },
            { "made-by-hand",       MadeByHand, false },
            { "made-copied",        Copied,     false },
            { "made-link",          Link,       false },
            { "made-file",          File,       false },
            { "made-other-users",   OtherUsers, false }
        };

        const std::string parent = make_folder("abandoned");
        const std::string elsewhere = make_folder("elsewhere");
        const FileDescriptor parent_folder = open_folder(parent);
        const FileDescriptor elsewhere_folder = open_folder(elsewhere);

        // Made as a maker makes them, holding an image half written; those of makers that
        // were killed are unlocked.
        const auto make = [](const int where, const std::string& path, const bool abandoned)
        {
            FileDescriptor folder(make_locked_own_folder(where, bf::path(path).filename().string()));
            if (folder.get() >= 0)
                file_test::write_file(path + "/autosave.tmp.exr", "half");
            if (abandoned)
                folder.reset();
            return folder;
        };

        std::vector<FileDescriptor> held;
        for (const Row& row : rows)
        {
            const std::string path = parent + "/" + row.m_name;
            switch (row.m_kind)
            {
              case Abandoned:
              case OtherName:
                make(parent_folder.get(), path, true);
                break;
              case InUse:
                held.push_back(make(parent_folder.get(), path, false));
                break;
              case MadeByHand:
                bf::create_directory(path);
                file_test::write_file(path + "/render.exr", "pixels");
                break;
              case Copied:
                make(elsewhere_folder.get(), elsewhere + "/original", true);
                bf::create_directory(path);
                for (const char* name : { OwnFolderMarkName, "autosave.tmp.exr" })
                    file_test::write_file(path + "/" + name, file_test::read_file(elsewhere + "/original/" + name));
                break;
              case Link:
                make(elsewhere_folder.get(), elsewhere + "/linked", true);
                bf::create_symlink(bf::absolute(elsewhere + "/linked"), path);
                break;
              case File:
                file_test::write_file(path, "the user's");
                break;
              case OtherUsers:
                if (::geteuid() != 0)
                    continue;
                make(parent_folder.get(), path, true);
                ASSERT_EQ(0, ::lchown((path + "/" + OwnFolderMarkName).c_str(), 65534, 65534));
                ASSERT_EQ(0, ::lchown(path.c_str(), 65534, 65534));
                break;
            }
        }

        const std::vector<std::string> removed =
            remove_abandoned_own_folders(
                parent_folder.get(),
                [](const std::string& name) { return name.compare(0, 5, "made-") == 0; });

        std::vector<std::string> expected;
        for (const Row& row : rows)
        {
            if (row.m_removed)
                expected.push_back(row.m_name);
            if (row.m_kind == OtherUsers && ::geteuid() != 0)
                continue;
            const bool exists = bf::exists(bf::symlink_status(parent + "/" + row.m_name));
            EXPECT_EQ(std::string(row.m_name) + (row.m_removed ? " gone" : " kept"), std::string(row.m_name) + (exists ? " kept" : " gone"));
        }
        EXPECT_EQ(expected, removed);

        // What the link leads to stays.
        EXPECT_EQ("half", file_test::read_file(elsewhere + "/linked/autosave.tmp.exr"));
    }

    // The folder is the user's alone whatever the umask, and a name already taken is refused.
    TEST_CASE(MakeLockedOwnFolder_MakesAPrivateMarkedFolder_NeverOverAnother)
    {
        const std::string parent = make_folder("made");
        const FileDescriptor parent_folder = open_folder(parent);

        const mode_t umask = ::umask(0);
        const FileDescriptor made(make_locked_own_folder(parent_folder.get(), "folder"));
        ::umask(umask);
        ASSERT_TRUE(made.get() >= 0);

        struct stat status;
        ASSERT_EQ(0, ::stat((parent + "/folder").c_str(), &status));
        EXPECT_EQ(0700u, static_cast<unsigned int>(status.st_mode & 07777));
        EXPECT_TRUE(is_own_folder(made.get()));

        bf::create_directory(parent + "/users");
        file_test::write_file(parent + "/users/notes.txt", "the user's");
        EXPECT_EQ(-1, make_locked_own_folder(parent_folder.get(), "users"));
        EXPECT_EQ(EEXIST, errno);
        EXPECT_FALSE(is_own_folder(open_folder(parent + "/users").get()));
        EXPECT_EQ("the user's", file_test::read_file(parent + "/users/notes.txt"));
    }
}
