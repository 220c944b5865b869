#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace foundation;
namespace bf = boost::filesystem;

TEST_SUITE(Foundation_Utility_SearchPaths)
{
    void set_environment_var(const char* name, const char* value)
    {
        setenv(name, value, 1);
    }

    TEST_CASE(Constructor_EmptyEnvironmentVariable)
    {
        set_environment_var("LANTERROW_TEST_SEARCHPATH", "");

        SearchPaths searchpaths("LANTERROW_TEST_SEARCHPATH", ':');

        EXPECT_EQ("", std::string(searchpaths.do_to_string(':', false).c_str()));
    }

    TEST_CASE(Constructor_NonEmptyEnvironmentVariable)
    {
        set_environment_var("LANTERROW_TEST_SEARCHPATH", "/tmp:/usr/tmp:/var/local/tmp");

        SearchPaths searchpaths("LANTERROW_TEST_SEARCHPATH", ':');

        EXPECT_EQ("/tmp:/usr/tmp:/var/local/tmp", std::string(searchpaths.do_to_string(':', false).c_str()));
    }

    TEST_CASE(ClearExplicitPaths)
    {
        set_environment_var("LANTERROW_TEST_SEARCHPATH", "/tmp:/usr/tmp:/var/local/tmp");

        SearchPaths searchpaths("LANTERROW_TEST_SEARCHPATH", ':');
        searchpaths.set_root_path("/some/root/path");
        searchpaths.push_back_explicit_path("/home/username/lanterrow");
        searchpaths.clear_explicit_paths();

        EXPECT_EQ(
            "/some/root/path:/tmp:/usr/tmp:/var/local/tmp",
            std::string(searchpaths.do_to_string(':', false).c_str()));
    }

    TEST_CASE(ToString)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path("/tmp");
        searchpaths.push_back_explicit_path("/usr/tmp");
        searchpaths.push_back_explicit_path("/var/local/tmp");

        EXPECT_EQ("/tmp:/usr/tmp:/var/local/tmp", std::string(searchpaths.do_to_string(':', false).c_str()));
    }

    TEST_CASE(ToStringReversed)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path("/tmp");
        searchpaths.push_back_explicit_path("/usr/tmp");
        searchpaths.push_back_explicit_path("/var/local/tmp");

        EXPECT_EQ("/var/local/tmp:/usr/tmp:/tmp", std::string(searchpaths.do_to_string(':', true).c_str()));
    }
}

