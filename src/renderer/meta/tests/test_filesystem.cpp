#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/utility/filesystem.h"

#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_Filesystem)
{
    namespace bf = boost::filesystem;

    const char* OutputDirectory = "unit tests/outputs/test_filesystem";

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
        if (std::FILE* f = std::fopen(file.string().c_str(), "w"))
            std::fclose(f);

        create_parent_directories(bf::path("image.exr"));
        create_parent_directories(file / "image.exr");

        EXPECT_FALSE(bf::exists("image.exr"));
        EXPECT_TRUE(bf::is_regular_file(file));
    }

    TEST_CASE(CreateParentDirectories_WhenCreationFails_LogsError)
    {
        reset_output_directory();
        const bf::path file = bf::path(OutputDirectory) / "file";
        if (std::FILE* f = std::fopen(file.string().c_str(), "w"))
            std::fclose(f);

        global_log_test::CapturedGlobalLog log;
        create_parent_directories(file / "sub" / "image.exr");

        EXPECT_TRUE(log.contains("error: could not create directory " + (file / "sub").string() + ": "));
    }
}
