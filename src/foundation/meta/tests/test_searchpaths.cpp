/*
 * Checks how SearchPaths collects directories from a root, an environment variable and explicit
 * calls, prints them, and turns file names into full paths. The first suite covers construction
 * and printing. The second builds a small directory tree on disk and checks lookup order, relative
 * paths and names that are not found. The third adds a symbolic link and a directory beside the
 * root, then checks which names and search paths are accepted once lookup is confined. Cases that
 * use the environment variable set it before constructing the object, and the fixtures rebuild
 * their trees, so no case relies on another's leftovers.
 */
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
        // The last argument asks for an existing value to be replaced. The variable belongs to the
        // whole process and is not restored afterwards, so a case that reads it must set it first.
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

    // Only paths added through push_back_explicit_path are dropped; the root and the paths from
    // the environment survive. The expected string also fixes the print order: root first, then
    // environment.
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

    // No root and no environment here, so the string holds just the explicit paths, in the order
    // in which they were added.
    TEST_CASE(ToString)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path("/tmp");
        searchpaths.push_back_explicit_path("/usr/tmp");
        searchpaths.push_back_explicit_path("/var/local/tmp");

        EXPECT_EQ("/tmp:/usr/tmp:/var/local/tmp", std::string(searchpaths.do_to_string(':', false).c_str()));
    }

    // Reversing changes the order of the paths, not the text of each one. Since later paths win in
    // lookup, this order puts the strongest explicit path first.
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
        // Declared before the two paths below because members are initialized in declaration order
        // and both are built from it.
        const bf::path  m_base;
        const bf::path  m_one;
        const bf::path  m_two;

        // Makes the base absolute against the current directory, then clears what an earlier case
        // or run left behind. There is no destructor, so the tree stays on disk after the case.
        Fixture()
          : m_base(bf::absolute("unit tests/outputs/test_searchpaths"))
          , m_one(m_base / "one")
          , m_two(m_base / "two")
        {
            bf::remove_all(m_base);
            bf::create_directories(m_one);
            bf::create_directories(m_two);
            // The files are empty because lookup is tested by name and existence, not by content.
            file_test::write_file((m_one / "file.txt").string(), std::string());
            file_test::write_file((m_one / "only_in_one.txt").string(), std::string());
            file_test::write_file((m_two / "file.txt").string(), std::string());
            file_test::write_file((m_base / "root_file.txt").string(), std::string());
        }

        // Copies the characters into a std::string, so that EXPECT_EQ compares text and not
        // pointers.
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
        // file.txt exists in both directories, so the lookup order alone decides. Explicit paths
        // are tried from the last added to the first, and found_in reports the directory that
        // supplied the file.
        searchpaths.qualify("file.txt", &qualified, &found_in);

        EXPECT_EQ((m_two / "file.txt").string(), str(qualified));
        EXPECT_EQ(m_two.string(), str(found_in));
        // The later path lacks this file, so the search falls back to the earlier one.
        EXPECT_EQ((m_one / "only_in_one.txt").string(), str(searchpaths.qualify("only_in_one.txt")));
    }

    // The environment's directory holds a file.txt as well, so the result shows that explicit
    // paths are tried before environment paths.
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
        // A relative path is stored as given and joined to the root when needed. That is why
        // found_in comes back as "one", while the qualified name and the printed list show the
        // full path.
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

        // found_in starts with a marker to show that it is left alone when the file is found
        // through the root and not through a search path. Callers must give it a value beforehand
        // if they read it afterwards.
        APIString qualified, found_in("untouched");
        searchpaths.qualify("root_file.txt", &qualified, &found_in);

        EXPECT_EQ((m_base / "root_file.txt").string(), str(qualified));
        EXPECT_EQ("untouched", str(found_in));
    }

    TEST_CASE_F(Qualify_GivenRelativePathWithoutRoot_TriesCurrentDirectoryAndLeavesItOutOfString, Fixture)
    {
        SearchPaths searchpaths;
        // The same directory as m_one, but written relative to the current directory. The result
        // keeps that relative form; it is not made absolute.
        searchpaths.push_back_explicit_path("unit tests/outputs/test_searchpaths/one");

        EXPECT_EQ("unit tests/outputs/test_searchpaths/one/only_in_one.txt", str(searchpaths.qualify("only_in_one.txt")));
        EXPECT_EQ("", str(searchpaths.to_string()));
    }

    // Without a root, a name that cannot be resolved comes back as it was passed, so the return
    // value alone does not tell success from failure; exist() does.
    TEST_CASE_F(Qualify_GivenMissingOrAbsoluteName_ReturnsNameUnchanged, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path(m_one.string().c_str());

        EXPECT_EQ("missing.txt", str(searchpaths.qualify("missing.txt")));
        EXPECT_EQ("/no/such/file.txt", str(searchpaths.qualify("/no/such/file.txt")));
        EXPECT_FALSE(searchpaths.exist("missing.txt"));
        EXPECT_TRUE(searchpaths.exist("file.txt"));
        // An absolute name is checked directly: m_two is not among the search paths, yet the file
        // in it is reported as existing.
        EXPECT_TRUE(searchpaths.exist((m_two / "file.txt").string().c_str()));
    }

    // With a root, a name found nowhere stays under the root: a file of that name in the
    // current directory is neither found nor opened.
    TEST_CASE_F(Qualify_GivenRootAndNameFoundNowhere_NeverTakesItFromTheCurrentDirectory, Fixture)
    {
        const std::string in_current_directory = "unit tests/outputs/test_searchpaths/root_file.txt";
        // Guards the checks below: if this file were not really there, "not found" would prove
        // nothing.
        ASSERT_TRUE(bf::exists(in_current_directory));

        SearchPaths searchpaths;
        searchpaths.set_root_path(m_one.string().c_str());
        searchpaths.push_back_explicit_path(m_one.string().c_str());

        // The root is m_one, so the relative name is appended to it in full, giving a path that
        // does not exist. The copy reachable from the current directory is ignored.
        EXPECT_EQ((m_one / in_current_directory).string(), str(searchpaths.qualify(in_current_directory.c_str())));
        EXPECT_FALSE(searchpaths.exist(in_current_directory.c_str()));
        EXPECT_EQ((m_one / "missing.txt").string(), str(searchpaths.qualify("missing.txt")));
    }

    TEST_CASE_F(RemoveExplicitPath_ForgetsThatPath, Fixture)
    {
        SearchPaths searchpaths;
        searchpaths.push_back_explicit_path(m_one.string().c_str());
        searchpaths.push_back_explicit_path(m_two.string().c_str());
        // Indices count from zero in the order of insertion, so this removes m_two.
        searchpaths.remove_explicit_path(1);

        EXPECT_EQ(1, searchpaths.get_path_count());
        EXPECT_EQ(m_one.string(), std::string(searchpaths.get_path(0)));
        // With m_two still present this would resolve there, as later paths win. Getting m_one
        // shows that lookup, and not just the count, has forgotten the removed path.
        EXPECT_EQ((m_one / "file.txt").string(), str(searchpaths.qualify("file.txt")));
    }

    TEST_CASE(Constructor_GivenRelativePiecesInVariable_DropsThem)
    {
        // Splitting at the colons gives five pieces, of which only the two absolute ones are kept,
        // in their original order.
        setenv("LANTERROW_TEST_SEARCHPATH", "relative:/abs/one::other/relative:/abs/two", 1);

        SearchPaths searchpaths("LANTERROW_TEST_SEARCHPATH", ':');

        EXPECT_EQ(2, searchpaths.get_environment_path_count());
        EXPECT_EQ("/abs/one:/abs/two", std::string(searchpaths.to_string().c_str()));
    }

    // Covers the copy constructor and assignment. Each object is changed after it was copied from
    // or to, so shared storage would show up as a wrong string in one of the others.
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
        // Reversal covers the whole list, so the root, printed first in normal order, ends up
        // last.
        EXPECT_EQ("/b:/a:/root", std::string(copy.to_string_reversed().c_str()));
    }
}

