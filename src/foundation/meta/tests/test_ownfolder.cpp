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
}