// How names are qualified against the paths and the root.
TEST_SUITE(Foundation_Utility_SearchPaths_Qualify)
{
    // A directory tree under the outputs, rebuilt by every case:
    //   one/file.txt, one/only_in_one.txt, two/file.txt, root_file.txt
    struct Fixture
    {
        const bf::path  m_base;
        const bf::path  m_one;
        const bf::path  m_two;

        Fixture()
          : m_base(bf::absolute("unit tests/outputs/test_searchpaths"))
          , m_one(m_base / "one")
          , m_two(m_base / "two")
        {
            bf::remove_all(m_base);
            bf::create_directories(m_one);
            bf::create_directories(m_two);
            file_test::write_file((m_one / "file.txt").string(), std::string());
            file_test::write_file((m_one / "only_in_one.txt").string(), std::string());
            file_test::write_file((m_two / "file.txt").string(), std::string());
            file_test::write_file((m_base / "root_file.txt").string(), std::string());
        }

        static std::string str(const APIString& s)
        {
            return s.c_str();
        }
    };

    TEST_CASE_F(Qualify_GivenFileUnderTwoPaths_UsesPathAddedLast, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path(m_one.string().c_str());
        searchpaths.push_back_explicit_path(m_two.string().c_str());

        APIString qualified, found_in;
        searchpaths.qualify("file.txt", &qualified, &found_in);

        EXPECT_EQ((m_two / "file.txt").string(), str(qualified));
        EXPECT_EQ(m_two.string(), str(found_in));
        EXPECT_EQ((m_one / "only_in_one.txt").string(), str(searchpaths.qualify("only_in_one.txt")));
    }

    TEST_CASE_F(Qualify_GivenEnvironmentAndExplicitPaths_PrefersExplicitPath, Fixture)
    {
        setenv("LANTERROW_TEST_SEARCHPATH", m_one.string().c_str(), 1);

        SearchPaths searchpaths("LANTERROW_TEST_SEARCHPATH", ':');
        searchpaths.push_back_explicit_path(m_two.string().c_str());

        EXPECT_EQ(1, searchpaths.get_environment_path_count());
        EXPECT_EQ((m_two / "file.txt").string(), str(searchpaths.qualify("file.txt")));
    }

    TEST_CASE_F(Qualify_GivenRelativePath_ResolvesItUnderRoot, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.set_root_path(m_base.string().c_str());
        searchpaths.push_back_explicit_path("one");

        APIString qualified, found_in;
        searchpaths.qualify("only_in_one.txt", &qualified, &found_in);

        EXPECT_EQ((m_one / "only_in_one.txt").string(), str(qualified));
        EXPECT_EQ("one", str(found_in));
        EXPECT_EQ(m_base.string() + ":" + (m_base / "one").string(), str(searchpaths.to_string()));
    }

    TEST_CASE_F(Qualify_GivenNameOnlyUnderRoot_ReturnsRootJoinedWithName, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.set_root_path(m_base.string().c_str());
        searchpaths.push_back_explicit_path(m_one.string().c_str());

        APIString qualified, found_in("untouched");
        searchpaths.qualify("root_file.txt", &qualified, &found_in);

        EXPECT_EQ((m_base / "root_file.txt").string(), str(qualified));
        EXPECT_EQ("untouched", str(found_in));
    }

    TEST_CASE_F(Qualify_GivenRelativePathWithoutRoot_TriesCurrentDirectoryAndLeavesItOutOfString, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path("unit tests/outputs/test_searchpaths/one");

        EXPECT_EQ("unit tests/outputs/test_searchpaths/one/only_in_one.txt", str(searchpaths.qualify("only_in_one.txt")));
        EXPECT_EQ("", str(searchpaths.to_string()));
    }

    TEST_CASE_F(Qualify_GivenMissingOrAbsoluteName_ReturnsNameUnchanged, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.set_root_path(m_base.string().c_str());
        searchpaths.push_back_explicit_path(m_one.string().c_str());

        EXPECT_EQ("missing.txt", str(searchpaths.qualify("missing.txt")));
        EXPECT_EQ("/no/such/file.txt", str(searchpaths.qualify("/no/such/file.txt")));
        EXPECT_FALSE(searchpaths.exist("missing.txt"));
        EXPECT_TRUE(searchpaths.exist("file.txt"));
        EXPECT_TRUE(searchpaths.exist((m_two / "file.txt").string().c_str()));
    }

    TEST_CASE_F(RemoveExplicitPath_ForgetsThatPath, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path(m_one.string().c_str());
        searchpaths.push_back_explicit_path(m_two.string().c_str());
        searchpaths.remove_explicit_path(1);

        EXPECT_EQ(1, searchpaths.get_path_count());
        EXPECT_EQ(m_one.string(), std::string(searchpaths.get_path(0)));
        EXPECT_EQ((m_one / "file.txt").string(), str(searchpaths.qualify("file.txt")));
    }

    TEST_CASE(Constructor_GivenRelativePiecesInVariable_DropsThem)
    {
        setenv("LANTERROW_TEST_SEARCHPATH", "relative:/abs/one::other/relative:/abs/two", 1);

        SearchPaths searchpaths("LANTERROW_TEST_SEARCHPATH", ':');

        EXPECT_EQ(2, searchpaths.get_environment_path_count());
        EXPECT_EQ("/abs/one:/abs/two", std::string(searchpaths.to_string().c_str()));
    }

    TEST_CASE(Copy_IsDeepAndIndependent)
    {
        SearchPaths original;
        original.set_root_path("/root");
        original.push_back_explicit_path("/a");

        SearchPaths copy(original);
        copy.push_back_explicit_path("/b");

        SearchPaths assigned;
        assigned = copy;
        assigned.clear_explicit_paths();

        EXPECT_EQ("/root:/a", std::string(original.to_string().c_str()));
        EXPECT_EQ("/root:/a:/b", std::string(copy.to_string().c_str()));
        EXPECT_EQ("/root", std::string(assigned.to_string().c_str()));
        EXPECT_EQ("/b:/a:/root", std::string(copy.to_string_reversed().c_str()));
    }
}