// Search paths confined to their root resolve names inside it only.
TEST_SUITE(Foundation_Utility_SearchPaths_Confined)
{
    // root/inside.txt, root/sub/deeper.txt, root/link -> outside, outside/secret.txt
    struct Fixture
    {
        const bf::path  m_base;
        const bf::path  m_root;
        const bf::path  m_outside;
        // Part of the fixture, so each case starts with a fresh object that the constructor has
        // already given a root and confined.
        SearchPaths     m_search_paths;

        Fixture()
          : m_base(bf::absolute("unit tests/outputs/test_searchpaths_confined"))
          , m_root(m_base / "root")
          , m_outside(m_base / "outside")
        {
            bf::remove_all(m_base);
            bf::create_directories(m_root / "sub");
            bf::create_directories(m_outside);
            file_test::write_file((m_root / "inside.txt").string(), std::string());
            file_test::write_file((m_root / "sub/deeper.txt").string(), std::string());
            file_test::write_file((m_outside / "secret.txt").string(), std::string());
            // The same name exists inside and outside the root. If an outside directory were
            // searched by mistake, the lookup would return this copy and the case would notice.
            file_test::write_file((m_outside / "inside.txt").string(), std::string());
            // Gives a path that lies under the root by its spelling but leads outside once the
            // link is followed.
            bf::create_directory_symlink(m_outside, m_root / "link");

            m_search_paths.set_root_path(m_root.string().c_str());
            m_search_paths.set_confined_to_root(true);
        }

        // The qualified name, or the message of the refusal when qualify() throws for it.
        std::string qualify(const std::string& name) const
        {
            try
            {
                // The std::string is built before the temporary returned by qualify() is
                // destroyed, so the pointer from c_str() is still valid when it is read.
                return m_search_paths.qualify(name.c_str()).c_str();
            }
            catch (const ExceptionPathOutsideRoot& e)
            {
                return e.what();
            }
        }

        // Builds the expected message from the root and the name exactly as the caller passed it.
        // The wording must match that of ExceptionPathOutsideRoot, so both have to change
        // together.
        std::string refusal(const std::string& name) const
        {
            return "refusing a path that leads outside the directory " + m_root.string() + ": " + name;
        }
    };

    TEST_CASE_F(Qualify_GivenNamesLeadingOutsideTheRoot_RefusesThem, Fixture)
    {
        // Different ways out: an absolute path, a climb with "..", a climb that first enters sub,
        // and the symbolic link. One entry names a file that does not exist, which shows that
        // refusal does not depend on the target being there.
        const std::string names[] =
        {
            (m_outside / "secret.txt").string(),
            "../outside/secret.txt",
            "sub/../../outside/secret.txt",
            "link/secret.txt",
            "../outside/missing.txt",
            "/etc/passwd",
        };

        for (const std::string& name : names)
        {
            EXPECT_EQ(refusal(name), qualify(name));
            // exist() answers false for these names instead of throwing as qualify() does, even
            // where the file is really on disk.
            EXPECT_FALSE(m_search_paths.exist(name.c_str()));
        }
    }

    TEST_CASE_F(Qualify_GivenNamesInsideTheRoot_ResolvesThemThere, Fixture)
    {
        EXPECT_EQ((m_root / "inside.txt").string(), qualify("inside.txt"));
        // ".." is fine as long as the result stays under the root. The returned text keeps the
        // spelling of the name and is not shortened to root/inside.txt.
        EXPECT_EQ((m_root / "sub/../inside.txt").string(), qualify("sub/../inside.txt"));
        EXPECT_EQ((m_root / "sub/deeper.txt").string(), qualify((m_root / "sub/deeper.txt").string()));
        // A missing name inside the root is not an error: it comes back joined to the root.
        EXPECT_EQ((m_root / "missing.txt").string(), qualify("missing.txt"));
        EXPECT_TRUE(m_search_paths.exist("inside.txt"));
    }

    // Search paths outside the root are passed over, not searched.
    TEST_CASE_F(Qualify_GivenSearchPathsOutsideTheRoot_PassesThemOver, Fixture)
    {
        // Of these four only "sub" is really inside the root. The other three reach the outside
        // directory by absolute path, by ".." and through the link.
        m_search_paths.push_back_explicit_path("sub");
        m_search_paths.push_back_explicit_path(m_outside.string().c_str());
        m_search_paths.push_back_explicit_path("../outside");
        m_search_paths.push_back_explicit_path("link");

        // Later paths are tried first, and all three outside ones contain an inside.txt. Getting
        // the root's copy shows that they were skipped.
        EXPECT_EQ((m_root / "inside.txt").string(), qualify("inside.txt"));
        // The file exists only outside, so it counts as not found and the name is simply joined to
        // the root; no exception is thrown for it.
        EXPECT_EQ((m_root / "secret.txt").string(), qualify("secret.txt"));
        EXPECT_EQ((m_root / "sub/deeper.txt").string(), qualify("deeper.txt"));
        EXPECT_FALSE(m_search_paths.exist("secret.txt"));
        EXPECT_EQ(m_root.string() + ":" + (m_root / "sub").string(), std::string(m_search_paths.to_string().c_str()));

        // Unconfined, the same paths find the file outside.
        m_search_paths.set_confined_to_root(false);
        // "link" was added last, so it is tried first. The result keeps the link in its spelling
        // instead of naming the directory it points to.
        EXPECT_EQ((m_root / "link/secret.txt").string(), qualify("secret.txt"));
    }

    // A plain project's shaders: inside the root or the environment's paths, whatever the
    // explicit paths name; a packed project's stay inside the root, and search paths
    // without a root are not confined.
    TEST_CASE_F(ConfinedToRootAndEnvironment_AllowsTheEnvironmentsPathsBesideTheRoot, Fixture)
    {
        // A directory beside the root, so it is reachable only because the environment variable
        // names it.
        const bf::path user = m_base / "user";
        bf::create_directories(user);
        file_test::write_file((user / "mine.txt").string(), std::string());
        setenv("LANTERROW_TEST_SEARCHPATH", user.string().c_str(), 1);

        SearchPaths project("LANTERROW_TEST_SEARCHPATH", ':');
        project.set_root_path(m_root.string().c_str());
        project.push_back_explicit_path("sub");
        project.push_back_explicit_path(m_outside.string().c_str());
        project.push_back_explicit_path("link");
        // Starts with the environment's directory but climbs back out to m_base, so comparing path
        // prefixes as plain text would wrongly accept it.
        project.push_back_explicit_path((user / "..").string().c_str());

        // Stored in the fixture's member so that the qualify() and refusal() helpers work on the
        // new object. The settings of project itself can still be changed for the later steps.
        m_search_paths = project.confined_to_root_and_environment();
        // Two separate questions: lookup is confined, but not to the root alone, since the
        // environment's paths are allowed as well.
        EXPECT_TRUE(m_search_paths.is_confined());
        EXPECT_FALSE(m_search_paths.is_confined_to_root());
        // Root, environment path and "sub" remain. The outside directory, the link and the path
        // ending in ".." are left out of the printed list.
        EXPECT_EQ(
            m_root.string() + ":" + user.string() + ":" + (m_root / "sub").string(),
            std::string(m_search_paths.to_string().c_str()));

        struct Row
        {
            std::string m_name;
            std::string m_expected;
        };

        // The first two rows reach the user file by bare name and by absolute path. "secret.txt"
        // is merely not found, so it is joined to the root, whereas the last three rows name a
        // place outside the allowed directories and are refused.
        const Row Rows[] =
        {
            { "mine.txt",                           (user / "mine.txt").string() },
            { (user / "mine.txt").string(),         (user / "mine.txt").string() },
            { "deeper.txt",                         (m_root / "sub/deeper.txt").string() },
            { "secret.txt",                         (m_root / "secret.txt").string() },
            { "link/secret.txt",                    refusal("link/secret.txt") },
            { (m_outside / "secret.txt").string(),  refusal((m_outside / "secret.txt").string()) },
            { "../outside/secret.txt",              refusal("../outside/secret.txt") }
        };

        for (const Row& row : Rows)
            EXPECT_EQ(row.m_expected, qualify(row.m_name));

        // A packed project's stay confined to the root.
        project.set_confined_to_root(true);
        m_search_paths = project.confined_to_root_and_environment();
        EXPECT_TRUE(m_search_paths.is_confined_to_root());
        // The same absolute name was accepted a moment ago; confinement to the root takes
        // precedence over the environment's paths, which also disappear from the printed list
        // below.
        EXPECT_EQ(refusal((user / "mine.txt").string()), qualify((user / "mine.txt").string()));
        EXPECT_EQ(m_root.string() + ":" + (m_root / "sub").string(), std::string(m_search_paths.to_string().c_str()));

        // Without a root, nothing is confined.
        project.set_confined_to_root(false);
        project.set_root_path("");
        m_search_paths = project.confined_to_root_and_environment();
        EXPECT_FALSE(m_search_paths.is_confined());
        // The absolute name that was refused in the table above is now returned as it stands.
        EXPECT_EQ((m_outside / "secret.txt").string(), qualify((m_outside / "secret.txt").string()));
    }
}
