#include "foundation/meta/tests/filetestutils.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/folderentries.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Platform_FolderEntries)
{
    namespace bf = boost::filesystem;

    const std::string Root = "unit tests/outputs/test_folderentries";

    bool takes_all(const std::string&, const struct stat&)
    {
        return true;
    }

    FileDescriptor open_folder(const std::string& path)
    {
        return FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }

    // A chain of folders deeper than the descriptors that the process may open goes whole:
    // the removal holds a few at any depth.
    TEST_CASE(RemoveEntry_GivenFoldersDeeperThanTheDescriptorsAllowed_RemovesThemAll)
    {
        const std::size_t Depth = 1000;

        bf::remove_all(Root);
        bf::create_directories(Root + "/chain");
        {
            FileDescriptor folder = open_folder(Root + "/chain");
            for (std::size_t i = 0; i < Depth; ++i)
            {
                ASSERT_EQ(0, ::mkdirat(folder.get(), "d", 0700));
                folder.reset(::openat(folder.get(), "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                ASSERT_TRUE(folder.get() >= 0);
            }
            FileDescriptor(::openat(folder.get(), "mesh.obj", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        }

        const FileDescriptor root = open_folder(Root);

        // Room for 16 descriptors more than the process holds.
        struct rlimit limit;
        ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
        const int lowest_free = ::dup(0);
        ::close(lowest_free);
        struct rlimit lowered = limit;
        lowered.rlim_cur = static_cast<rlim_t>(lowest_free + 16);
        ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &lowered));

        std::string path = "chain";
        const bool removed = remove_entry(root.get(), "chain", path, takes_all);

        ::setrlimit(RLIMIT_NOFILE, &limit);

        EXPECT_TRUE(removed);
        EXPECT_EQ("chain", path);
        EXPECT_FALSE(bf::exists(Root + "/chain"));
    }

    // A folder that another moves away while the removal is inside it, here into the
    // user's folder of the same names, putting a link to that folder in its place, is
    // emptied where it went, and the removal stops there: it goes back only to the folder
    // it came from, never to the one it was moved into nor through the link.
    TEST_CASE(RemoveEntries_GivenFolderMovedAwayWhileInside_RemovesNothingElse)
    {
        // Made before the folder that is moved, so as to be read after it where a folder
        // lists its newest entries first, and many, where it lists them in another order.
        const char* const Names[] = { "scene.lanterrow", "a.obj", "b.obj", "c.obj", "d.obj", "e.obj", "f.obj", "g.obj" };

        bf::remove_all(Root);
        const std::string user = bf::absolute(Root + "/user").string();
        const std::string own = Root + "/own";
        bf::create_directories(user + "/geometry");
        bf::create_directories(own + "/geometry");
        for (const char* name : Names)
        {
            file_test::write_file(user + "/geometry/" + name, "the user's");
            file_test::write_file(own + "/geometry/" + name, "unpacked");
        }
        bf::create_directories(own + "/geometry/inner");
        file_test::write_file(own + "/geometry/inner/a.obj", "v 1 1 1");
        file_test::write_file(own + "/geometry/inner/b.obj", "v 2 2 2");
        const std::string users = file_test::read_tree(user);

        const auto move_on_first_file_inside = [&](const std::string& path, const struct stat& status)
        {
            if (S_ISREG(status.st_mode) && path.find("/inner/") != std::string::npos && !bf::exists(user + "/geometry/moved"))
            {
                bf::rename(own + "/geometry/inner", user + "/geometry/moved");
                bf::create_symlink(user + "/geometry", own + "/geometry/inner");
            }
            return true;
        };

        const FileDescriptor folder = open_folder(own);
        std::string path = "own";
        remove_entries(folder.get(), path, move_on_first_file_inside);

        EXPECT_EQ("own", path);
        EXPECT_EQ(0, ::rmdir((user + "/geometry/moved").c_str()));
        EXPECT_EQ(users, file_test::read_tree(user));
        EXPECT_TRUE(bf::is_symlink(own + "/geometry/inner"));
    }
}
