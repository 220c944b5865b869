#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <memory>
#include <string>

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

        std::string temporary_path;
        {
            FileReplacement replacement(committed);
            file_test::write_file(replacement.get_temporary_path(), "new");
            replacement.commit();
        }
        {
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

        const std::uint64_t before = FileReplacement::get_temporary_file_bytes();

        std::unique_ptr<FileReplacement> writing(new FileReplacement(first));
        file_test::write_file(writing->get_temporary_path(), std::string(100, 'a'));
        EXPECT_EQ(before + 100, FileReplacement::get_temporary_file_bytes());
        file_test::write_file(writing->get_temporary_path(), std::string(150, 'a'));
        EXPECT_EQ(before + 150, FileReplacement::get_temporary_file_bytes());

        {
            FileReplacement done(second);
            file_test::write_file(done.get_temporary_path(), std::string(10, 'b'));
            EXPECT_EQ(before + 160, FileReplacement::get_temporary_file_bytes());
            done.commit();
            EXPECT_EQ(before + 150, FileReplacement::get_temporary_file_bytes());

            FileReplacement::remove_temporary_files();

            EXPECT_EQ(std::string(10, 'b'), file_test::read_file(second));
        }

        EXPECT_FALSE(bf::exists(writing->get_temporary_path()));
        EXPECT_EQ("old", file_test::read_file(first));
        EXPECT_EQ(before, FileReplacement::get_temporary_file_bytes());

        // The list's slots are given back: many replacements one after another stay listed.
        writing.reset();
        for (int i = 0; i < 100; ++i)
        {
            FileReplacement replacement(first);
            file_test::write_file(replacement.get_temporary_path(), "x");
            EXPECT_EQ(before + 1, FileReplacement::get_temporary_file_bytes());
        }
    }
}
