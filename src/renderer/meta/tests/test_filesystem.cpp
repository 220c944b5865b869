/*
 * Checks the helpers that create parent directories, replace a file through a temporary one and
 * turn paths into keys. The tests that touch the disk share one output directory and empty it
 * first, so they rely on running one after another. Failures are provoked by putting a file where
 * a directory is needed, or a directory where a file is to go.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/utility/filesystem.h"

#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_Filesystem)
{
    namespace bf = boost::filesystem;

    const char* OutputDirectory = "unit tests/outputs/test_filesystem";

    // Called first by each test that writes, so that none sees the files of another. Removing a
    // directory that does not exist is not an error.
    void reset_output_directory()
    {
        bf::remove_all(OutputDirectory);
        bf::create_directories(OutputDirectory);
    }

    TEST_CASE(CreateParentDirectories_GivenMissingNestedDirectories_CreatesThemAll)
    {
        reset_output_directory();

        create_parent_directories("unit tests/outputs/test_filesystem/a/b/c/image.exr");

        EXPECT_TRUE(bf::is_directory("unit tests/outputs/test_filesystem/a/b/c"));
        EXPECT_FALSE(bf::exists("unit tests/outputs/test_filesystem/a/b/c/image.exr"));
    }

    TEST_CASE(CreateParentDirectories_GivenBareFileNameOrParentThatIsAFile_DoesNothing)
    {
        reset_output_directory();
        const bf::path file = bf::path(OutputDirectory) / "file";
        file_test::write_file(file.string(), "");

        // A bare file name has an empty parent path, so there is nothing to create.
        create_parent_directories(bf::path("image.exr"));
        // The parent exists already, though as a file, and this is left alone without an attempt
        // to create it.
        create_parent_directories(file / "image.exr");

        EXPECT_FALSE(bf::exists("image.exr"));
        EXPECT_TRUE(bf::is_regular_file(file));
    }

    TEST_CASE(CreateParentDirectories_WhenCreationFails_LogsError)
    {
        reset_output_directory();
        const bf::path file = bf::path(OutputDirectory) / "file";
        file_test::write_file(file.string(), "");

        global_log_test::CapturedGlobalLog log;
        // Here the parent is "sub", which does not exist and cannot be created below a regular
        // file.
        create_parent_directories(file / "sub" / "image.exr");

        // Only the start of the message is compared, as the text after the colon comes from the
        // system and varies.
        EXPECT_TRUE(log.contains("error: could not create directory " + (file / "sub").string() + ": "));
    }

    TEST_CASE(FileReplacement_ReplacesTheDestinationOnlyWhenCommitted)
    {
        reset_output_directory();
        const bf::path destination = bf::path(OutputDirectory) / "file.ext";
        file_test::write_file(destination.string(), "previous");

        // The uncommitted pass has to come first: it leaves "previous" in place, which the second
        // pass expects to read before its commit.
        const bool commits[] = { false, true };

        for (const bool commit : commits)
        {
            // Declared outside the block because the path is still needed after the replacement is
            // destroyed.
            std::string temporary_path;

            {
                FileReplacement replacement(destination.string());
                temporary_path = replacement.get_temporary_path();

                // Staying in the destination's directory keeps both files on one file system,
                // where a rename can replace the destination in one step.
                EXPECT_EQ(destination.parent_path().string(), bf::path(temporary_path).parent_path().string());
                EXPECT_EQ(".ext", bf::path(temporary_path).extension().string());

                file_test::write_file(replacement.get_temporary_path(), "new");
                EXPECT_EQ("previous", file_test::read_file(destination.string()));

                if (commit)
                    replacement.commit();
            }

            EXPECT_EQ(commit ? "new" : "previous", file_test::read_file(destination.string()));
            // Holds in both passes: a commit moves the temporary file away, and without one the
            // destructor removes it.
            EXPECT_FALSE(bf::exists(temporary_path));
        }
    }

    TEST_CASE(FileReplacement_GivenDestinationThatCannotBeReplaced_ThrowsAndRemovesTheTemporaryFile)
    {
        reset_output_directory();
        const bf::path destination = bf::path(OutputDirectory) / "directory";

        std::string temporary_path;

        {
            FileReplacement replacement(destination.string());
            temporary_path = replacement.get_temporary_path();
            file_test::write_file(replacement.get_temporary_path(), "new");

            // Made while the file is written: a folder there is refused when it is made first.
            bf::create_directories(destination / "content");

            // A file cannot be renamed over a directory, least of all one with content.
            EXPECT_EXCEPTION(bf::filesystem_error, { replacement.commit(); });
        }

        EXPECT_TRUE(bf::is_directory(destination / "content"));
        EXPECT_FALSE(bf::exists(temporary_path));
    }

    TEST_CASE(MakePathKey_GivenPathsOfOneFile_GivesOneKey)
    {
        // Case, backslashes, "." and "sub/.." are evened out, while a leading ".." stays because
        // no directory before it can cancel it.
        EXPECT_EQ("assets/a.obj", make_path_key("assets/a.obj"));
        EXPECT_EQ("assets/a.obj", make_path_key("Assets\\A.OBJ"));
        EXPECT_EQ("assets/a.obj", make_path_key("./assets/sub/../a.obj"));
        EXPECT_EQ("../a.obj", make_path_key("../a.obj"));
    }
}
