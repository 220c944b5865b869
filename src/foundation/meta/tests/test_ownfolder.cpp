#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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
}
