/*
 * Exercises the replacement of a file on disk through a temporary one. The constructor checks the
 * destination and provides a temporary path, the caller writes there, and commit() puts the result
 * in place, while destruction without it discards the temporary file. Static functions measure and
 * remove the temporary files of replacements still in progress, so these tests depend on which
 * objects are alive at each step. They work on real files under "unit tests/outputs", relative to
 * the working directory.
 */
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_FileReplacement)
{
    namespace bf = boost::filesystem;

    TEST_CASE(Commit_ReplacesTheDestination_AndDestructionWithoutCommitLeavesItAlone)
    {
        const std::string committed = "unit tests/outputs/test_filereplacement_committed.txt";
        const std::string abandoned = "unit tests/outputs/test_filereplacement_abandoned.txt";
        file_test::write_file(committed, "old");
        file_test::write_file(abandoned, "old");

        // Kept outside the scope because the path is needed after the replacement that supplied it
        // has been destroyed.
        std::string temporary_path;
        {
            FileReplacement replacement(committed);
            file_test::write_file(replacement.get_temporary_path(), "new");
            replacement.commit();
        }
        {
            // Leaving this scope without commit() is the case under test: the destructor has to
            // remove what was written.
            FileReplacement replacement(abandoned);
            temporary_path = replacement.get_temporary_path();
            file_test::write_file(temporary_path, "new");
        }

        EXPECT_EQ("new", file_test::read_file(committed));
        EXPECT_EQ("old", file_test::read_file(abandoned));
        EXPECT_FALSE(bf::exists(temporary_path));
    }

    // What a process that ends without unwinding (on a signal) relies on: the bytes of the
    // writes in progress, which grow while they make headway, and their removal.
    TEST_CASE(TemporaryFilesOfLiveReplacements_AreMeasuredAndRemoved_ButNotThoseCommitted)
    {
        const std::string first = "unit tests/outputs/test_filereplacement_first.txt";
        const std::string second = "unit tests/outputs/test_filereplacement_second.txt";
        file_test::write_file(first, "old");
        file_test::write_file(second, "old");

        // The total covers the whole process, so the expectations are relative to what was there
        // at the start.
        const std::uint64_t before = FileReplacement::get_temporary_file_bytes();

        // Held by pointer so that it outlives the inner scope and can be ended at a chosen moment
        // by reset().
        std::unique_ptr<FileReplacement> writing(new FileReplacement(first));
        file_test::write_file(writing->get_temporary_path(), std::string(100, 'a'));
        EXPECT_EQ(before + 100, FileReplacement::get_temporary_file_bytes());
        file_test::write_file(writing->get_temporary_path(), std::string(150, 'a'));
        // The second write replaces the first, so the total is 150 and not 250. Sizes are thus
        // taken anew at each call.
        EXPECT_EQ(before + 150, FileReplacement::get_temporary_file_bytes());

        {
            FileReplacement done(second);
            file_test::write_file(done.get_temporary_path(), std::string(10, 'b'));
            EXPECT_EQ(before + 160, FileReplacement::get_temporary_file_bytes());
            done.commit();
            // Committing takes the 10 bytes out of the total, 160 back to 150, although the object
            // still exists.
            EXPECT_EQ(before + 150, FileReplacement::get_temporary_file_bytes());

            // Called while one replacement is unfinished and the other committed but not yet
            // destroyed. Only the first may lose its file.
            FileReplacement::remove_temporary_files();

            EXPECT_EQ(std::string(10, 'b'), file_test::read_file(second));
        }

        EXPECT_FALSE(bf::exists(writing->get_temporary_path()));
        EXPECT_EQ("old", file_test::read_file(first));
        // The unfinished replacement is still alive here, but with its file gone it contributes
        // nothing.
        EXPECT_EQ(before, FileReplacement::get_temporary_file_bytes());

        // The list's slots are given back: many replacements one after another stay listed.
        writing.reset();
        for (int i = 0; i < 100; ++i)
        {
            FileReplacement replacement(first);
            file_test::write_file(replacement.get_temporary_path(), "x");
            // Each object is destroyed before the next is made, so exactly one byte is counted at
            // a time. A slot that was not released would sooner or later leave a replacement
            // unlisted, and its byte missing.
            EXPECT_EQ(before + 1, FileReplacement::get_temporary_file_bytes());
        }
    }

    // A device, a named pipe or a folder at the destination, or a link to one, is refused
    // before anything is written, and stays as it was.
    TEST_CASE(Construction_GivenDestinationThatIsNoRegularFile_ThrowsAndLeavesItAsItWas)
    {
        const bf::path directory = "unit tests/outputs/test_filereplacement_targets";
        // Leftovers of an earlier run would make mkfifo fail on an existing name and would upset
        // the entry count below.
        bf::remove_all(directory);
        bf::create_directories(directory / "folder");
        ASSERT_EQ(0, mkfifo((directory / "pipe").c_str(), 0666));
        // Creating a device node usually needs privileges. A failure only drops the two device
        // targets, unlike the pipe, which is required.
        const bool has_device = mknod((directory / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        // A relative link target is resolved from the folder of the link, so this points to the
        // pipe beside it.
        bf::create_symlink("pipe", directory / "pipe.png");
        bf::create_symlink("folder", directory / "folder.png");

        std::vector<std::string> targets = { "folder", "pipe", "pipe.png", "folder.png" };
        if (has_device)
        {
            bf::create_symlink("null", directory / "null.png");
            targets.push_back("null");
            targets.push_back("null.png");
        }

        for (const std::string& target : targets)
        {
            // Starts empty for each target, so a constructor that does not throw fails the
            // comparison.
            std::string message;
            try
            {
                FileReplacement replacement((directory / target).string());
            }
            catch (const ExceptionIOError& e)
            {
                message = e.what();
            }
            EXPECT_EQ("it exists and is not a regular file", message);
        }

        std::size_t entry_count = 0;
        for (bf::directory_iterator i(directory), e; i != e; ++i)
            ++entry_count;
        // Each entry made so far is also a target, four or six in all. One more would be a
        // temporary file left behind by a refused construction.
        EXPECT_EQ(targets.size(), entry_count);
        EXPECT_TRUE(bf::status(directory / "pipe").type() == bf::fifo_file);
        if (has_device)
            EXPECT_TRUE(bf::status(directory / "null").type() == bf::character_file);

        // A link to a regular file is replaced by the new file, its target kept.
        file_test::write_file((directory / "file").string(), "old");
        bf::create_symlink("file", directory / "file.png");
        {
            // The destination is the link itself: commit() puts a file under the link's name
            // instead of writing through it, which is why "file" still reads "old".
            FileReplacement replacement((directory / "file.png").string());
            file_test::write_file(replacement.get_temporary_path(), "new");
            replacement.commit();
        }
        EXPECT_EQ("old", file_test::read_file((directory / "file").string()));
        EXPECT_EQ("new", file_test::read_file((directory / "file.png").string()));
    }
}
