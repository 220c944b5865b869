/*
 * Tests AssetHandler on a real directory tree, by saving a small project to a directory and
 * checking three results: the names its objects end up with, the files found on disk and, where
 * something goes wrong, the log. The fixture builds the tree and the project, and its handle()
 * runs the sequence of a save: stage, handle the assets, commit. Object parameters are the shared
 * state, since handling rewrites the "filename" values in place. A test that calls handle() twice
 * therefore starts its second save from the names the first one left.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/assethandler.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/savestaging.h"
#include "renderer/modeling/scene/archiveassembly.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/countof.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <sys/stat.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

TEST_SUITE(Renderer_Modeling_Project_AssetHandler)
{
    namespace bf = boost::filesystem;
    using namespace foundation;
    using namespace renderer;
    using global_log_test::CapturedGlobalLog;

    // A project in "project/" whose mesh objects name the asset paths given, and the
    // directories around it: "elsewhere/" for outside assets, "target/" to write to.
    struct Fixture
    {
        // Must stay the first member: the three paths below are built from it, and members are
        // initialized in order of declaration.
        const bf::path              m_base;
        const bf::path              m_project_directory;
        const bf::path              m_elsewhere;
        const bf::path              m_target;
        auto_release_ptr<Project>   m_project;

        // Starts from an empty tree, so that files left by an earlier run can't reach the exact
        // listings the tests compare. The directories have to exist before a test uses them,
        // because a save to a missing one throws.
        Fixture()
          : m_base(bf::absolute("unit tests/outputs/test_assethandler"))
          , m_project_directory(m_base / "project")
          , m_elsewhere(m_base / "elsewhere")
          , m_target(m_base / "target")
          , m_project(ProjectFactory::create("project"))
        {
            bf::remove_all(m_base);
            bf::create_directories(m_project_directory);
            bf::create_directories(m_elsewhere);
            bf::create_directories(m_target);

            m_project->set_path((m_project_directory / "project.lanterrow").string().c_str());
            // Relative asset names are looked up from here, so "sub/a.obj" means the file in
            // "project/sub/", whatever the current directory is.
            m_project->search_paths().set_root_path(m_project_directory.string().c_str());
            m_project->set_scene(SceneFactory::create());
            // The name is the one assembly() looks up, and it is also part of the entity paths
            // expected in warnings.
            m_project->get_scene()->assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
        }

        // Creates missing parent directories first, so a test can name a nested file such as
        // "sub/deeper/a.obj" in one call.
        static void create_file(const bf::path& path, const std::string& contents)
        {
            bf::create_directories(path.parent_path());
            file_test::write_file(path.string(), contents);
        }

        static std::string read(const bf::path& path)
        {
            return file_test::read_file(path.string());
        }

        // Requires an assembly of that name in the scene, as the lookup's result is dereferenced
        // unchecked. A test that clears the assemblies must insert it again before adding assets.
        Assembly& assembly() const
        {
            return *m_project->get_scene()->assemblies().get_by_name("assembly");
        }

        // Stores the path exactly as given and doesn't require the file to exist, which lets tests
        // add missing or unnormalized paths.
        void add_asset(const char* object_name, const std::string& path)
        {
            ParamArray params;
            params.insert("filename", path);
            assembly().objects().insert(auto_release_ptr<Object>(MeshObjectFactory::create_mesh(object_name, params)));
        }

        // Reads the parameter at the time of the call, so after handle() it gives the rewritten
        // name. The object must exist.
        std::string asset(const char* object_name) const
        {
            return assembly().objects().get_by_name(object_name)->get_parameters().strings().get("filename");
        }

        // Handles the assets for a save to the directory; the copies are put in place as
        // the save's commit does, beside a project file that is then removed.
        bool handle(const bf::path& directory, const AssetHandler::Mode mode)
        {
            const bf::path filepath = directory / "saved.lanterrow";
            SaveStaging staging(filepath);
            const AssetHandler handler(*m_project, staging, mode);
            // Returning here skips the commit, so a failed run puts no copies in the directory.
            if (!handler.handle_assets())
                return false;

            // No project is written here, so both staged files are created empty before the
            // commit.
            file_test::write_file(staging.get_file_path(), "");
            file_test::write_file(staging.get_interim_file_path(), "");
            staging.commit();
            // Without this, "saved.lanterrow" would turn up in the listings from files_below(),
            // and saving to the project's own directory would seem to add a file.
            bf::remove(filepath);
            return true;
        }

        // Every file below the directory, by relative path, sorted.
        static std::vector<std::string> files_below(const bf::path& directory)
        {
            // The set gives plain string order, in which capitals precede small letters and '-'
            // precedes '.'. Expected lists must follow it: "assets/X-1.obj", "assets/x-2.obj",
            // "assets/x.obj".
            const std::set<std::string> files = recursive_ls(directory);
            return std::vector<std::string>(files.begin(), files.end());
        }
    };

    TEST_CASE_F(HandleAssets_GivenProjectWithoutAssets_Succeeds, Fixture)
    {
        EXPECT_TRUE(handle(m_target, AssetHandler::CopyAllAssets));
        EXPECT_TRUE(files_below(m_target).empty());
    }

    TEST_CASE_F(HandleAssets_GivenOwnDirectory_CopiesNothingAndMakesAbsolutePathsCanonical, Fixture)
    {
        create_file(m_project_directory / "sub/a.obj", "a");
        create_file(m_elsewhere / "b.obj", "b");
        add_asset("a", "sub/a.obj");
        // The detour through ".." and "." makes the stored string differ from the canonical path,
        // so the check below fails if the name is left as it was.
        add_asset("b", (m_elsewhere / "../elsewhere/./b.obj").string());
        add_asset("missing", "missing.obj");

        EXPECT_TRUE(handle(m_project_directory, AssetHandler::CopyRelativeAssets));

        EXPECT_EQ("sub/a.obj", asset("a"));
        EXPECT_EQ(bf::canonical(m_elsewhere / "b.obj").string(), asset("b"));
        // A file that can't be found doesn't make the call fail, and its name is kept.
        EXPECT_EQ("missing.obj", asset("missing"));
        EXPECT_EQ((std::vector<std::string>{ "sub/a.obj" }), files_below(m_project_directory));
    }

    TEST_CASE_F(HandleAssets_GivenOtherDirectory_CopiesRelativeAssetsToTheirPlacesBesideTheNewFile, Fixture)
    {
        create_file(m_project_directory / "sub/deeper/a.obj", "a");
        create_file(m_project_directory / "b.obj", "b");
        add_asset("a", "sub/deeper/a.obj");
        add_asset("b", "b.obj");

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyRelativeAssets));

        EXPECT_EQ("sub/deeper/a.obj", asset("a"));
        EXPECT_EQ("b.obj", asset("b"));
        EXPECT_EQ("a", read(m_target / "sub/deeper/a.obj"));
        EXPECT_EQ("b", read(m_target / "b.obj"));
    }

    TEST_CASE_F(HandleAssets_GivenRelativePathLeavingTheRoot_NeverCopiesOutsideTheTargetDirectory, Fixture)
    {
        // Both paths resolve below the root, but joined to the target they would leave it.
        create_file(m_project_directory / "a.obj", "a");
        // From the root this leads to "project/../project/a.obj", the file just created. From the
        // target it would be "target/../project/a.obj", which is that same source file and lies
        // outside the target.
        add_asset("a", "../project/a.obj");

        // Lists the whole base directory, not just the target, so that a stray copy in a
        // neighbouring directory would show up.
        const std::vector<std::string> files_before = files_below(m_base);

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyRelativeAssets));
        EXPECT_EQ(bf::canonical(m_project_directory / "a.obj").string(), asset("a"));
        EXPECT_EQ(files_before, files_below(m_base));

        // The asset now has the absolute name from the first save. This mode copies it into
        // "assets/" and makes the name relative again.
        EXPECT_TRUE(handle(m_target, AssetHandler::CopyAllAssets));
        EXPECT_EQ("assets/a.obj", asset("a"));
        EXPECT_EQ("a", read(m_target / "assets/a.obj"));
    }

    TEST_CASE_F(HandleAssets_GivenPathThroughTheParentOfALinkedFolder_LeavesThePlaceItNamesToTheFileThere, Fixture)
    {
        // "link/../z.obj" names, through the link, another file than "z.obj", and is handled first.
        create_file(m_project_directory / "z.obj", "z");
        create_file(m_project_directory / "deep/z.obj", "deep");
        bf::create_directories(m_project_directory / "deep/er");
        // The link's target is relative to the directory that holds the link. "link/.." is thus
        // the parent of "deep/er", and "link/../z.obj" opens "deep/z.obj", while shortening the
        // text alone would give "z.obj".
        bf::create_symlink("deep/er", m_project_directory / "link");
        add_asset("z", "z.obj");
        add_asset("deep", "link/../z.obj");

        EXPECT_TRUE(handle(m_project_directory, AssetHandler::CopyRelativeAssets));
        EXPECT_EQ("z.obj", asset("z"));
        EXPECT_EQ("link/../z.obj", asset("deep"));

        // Both names shorten to the place "z.obj". It goes to the asset that names it directly,
        // although "link/../z.obj" sorts first, and the other file gets the suffix.
        EXPECT_TRUE(handle(m_target, AssetHandler::CopyRelativeAssets));
        EXPECT_EQ("z.obj", asset("z"));
        EXPECT_EQ("z-1.obj", asset("deep"));
        EXPECT_EQ((std::vector<std::string>{ "z-1.obj", "z.obj" }), files_below(m_target));
        EXPECT_EQ("z", read(m_target / "z.obj"));
        EXPECT_EQ("deep", read(m_target / "z-1.obj"));
    }

    TEST_CASE_F(HandleAssets_GivenOutsideAssetsOfOneFileName_CopiesEachUnderANameOfItsOwn, Fixture)
    {
        create_file(m_elsewhere / "one/x.obj", "one");
        create_file(m_elsewhere / "two/x.obj", "two");
        create_file(m_elsewhere / "three/X.obj", "three");
        add_asset("one", (m_elsewhere / "one/x.obj").string());
        add_asset("two", (m_elsewhere / "two/x.obj").string());
        add_asset("three", (m_elsewhere / "three/X.obj").string());

        // The same file under another path shares the copy.
        add_asset("one_again", (m_elsewhere / "one/../one/x.obj").string());

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyAllAssets));

        // Paths are handled in sorted order: one, three, two. Names differing only in
        // letter case count as one.
        EXPECT_EQ((std::vector<std::string>{ "assets/X-1.obj", "assets/x-2.obj", "assets/x.obj" }), files_below(m_target));
        EXPECT_EQ("assets/x.obj", asset("one"));
        EXPECT_EQ("assets/x.obj", asset("one_again"));
        EXPECT_EQ("assets/X-1.obj", asset("three"));
        // "x.obj" is taken by the first file, and "x-1.obj" differs from "X-1.obj" only in case,
        // so the next free number is 2.
        EXPECT_EQ("assets/x-2.obj", asset("two"));

        EXPECT_EQ("one", read(m_target / asset("one")));
        EXPECT_EQ("two", read(m_target / asset("two")));
        EXPECT_EQ("three", read(m_target / asset("three")));
    }

    TEST_CASE_F(HandleAssets_GivenNamesTakenInTheAssetsDirectory_CopiesUnderFreeNames, Fixture)
    {
        // The project's own relative asset claims its name.
        create_file(m_project_directory / "assets/a.obj", "own");
        // The relative asset keeps "assets/a.obj" even though the absolute path of the other one
        // begins with '/' and sorts before it. The outside file has to move to "a-1.obj".
        add_asset("own", "assets/a.obj");
        create_file(m_elsewhere / "a.obj", "outside");
        add_asset("outside", (m_elsewhere / "a.obj").string());

        // A different file of the name is kept; a file of the same content is reused.
        create_file(m_elsewhere / "b.obj", "b");
        // The contents differ from the source's "b", so this file must survive and the copy
        // becomes "b-1.obj". For "c.obj" below the contents match, and no second copy is made.
        create_file(m_target / "assets/b.obj", "another b");
        add_asset("b", (m_elsewhere / "b.obj").string());
        create_file(m_elsewhere / "c.obj", "c");
        create_file(m_target / "assets/c.obj", "c");
        add_asset("c", (m_elsewhere / "c.obj").string());

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyAllAssets));

        EXPECT_EQ("assets/a.obj", asset("own"));
        EXPECT_EQ("assets/a-1.obj", asset("outside"));
        EXPECT_EQ("assets/b-1.obj", asset("b"));
        EXPECT_EQ("assets/c.obj", asset("c"));

        EXPECT_EQ("own", read(m_target / "assets/a.obj"));
        EXPECT_EQ("outside", read(m_target / "assets/a-1.obj"));
        EXPECT_EQ("another b", read(m_target / "assets/b.obj"));
        EXPECT_EQ("b", read(m_target / "assets/b-1.obj"));
    }

    TEST_CASE_F(HandleAssets_GivenAssetThatIsAlreadyItsCopy_LeavesItIntact, Fixture)
    {
        // Source and destination are one file here. Opening it for writing as the copy's
        // destination would empty it before it was read, hence the check of its contents at the
        // end.
        create_file(m_project_directory / "assets/a.obj", "a");
        add_asset("a", (m_project_directory / "assets/a.obj").string());

        EXPECT_TRUE(handle(m_project_directory, AssetHandler::CopyAllAssets));

        EXPECT_EQ("assets/a.obj", asset("a"));
        EXPECT_EQ("a", read(m_project_directory / "assets/a.obj"));
    }

    TEST_CASE_F(HandleAssets_GivenCopyThatFails_FailsAndLeavesTheProjectUnchanged, Fixture)
    {
        create_file(m_project_directory / "a.obj", "a");
        add_asset("a", "a.obj");
        // A named pipe exists, so it passes as found, but it can't be copied like a regular file.
        // The test means nothing without it, hence the ASSERT.
        ASSERT_EQ(0, mkfifo((m_elsewhere / "pipe.obj").c_str(), 0666));
        add_asset("pipe", (m_elsewhere / "pipe.obj").string());
        // A successful save in this mode drops absolute search paths, so the count checked below
        // shows that the failed one left the list alone.
        m_project->search_paths().push_back_explicit_path(m_elsewhere.string().c_str());

        // Has to exist before handle() runs in order to catch its messages.
        const CapturedGlobalLog log;
        EXPECT_FALSE(handle(m_target, AssetHandler::CopyAllAssets));

        EXPECT_TRUE(log.contains("error: failed to copy " + (m_elsewhere / "pipe.obj").string()));
        // This asset could have been copied, yet it keeps its name too: one failure leaves all the
        // names as they were.
        EXPECT_EQ("a.obj", asset("a"));
        EXPECT_EQ((m_elsewhere / "pipe.obj").string(), asset("pipe"));
        EXPECT_EQ(1, m_project->search_paths().get_explicit_path_count());

        // Nothing reaches the target directory before the save's commit.
        EXPECT_TRUE(files_below(m_target).empty());
    }

    TEST_CASE_F(HandleAssets_GivenOwnAssetAtThePlaceOfAnArchivesFile_LeavesThePlaceToTheArchive, Fixture)
    {
        // Found through different search paths, the archive's "leaf.obj" and the project's
        // "geometry/leaf.obj" are two files for one place. The copy of the archive's is
        // already there, in a place that the project file being replaced names.
        m_project->search_paths().push_back_explicit_path("geometry");
        // "leaf.obj" exists only under "geometry", so the archive gets that file. For
        // "geometry/leaf.obj" the file under "lib" is the one expected, although the root holds a
        // file of that name as well.
        m_project->search_paths().push_back_explicit_path("lib");
        create_file(m_project_directory / "geometry/leaf.obj", "archive's");
        create_file(m_project_directory / "lib/geometry/leaf.obj", "project's");
        create_file(
            m_project_directory / "arch.lanterrow",
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">"
            "<object name=\"leaf\" model=\"mesh_object\"><parameter name=\"filename\" value=\"leaf.obj\" /></object>"
            "</assembly></scene></project>\n");
        create_file(m_target / "geometry/leaf.obj", "archive's");
        create_file(
            m_target / "saved.lanterrow",
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">"
            "<object name=\"leaf\" model=\"mesh_object\"><parameter name=\"filename\" value=\"geometry/leaf.obj\" /></object>"
            "</assembly></scene></project>\n");

        add_asset("leaf", "geometry/leaf.obj");
        ParamArray params;
        params.insert("filename", "arch.lanterrow");
        assembly().assemblies().insert(ArchiveAssemblyFactory().create("archive", params));

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyRelativeAssets));

        // The suffix goes to the project's object. The archive still says "leaf.obj", which the
        // search path "geometry" leads to "geometry/leaf.obj" beside the new file.
        EXPECT_EQ("geometry/leaf-1.obj", asset("leaf"));
        EXPECT_EQ("project's", read(m_target / "geometry/leaf-1.obj"));
        EXPECT_EQ("archive's", read(m_target / "geometry/leaf.obj"));
    }

    TEST_CASE_F(HandleAssets_GivenFileThatCannotBeFound_KeepsItsNameAndWarnsNamingTheEntity, Fixture)
    {
        // A colleague's file by absolute path, a link to nothing, a file of a missing folder,
        // relative names under the root and through a search path.
        bf::create_directories(m_project_directory / "sub");
        bf::create_symlink(m_elsewhere / "nothing.obj", m_project_directory / "dangling.obj");
        m_project->search_paths().push_back_explicit_path("sub");
        // "sub" exists, so "sub/../missing.obj" passes through a real folder and fails at the
        // file, while "./missing/missing.obj" already fails at its folder.
        const std::string names[] =
        {
            (m_elsewhere / "colleague/missing.obj").string(),
            (m_project_directory / "dangling.obj").string(),
            "dangling.obj",
            "sub/../missing.obj",
            "../missing.obj",
            "./missing/missing.obj"
        };

        // Two modes and two directories make four passes, and the outcome must be the same in
        // each.
        for (const AssetHandler::Mode mode : { AssetHandler::CopyRelativeAssets, AssetHandler::CopyAllAssets })
        for (const bf::path& directory : { m_project_directory, m_target })
        {
            // A fresh assembly gives each pass the original names and keeps objects of the same
            // name from piling up.
            m_project->get_scene()->assemblies().clear();
            m_project->get_scene()->assemblies().insert(AssemblyFactory().create("assembly", ParamArray()));
            for (std::size_t i = 0; i < countof(names); ++i)
                add_asset(("entity" + std::to_string(i)).c_str(), names[i]);

            // Created anew in each pass, so a warning from an earlier pass can't satisfy the
            // checks of a later one.
            const CapturedGlobalLog log;
            ASSERT_TRUE(handle(directory, mode));

            for (std::size_t i = 0; i < countof(names); ++i)
            {
                const std::string entity = "entity" + std::to_string(i);
                EXPECT_EQ(names[i], asset(entity.c_str()));
                EXPECT_TRUE(log.contains("warning: cannot find "));
                // The text ties a name to its entity: for i = 2 it must hold
                // "/scene/assembly/entity2" and "dangling.obj".
                EXPECT_TRUE(
                    log.contains(
                        " (the file of \"/scene/assembly/" + entity + "\"): No such file or directory; its name stays \"" +
                        names[i] + "\"."));
            }

            EXPECT_TRUE(files_below(m_target).empty());
        }
    }

    TEST_CASE_F(HandleAssets_GivenSearchPaths_KeepsOnlyRelativeOnesWhenCopyingAll, Fixture)
    {
        // Two absolute paths stand side by side at the end. Removing "/second" moves "/third" into
        // its index, so a loop that stepped on after each removal would miss it.
        const char* paths[] = { "/first", "relative", "/second", "/third" };
        for (const char* path : paths)
            m_project->search_paths().push_back_explicit_path(path);

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyRelativeAssets));
        EXPECT_EQ(4, m_project->search_paths().get_explicit_path_count());

        EXPECT_TRUE(handle(m_target, AssetHandler::CopyAllAssets));
        // An ASSERT, because the next line reads entry 0 and needs it to exist.
        ASSERT_EQ(1, m_project->search_paths().get_explicit_path_count());
        EXPECT_EQ(std::string("relative"), m_project->search_paths().get_explicit_path(0));
    }

    TEST_CASE_F(Constructor_GivenTargetDirectoryThatDoesNotExist_Throws, Fixture)
    {
        // The fixture creates the base directory but not "missing" in it. Both constructors run
        // inside the block, so the exception may come from either.
        EXPECT_EXCEPTION(
            bf::filesystem_error,
            {
                SaveStaging staging(m_base / "missing/saved.lanterrow");
                AssetHandler handler(*m_project, staging, AssetHandler::CopyAllAssets);
            });
    }
}
