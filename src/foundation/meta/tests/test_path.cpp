/*
 * Checks the path helpers: where the executable is, whether a path has an extension, which file
 * name is still free, and how a path is made canonical. The tests for free names run on a fixture
 * that empties a real directory first, so the number found depends only on the files each test
 * creates. The second suite reuses that fixture.
 */
#include "foundation/platform/path.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>

#include <cstdio>
#include <string>

using namespace foundation;
namespace bf = boost::filesystem;

TEST_SUITE(Foundation_Platform_Path)
{
    TEST_CASE(GetExecutablePath_GivenRunningApplication_ReturnsNonEmptyString)
    {
        // The value depends on where the test program sits, so only its presence is checked.
        const std::string path = get_executable_path();

        EXPECT_FALSE(path.empty());
    }

    TEST_CASE(GetExecutableDirectory_GivenRunningApplication_ReturnsNonEmptyString)
    {
        const std::string directory = get_executable_directory();

        EXPECT_FALSE(directory.empty());
    }

    TEST_CASE(HasExtension_GivenEmptyPath_ReturnsFalse)
    {
        EXPECT_FALSE(has_extension(bf::path()));
    }

    TEST_CASE(HasExtension_GivenPathWithoutDot_ReturnsFalse)
    {
        EXPECT_FALSE(has_extension("foo"));
    }

    TEST_CASE(HasExtension_GivenEmptyEndingWithOneDot_ReturnsFalse)
    {
        // A dot with nothing behind it does not count as an extension.
        EXPECT_FALSE(has_extension("foo."));
    }

    TEST_CASE(HasExtension_GivenEmptyEndingWithTwoDots_ReturnsFalse)
    {
        EXPECT_FALSE(has_extension("foo.."));
    }

    TEST_CASE(HasExtension_GivenPathWithExtension_ReturnsTrue)
    {
        EXPECT_TRUE(has_extension("foo.ext"));
    }

    struct FindNextAvailablePathFixture
    {
        bf::path m_base_output;

        FindNextAvailablePathFixture()
          : m_base_output(bf::absolute("unit tests/outputs/test_path/", bf::current_path()))
        {
            // Files left by an earlier test or run would shift the numbers: a leftover test1.txt
            // would turn the first free name into test2.txt.
            bf::remove_all(m_base_output);
            // Creates the last folder only, so its parent must already exist.
            bf::create_directory(m_base_output);
        }

        void create_file(const std::string& filename) const
        {
            // Empty files are enough, as only their existence matters. A file that cannot be
            // created is not reported here.
            std::FILE* file = std::fopen((m_base_output / filename).string().c_str(), "w");
            if (file != nullptr)
                std::fclose(file);
        }
    };

    TEST_CASE_F(FindNextAvailablePath_GivenEmptyDirectory_ReturnsFileNumber1, FindNextAvailablePathFixture)
    {
        // The # stands for the number, and counting starts at 1, not 0.
        const bf::path result = find_next_available_path(m_base_output / "test#.txt");

        EXPECT_EQ("test1.txt", result.filename().string());
    }

    TEST_CASE_F(FindNextAvailablePath_GivenFileNumber1Exists_ReturnsFileNumber2, FindNextAvailablePathFixture)
    {
        create_file("test1.txt");

        const bf::path result = find_next_available_path(m_base_output / "test#.txt");

        EXPECT_EQ("test2.txt", result.filename().string());
    }

    // The name handed out never exists: numbers that outgrow the placeholder take more digits.
    TEST_CASE_F(FindNextAvailablePath_GivenFilesNumber1To9Exist_ReturnsFileNumber10, FindNextAvailablePathFixture)
    {
        // Takes every number that fits the single #, so the next one needs two digits.
        for (int i = 1; i <= 9; ++i)
            create_file("test" + std::to_string(i) + ".txt");

        const bf::path result = find_next_available_path(m_base_output / "test#.txt");

        EXPECT_EQ("test10.txt", result.filename().string());
    }
}

TEST_SUITE(Foundation_Platform_Path_NextAvailable)
{
    using TestSuiteFoundation_Platform_Path::FindNextAvailablePathFixture;

    TEST_CASE_F(FindNextAvailablePath_GivenTwoPlaceholderCharacters_PadsNumber, FindNextAvailablePathFixture)
    {
        // Two # characters give a width of two, so 2 is written as 02.
        create_file("render_01.png");

        const bf::path result = find_next_available_path(m_base_output / "render_##.png");

        EXPECT_EQ("render_02.png", result.filename().string());
    }

    TEST_CASE_F(FindNextAvailablePath_GivenPatternWithoutPlaceholder_ReturnsFreeNameAsIs, FindNextAvailablePathFixture)
    {
        // With no # and no file of that name, no number is added.
        const bf::path result = find_next_available_path(m_base_output / "render.png");

        EXPECT_EQ("render.png", result.filename().string());
    }

    TEST_CASE_F(FindNextAvailablePath_GivenExistingFileWithoutPlaceholder_NumbersItsStem, FindNextAvailablePathFixture)
    {
        create_file("render.png");
        // Once render.png is taken, an underscore and a number go between stem and extension.
        // Number 1 is taken as well, which leaves render_2.png.
        create_file("render_1.png");

        const bf::path result = find_next_available_path(m_base_output / "render.png");

        EXPECT_EQ("render_2.png", result.filename().string());
    }

    TEST_CASE(SafeCanonical_GivenMissingPath_ReturnsItUnchanged)
    {
        // The dots stay in both the relative and the absolute form; dropping them would give
        // /no/path for the second.
        EXPECT_EQ("no/such/../path", safe_canonical("no/such/../path").string());
        EXPECT_EQ("/no/such/../path", safe_canonical("/no/such/../path").string());
    }

    TEST_CASE(SafeCanonical_GivenExistingPathWithDotDot_ReturnsAbsolutePathWithoutDots)
    {
        // Folder b has to exist too, because the path tested goes through it before .. leads back
        // to a.
        bf::create_directories("unit tests/outputs/test_path/a/b");

        const bf::path result = safe_canonical("unit tests/outputs/test_path/a/./b/..");

        EXPECT_EQ((bf::current_path() / "unit tests/outputs/test_path/a").string(), result.string());
    }
}
