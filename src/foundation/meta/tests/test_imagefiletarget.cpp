/*
 * Prepares a folder with a directory named like an image, a plain directory and a text file, then
 * runs can_write_image_file() over a table of paths inside it. Every row checks both the verdict
 * and the exact reason, and the end confirms that asking created neither folders nor output.
 */
#include "foundation/image/imagefiletarget.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

using namespace foundation;

TEST_SUITE(Foundation_Image_ImageFileTarget)
{
    namespace bf = boost::filesystem;

    const std::string Directory = "unit tests/outputs/test_imagefiletarget";

    TEST_CASE(CanWriteImageFile_RefusesWhatTheWriterCouldNotWriteWithTheReason)
    {
        bf::remove_all(Directory);
        bf::create_directories(Directory + "/taken.png");
        bf::create_directories(Directory + "/folder");
        file_test::write_file(Directory + "/file.txt", "not a directory");

        struct Row
        {
            std::string     filename;
            bool            expected_result;
            std::string     expected_reason;
        };

        // Missing folders are no obstacle, but a file in the place of a folder is: for
        // file.txt/deeper/out.png the reason names file.txt, the nearest part that exists, as an
        // absolute path. The path folder lacks an extension too, yet the reason given is the
        // directory, so that finding takes precedence.
        const Row rows[] =
        {
            { "out.png", true, "" },
            { "OUT.EXR", true, "" },
            { "missing/deeper/out.exr", true, "" },
            { "out", false, "the file name has no extension to choose the image format by" },
            { "out.", false, "the file name has no extension to choose the image format by" },
            { "out.xyz", false, "no image file writer exists for \".xyz\" files" },
            { "taken.png", false, "it is a directory" },
            { "folder", false, "it is a directory" },
            { "folder/", false, "it is a directory" },
            { ".exr", false, "the file name has nothing before its extension" },
            { "file.txt/out.png", false,
              (bf::absolute(Directory) / "file.txt").string() + " is not a directory" },
            { "file.txt/deeper/out.png", false,
              (bf::absolute(Directory) / "file.txt").string() + " is not a directory" },
        };

        for (const Row& row : rows)
        {
            std::string reason;
            EXPECT_EQ(row.expected_result, can_write_image_file(Directory + "/" + row.filename, reason));
            EXPECT_EQ(row.expected_reason, reason);
        }

        // Checking creates nothing.
        EXPECT_FALSE(bf::exists(Directory + "/missing"));
        EXPECT_FALSE(bf::exists(Directory + "/out.png"));
    }
}
