/*
 * Exercises boost::filesystem::path on two subjects. The first cases check how a name that ends
 * with a dot is divided into stem and extension, for a file and for a directory. The others run
 * each string conversion on a path with a slash and on one with a backslash, so they show only
 * that the calls compile and return.
 */
#include "foundation/utility/test.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace bf = boost::filesystem;

// Paths are compared with compare(), which gives 0 for equal paths.
TEST_SUITE(Boost_Path)
{
    // Starting from a std::string makes each + a concatenation; "dir" + '\\' alone would be
    // pointer arithmetic on the literal.
    const std::string BackslashPath = std::string("dir") + '\\' + "file.txt";

    TEST_CASE(Constructor_GivenPathWithFilenameEndingWithDot_ConstructsValidPath)
    {
        const bf::path path("/directory/filename.");

        EXPECT_EQ(0, path.filename().compare("filename."));
        EXPECT_EQ(0, path.stem().compare("filename"));
        EXPECT_EQ(0, path.extension().compare("."));
    }

    TEST_CASE(Constructor_GivenPathWithDirectoryEndingWithDot_ConstructsValidPath)
    {
        // The trailing slash ends the directory name, so parent_path() gives "/directory." and the
        // name is read from there.
        const bf::path path("/directory./");
        const bf::path parent = path.parent_path();

        EXPECT_EQ(0, parent.filename().compare("directory."));
        EXPECT_EQ(0, parent.stem().compare("directory"));
        EXPECT_EQ(0, parent.extension().compare("."));
    }

    // On POSIX the string forms hold the path as written; these cases make no check here.

    TEST_CASE(String_GivenPathWithSlashes)
    {
        const bf::path path("dir/file.txt");
        const std::string s = path.string();
        (void)s;
    }

    TEST_CASE(String_GivenPathWithBackSlashes)
    {
        const bf::path path(BackslashPath);
        const std::string s = path.string();
        (void)s;
    }

    TEST_CASE(Native_GivenPathWithSlashes)
    {
        const bf::path path("dir/file.txt");
        // native() returns a string of the platform's path character type, so this assignment
        // needs that type to be char, as on POSIX.
        const std::string s = path.native();
        (void)s;
    }

    TEST_CASE(Native_GivenPathWithBackSlashes)
    {
        const bf::path path(BackslashPath);
        const std::string s = path.native();
        (void)s;
    }

    TEST_CASE(GenericString_GivenPathWithSlashes)
    {
        const bf::path path("dir/file.txt");
        const std::string s = path.generic_string();
        (void)s;
    }

    TEST_CASE(GenericString_GivenPathWithBackSlashes)
    {
        const bf::path path(BackslashPath);
        const std::string s = path.generic_string();
        (void)s;
    }

    TEST_CASE(MakePreferred_GivenPathWithSlashes)
    {
        bf::path path("dir/file.txt");
        // make_preferred() changes the path in place and returns it, which is why this path is not
        // const.
        const std::string s = path.make_preferred().string();
        (void)s;
    }

    TEST_CASE(MakePreferred_GivenPathWithBackSlashes)
    {
        bf::path path(BackslashPath);
        const std::string s = path.make_preferred().string();
        (void)s;
    }
}
