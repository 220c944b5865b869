/*
 * Checks how procedural assemblies fill themselves with entities, first with small test models,
 * then with archive assemblies that take their contents from project files. Most tests follow one
 * path: write files under "unit tests/outputs", put an archive in the scene of a new project,
 * expand it inside global_log_test::logged, then compare the returned log text and the entities
 * now in the scene. The log is evidence as much as the entities are, since it shows how many files
 * were loaded and what was refused. Helpers between the tests generate project files and count
 * objects, log lines and temporary folders, and the expected numbers depend on what those
 * generated files hold.
 */
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/scenetestutils.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/archiveassembly.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/expansionbudget.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Scene_ProceduralAssembly)
{
    namespace bf = boost::filesystem;
    using scene_test::Journal;

    // Generates two objects and two instances of them.
    class TwoObjectsAssembly
      : public ProceduralAssembly
    {
      public:
        // The counter belongs to the test, which reads it after the expansions to learn how often
        // the model really ran.
        TwoObjectsAssembly(std::size_t& expansions)
          : ProceduralAssembly("generator", ParamArray())
          , m_expansions(expansions)
        {
        }

        // Deletes the object itself, so an instance must come from new and must not be used after
        // this call. The auto_release_ptr that owns it ends its life this way.
        void release() override
        {
            delete this;
        }

      protected:
        // Reached through expand_contents, not called by the test directly. It inserts straight
        // into the assembly's own containers, and returning true reports success, after which a
        // further expand_contents call does not come here again.
        bool do_expand_contents(
            const Project&      project,
            const Assembly*     parent,
            ExpansionBudget&    budget,
            IAbortSwitch*       abort_switch) override
        {
            // Counted before anything is inserted, so a second run would show in the counter
            // whatever became of its entities.
            ++m_expansions;

            for (const char* name : { "object1", "object2" })
            {
                objects().insert(
                    auto_release_ptr<Object>(new BoundingBoxObject(name, AABB3f(Vector3f(0.0f), Vector3f(1.0f)))));
                // The instance refers to its object by name, not by pointer: "object1_inst" names
                // "object1". The temporary string lives until the end of the whole statement, so
                // the c_str() pointer stays valid during the call.
                object_instances().insert(scene_test::make_object_instance((std::string(name) + "_inst").c_str(), name));
            }

            return true;
        }

      private:
        // A reference, so the counter has to be alive whenever the assembly is expanded. Nothing
        // else in the class touches it.
        std::size_t& m_expansions;
    };

    TEST_CASE(ExpandContents_RunsTheModelOnceAndLogsWhatItMade)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        std::size_t expansions = 0;
        auto_release_ptr<Assembly> assembly(new TwoObjectsAssembly(expansions));
        // Taken before the insert, which is handed the auto_release_ptr. The test keeps working
        // through this reference while the scene owns the assembly.
        ProceduralAssembly& procedural = static_cast<ProceduralAssembly&>(*assembly);
        project->get_scene()->assemblies().insert(assembly);
        ExpansionBudget budget;

        const std::string log =
            global_log_test::logged(
                [&]()
                {
                    EXPECT_TRUE(procedural.expand_contents(*project, nullptr, budget));
                    // Expanding again is a success that does nothing: it returns true, leaves the
                    // counter at 1 and adds no line to the log.
                    EXPECT_TRUE(procedural.expand_contents(*project, nullptr, budget));
                });

        EXPECT_EQ(1, expansions);
        // The whole log is compared, not a part of it, so this also proves that the second call
        // was silent. Kinds of entities with a count of zero are listed too, and a new kind or a
        // new order of the list changes this text.
        EXPECT_EQ(
            "info: expanding procedural assembly \"/scene/generator\"...\n"
            "info: procedural assembly \"/scene/generator\" expanded to the following entities:\n"
            "info:   assemblies                    0\n"
            "info:   assembly instances            0\n"
            "info:   bsdfs                         0\n"
            "info:   bssrdfs                       0\n"
            "info:   colors                        0\n"
            "info:   edfs                          0\n"
            "info:   lights                        0\n"
            "info:   materials                     0\n"
            "info:   objects                       2\n"
            "info:   object instances              2\n"
            "info:   shader groups                 0\n"
            "info:   surface shaders               0\n"
            "info:   textures                      0\n"
            "info:   texture instances             0\n"
            "info:   volumes                       0\n",
            log);

        // Entities inserted while the model runs must have the procedural assembly as their
        // parent.
        for (const Object& object : procedural.objects())
            EXPECT_EQ(static_cast<const Entity*>(&procedural), object.get_parent());
    }

    TEST_CASE(ExpandContents_GivenFailingModel_LeavesTheAssemblyToBeExpandedAgain)
    {
        const auto_release_ptr<Project> project = scene_test::make_project();
        Journal journal;
        // With true as its last argument this model fails its expansion, as the two EXPECT_FALSE
        // below rely on.
        auto_release_ptr<Assembly> assembly(new scene_test::TestProceduralAssembly(journal, "failing", true));
        ProceduralAssembly& procedural = static_cast<ProceduralAssembly&>(*assembly);
        project->get_scene()->assemblies().insert(assembly);
        ExpansionBudget budget;

        const std::string log =
            global_log_test::logged(
                [&]()
                {
                    EXPECT_FALSE(procedural.expand_contents(*project, nullptr, budget));
                    EXPECT_FALSE(procedural.expand_contents(*project, nullptr, budget));
                });

        // One entry per attempt: a failure is not remembered as an expansion, so the second call
        // runs the model again. Compare the successful model above, which ran once for two calls.
        EXPECT_EQ(2, journal.m_calls.size());
        // Each attempt logs its opening line, but the list of entities does not follow, since that
        // is kept for an expansion that succeeds.
        EXPECT_EQ(
            "info: expanding procedural assembly \"/scene/failing\"...\n"
            "info: expanding procedural assembly \"/scene/failing\"...\n",
            log);
    }

    // Each side starts with something the other lacks, a BSDF in one and a child assembly in the
    // other, so the test sees entities move in both directions.
    TEST_CASE(SwapContents_MovesEntitiesAndMakesTheirNewAssemblyTheirParent)
    {
        Journal journal;
        auto_release_ptr<Assembly> procedural(new scene_test::TestProceduralAssembly(journal, "procedural"));
        auto_release_ptr<Assembly> other = AssemblyFactory().create("other", ParamArray());

        // The raw pointer is kept because the container takes ownership below. It lets the test
        // check that this very object has moved, rather than a copy with the same name.
        BSDF* bsdf =
            new scene_test::Probe<scene_test::InertBSDF>(journal, false, "bsdf", BSDF::Reflective, ScatteringMode::Diffuse, ParamArray());
        other->bsdfs().insert(auto_release_ptr<BSDF>(bsdf));
        procedural->assemblies().insert(AssemblyFactory().create("child", ParamArray()));

        static_cast<ProceduralAssembly&>(*procedural).swap_contents(*other);

        EXPECT_EQ(bsdf, procedural->bsdfs().get_by_name("bsdf"));
        // Moving an entity between containers is not enough: its parent must change with it, or it
        // would still point to the assembly it left.
        EXPECT_EQ(static_cast<Entity*>(procedural.get()), bsdf->get_parent());
        EXPECT_TRUE(other->bsdfs().empty());
        EXPECT_TRUE(procedural->assemblies().empty());
        // The same rule in the other direction: the child that left the procedural assembly now
        // has the other one as its parent.
        EXPECT_EQ(static_cast<Entity*>(other.get()), other->assemblies().get_by_name("child")->get_parent());
    }

    // The name is fixed to "archive", which the tests use to find the assembly again and which
    // appears as "/scene/archive" in the expected messages. A test that needs several archives in
    // one scene calls the factory itself with other names.
    auto_release_ptr<Assembly> make_archive_assembly(const ParamArray& params)
    {
        return ArchiveAssemblyFactory().create("archive", params);
    }

    TEST_CASE(ArchiveAssembly_WhoseFileDoesNotLoad_FailsItsExpansionEveryTime)
    {
        // Loads, but its assembly has another name than the one an archive takes.
        const std::string misnamed = bf::absolute("unit tests/outputs/test_proceduralassembly_misnamed.lanterrow").string();
        file_test::write_file(
            misnamed,
            "<?xml version=\"1.0\"?>\n"
            "<project format_revision=\"31\">\n"
            "    <scene>\n"
            "        <assembly name=\"main\">\n"
            "            <object name=\"a\" model=\"mesh_object\"><parameter name=\"primitive\" value=\"cube\" /></object>\n"
            "        </assembly>\n"
            "    </scene>\n"
            "</project>\n");

        // One way to fail. Each expected problem must be found somewhere in the log of both
        // attempts, and other lines may stand around it.
        struct Row
        {
            ParamArray                  params;
            std::vector<std::string>    expected_problems;
        };

        // Three causes: a file that cannot be loaded, a file that loads but has no assembly named
        // "assembly", and no filename at all. The first two report both the cause and the archive
        // that suffers from it.
        const Row rows[] =
        {
            {
                ParamArray().insert("filename", "archive.lanterrow"),
                {
                    "error: failed to load project file archive.lanterrow (1 error, 0 warning).\n",
                    "error: archive assembly \"/scene/archive\" could not take its contents from archive.lanterrow.\n"
                }
            },
            {
                ParamArray().insert("filename", misnamed),
                {
                    "error: archive file " + misnamed + " holds no assembly named \"assembly\" in its scene "
                    "(whose assemblies are \"main\").\n",
                    "error: archive assembly \"/scene/archive\" could not take its contents from " + misnamed + ".\n"
                }
            },
            {
                ParamArray(),
                { "error: required parameter \"filename\" not found; continuing using value \"\".\n" }
            }
        };

        for (const Row& row : rows)
        {
            // A new project for each row, so that no archive or state of the row before can
            // influence the result.
            const auto_release_ptr<Project> project = scene_test::make_project();
            Scene& scene = *project->get_scene();
            scene.assemblies().insert(make_archive_assembly(row.params));

            // Both attempts use the same scene. The second must fail with the same messages, which
            // shows that a failed archive is neither taken as expanded nor skipped.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                const std::string log =
                    global_log_test::logged([&]() { EXPECT_FALSE(scene.expand_procedural_assemblies(*project)); });

                // Position 0 means that this line opens the log, so the attempt really began an
                // expansion before it met the problem.
                EXPECT_EQ(0, log.find("info: expanding procedural assembly \"/scene/archive\"...\n"));
                for (const std::string& problem : row.expected_problems)
                    EXPECT_NEQ(std::string::npos, log.find(problem));
            }

            // Nothing may be left behind by a failure. The misnamed file does hold an object, "a",
            // inside "main", and it must not turn up here.
            EXPECT_TRUE(scene.assemblies().get_by_name("archive")->objects().empty());
        }
    }

    TEST_CASE(ArchiveAssembly_ExpandsToTheAssemblyOfItsFile)
    {
        // Made absolute so that the archive finds the file without any search path being set on
        // the project.
        const bf::path path = bf::absolute("unit tests/outputs/test_proceduralassembly_archive.lanterrow");
        file_test::write_file(
            path.string(),
            "<?xml version=\"1.0\"?>\n"
            "<project format_revision=\"31\">\n"
            "    <scene>\n"
            "        <assembly name=\"assembly\">\n"
            "            <object name=\"a\" model=\"mesh_object\"><parameter name=\"primitive\" value=\"cube\" /></object>\n"
            "            <object name=\"b\" model=\"mesh_object\"><parameter name=\"primitive\" value=\"cube\" /></object>\n"
            "            <object_instance name=\"a_inst\" object=\"a\" />\n"
            "            <object_instance name=\"b_inst\" object=\"b\" />\n"
            "        </assembly>\n"
            "    </scene>\n"
            "</project>\n");

        const auto_release_ptr<Project> project = scene_test::make_project();
        Scene& scene = *project->get_scene();
        scene.assemblies().insert(make_archive_assembly(ParamArray().insert("filename", path.string())));

        const std::string log =
            global_log_test::logged([&]() { EXPECT_TRUE(scene.expand_procedural_assemblies(*project)); });

        const Assembly* archive = scene.assemblies().get_by_name("archive");
        // ASSERT rather than EXPECT, because the lines below dereference what get_by_name returns
        // and need these entities to exist.
        ASSERT_EQ(2, archive->objects().size());
        ASSERT_EQ(2, archive->object_instances().size());
        // The entities were read as contents of the file's own assembly. Their parent must now be
        // the archive in this scene, for objects as well as for object instances.
        EXPECT_EQ(static_cast<const Entity*>(archive), archive->objects().get_by_name("a")->get_parent());
        EXPECT_EQ(static_cast<const Entity*>(archive), archive->object_instances().get_by_name("b_inst")->get_parent());

        EXPECT_NEQ(std::string::npos, log.find("  objects                       2\n"));
        EXPECT_NEQ(std::string::npos, log.find("  object instances              2\n"));
    }

    // A project file whose assembly "assembly" holds one object and one archive assembly
    // per name.
    std::string archive_file_text(const std::vector<std::string>& archive_filenames)
    {
        // Archives are numbered by position, so the same file can be named several times without
        // two siblings sharing a name. For { "leaf.lanterrow", "leaf.lanterrow" } this gives
        // archive0 and archive1, both naming the leaf file. An empty list leaves the string empty,
        // which makes a file that ends a chain. File names go into the XML as they are, so they
        // must not contain characters that need escaping.
        std::string archives;
        for (std::size_t i = 0; i < archive_filenames.size(); ++i)
        {
            archives +=
                "<assembly name=\"archive" + std::to_string(i) + "\" model=\"archive_assembly\">"
                "<parameter name=\"filename\" value=\"" + archive_filenames[i] + "\" /></assembly>\n";
        }

        // Exactly one object per file is what lets the tests compare the number of objects in an
        // expanded archive with the number of files loaded.
        return
            "<?xml version=\"1.0\"?>\n"
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">\n"
            "<object name=\"a\" model=\"mesh_object\"><parameter name=\"primitive\" value=\"cube\" /></object>\n" +
            archives +
            "</assembly></scene></project>\n";
    }

    // The search resumes one character after each match, so overlapping matches count as well:
    // "aa" is found twice in "aaa". An empty part would match at every position, text.size() + 1
    // times, so callers should pass some text.
    std::size_t count_occurrences(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t i = text.find(part); i != std::string::npos; i = text.find(part, i + 1))
            ++count;
        return count;
    }

    // The objects of the assembly and of all the assemblies inside it.
    std::size_t count_objects(const Assembly& assembly)
    {
        // Archives inside the assembly are child assemblies like others, so the recursion covers
        // their contents too. For twice.lanterrow it gives 1 + 1 + 1 = 3.
        std::size_t count = assembly.objects().size();
        for (const Assembly& child : assembly.assemblies())
            count += count_objects(child);
        return count;
    }

    TEST_CASE(ArchiveAssembly_WhoseFileIsBeingLoadedAroundItOrNestedTooDeepOrMultipliedTooFar_IsRefused)
    {
        const bf::path directory = bf::absolute("unit tests/outputs/test_proceduralassembly_cycles");
        // Files of an earlier run must go first, since creating a symbolic link or a hard link
        // fails when its name is already taken.
        bf::remove_all(directory);
        bf::create_directories(directory);
        // Resolved only once the directory exists, as canonical requires. The refusal messages
        // print resolved paths, so the expected texts would not match if a symbolic link led to
        // the working directory and d were merely absolute.
        const std::string d = bf::canonical(directory).string() + "/";

        file_test::write_file(d + "self.lanterrow", archive_file_text({ "self.lanterrow" }));
        file_test::write_file(d + "a.lanterrow", archive_file_text({ "b.lanterrow" }));
        file_test::write_file(d + "b.lanterrow", archive_file_text({ "a.lanterrow" }));
        file_test::write_file(d + "dots.lanterrow", archive_file_text({ "sub/../dots.lanterrow" }));
        // The folder stays empty, but it has to exist for the file system to resolve
        // "sub/../dots.lanterrow".
        bf::create_directory(d + "sub");
        file_test::write_file(d + "linked.lanterrow", archive_file_text({ "link.lanterrow" }));
        // linked.lanterrow names link.lanterrow, which leads back to linked.lanterrow. The loop
        // can only be seen by comparing resolved paths, as the two names differ.
        bf::create_symlink(d + "linked.lanterrow", d + "link.lanterrow");
        file_test::write_file(d + "own.lanterrow", archive_file_text({ "own.lanterrow" }));
        file_test::write_file(d + "twice.lanterrow", archive_file_text({ "leaf.lanterrow", "leaf.lanterrow" }));
        file_test::write_file(d + "leaf.lanterrow", archive_file_text({}));

        // Archives nested as deep as allowed, then one deeper: chainN_0 names chainN_1 ...
        for (const std::size_t length : { 32, 33 })
        {
            for (std::size_t i = 0; i < length; ++i)
            {
                const std::string name = "chain" + std::to_string(length) + "_";
                // The last file of the chain gets an empty list and so ends the nesting.
                file_test::write_file(
                    d + name + std::to_string(i) + ".lanterrow",
                    archive_file_text(
                        i + 1 < length
                            ? std::vector<std::string>{ name + std::to_string(i + 1) + ".lanterrow" }
                            : std::vector<std::string>{}));
            }
        }

        // Files of 500 archive assemblies each naming the next file: 500 more procedural
        // assemblies at each load, refused at the 20th load, before they pass 10,000.
        for (std::size_t i = 0; i <= 20; ++i)
        {
            // The archive in the scene counts as one, so after 19 loads there are 1 + 19 * 500 =
            // 9,501 procedural assemblies, and the 20th would make 10,001. The nesting can reach
            // 20 files at most by then, well under 32, so the depth limit does not answer first.
            file_test::write_file(
                d + "fan" + std::to_string(i) + ".lanterrow",
                archive_file_text(std::vector<std::string>(500, "fan" + std::to_string(i + 1) + ".lanterrow")));
        }

        // A file of 9,999 archive assemblies of one file of a shader group: the expansion
        // loads 256 shader groups at most again from files read before. As many hard links
        // of that file are that file, and 300 distinct files of a shader group each load.
        const auto grouped_file_text = [](const std::string& group)
        {
            return
                "<?xml version=\"1.0\"?>\n"
                "<project format_revision=\"31\"><scene><assembly name=\"assembly\">\n"
                "<object name=\"a\" model=\"mesh_object\"><parameter name=\"primitive\" value=\"cube\" /></object>\n"
                "<shader_group name=\"" + group + "\" />\n"
                "</assembly></scene></project>\n";
        };
        file_test::write_file(d + "grouped.lanterrow", grouped_file_text("group"));
        // Together with the archive at the scene's root, 9,999 makes exactly 10,000 procedural
        // assemblies, which is still allowed. One more would trigger the limit on assemblies
        // instead of the one on shader groups.
        file_test::write_file(d + "groups.lanterrow", archive_file_text(std::vector<std::string>(9999, "grouped.lanterrow")));
        std::vector<std::string> links, distinct;
        // 300 has to exceed 257, the first read of the file plus the 256 repeats allowed, or the
        // links would all load and the row would not reach the limit.
        for (std::size_t i = 0; i < 300; ++i)
        {
            links.push_back("link" + std::to_string(i) + ".lanterrow");
            bf::create_hard_link(d + "grouped.lanterrow", d + links.back());
            distinct.push_back("grouped" + std::to_string(i) + ".lanterrow");
            file_test::write_file(d + distinct.back(), grouped_file_text("group" + std::to_string(i)));
        }
        file_test::write_file(d + "links.lanterrow", archive_file_text(links));
        file_test::write_file(d + "distinct.lanterrow", archive_file_text(distinct));

        const std::string grouped_refusal =
            "while defining shader group \"group\": the expansion of the scene's procedural assemblies would load "
            "more than the 256 shader groups that it may load again from archive files that it read before "
            "(instances of one assembly show its contents again without copying them).";

        struct Row
        {
            const char* project_filename;   // the path of the project holding the archive; none when null
            const char* filename;           // what the archive assembly at the scene's root names
            std::string expected_error;     // empty when the expansion succeeds
            // Files loaded before the refusal, or all of them on success, in which case it is also
            // the number of objects, one per file.
            std::size_t expected_loads;
        };

        // In the refusals, the path first named is the one the archive asked for, while the chain
        // after the colon shows resolved paths: "sub/../dots.lanterrow" appears there as
        // "dots.lanterrow". The 258 loads of the shader group rows are the outer file, the first
        // read of the grouped file and 256 repeats. The distinct files are each read once, so they
        // give 1 + 300 = 301 without touching that limit.
        const Row rows[] =
        {
            {
                nullptr, "self.lanterrow",
                "refusing to load " + d + "self.lanterrow, which is already being loaded: " +
                d + "self.lanterrow -> " + d + "self.lanterrow.",
                1
            },
            {
                nullptr, "a.lanterrow",
                "refusing to load " + d + "a.lanterrow, which is already being loaded: " +
                d + "a.lanterrow -> " + d + "b.lanterrow -> " + d + "a.lanterrow.",
                2
            },
            {
                nullptr, "dots.lanterrow",
                "refusing to load " + d + "sub/../dots.lanterrow, which is already being loaded: " +
                d + "dots.lanterrow -> " + d + "dots.lanterrow.",
                1
            },
            {
                nullptr, "linked.lanterrow",
                "refusing to load " + d + "link.lanterrow, which is already being loaded: " +
                d + "linked.lanterrow -> " + d + "linked.lanterrow.",
                1
            },
            {
                "own.lanterrow", "own.lanterrow",
                "refusing to load " + d + "own.lanterrow, which is already being loaded: " +
                d + "own.lanterrow -> " + d + "own.lanterrow.",
                0
            },
            {
                nullptr, "chain33_0.lanterrow",
                "refusing to load " + d + "chain33_32.lanterrow: archive assemblies are nested more than 32 deep.",
                32
            },
            {
                nullptr, "fan0.lanterrow",
                "\": the scene would hold more than 10,000 procedural assemblies.",
                20
            },
            {
                nullptr, "groups.lanterrow", grouped_refusal, 258
            },
            {
                nullptr, "links.lanterrow", grouped_refusal, 258
            },
            // One file twice side by side is no cycle, nor a chain as deep as allowed.
            { nullptr, "twice.lanterrow", "", 3 },
            { nullptr, "chain32_0.lanterrow", "", 32 },
            { nullptr, "distinct.lanterrow", "", 301 }
        };

        for (const Row& row : rows)
        {
            const auto_release_ptr<Project> project = scene_test::make_project();
            // The file names in the rows and in the generated files are relative, and this is the
            // folder where they are looked up.
            project->search_paths().set_root_path(d.c_str());
            // Set for the "own" row alone. The project counts as being loaded from its own path,
            // so an archive naming that file is refused before any load, hence the 0.
            if (row.project_filename != nullptr)
                project->set_path((d + row.project_filename).c_str());
            Scene& scene = *project->get_scene();
            scene.assemblies().insert(make_archive_assembly(ParamArray().insert("filename", row.filename)));

            bool expanded = false;
            const std::string log =
                global_log_test::logged([&]() { expanded = scene.expand_procedural_assemblies(*project); });

            EXPECT_EQ(row.expected_error.empty(), expanded);
            // Files are counted by their success message, so the 20th fan file is included: it
            // loads, and the limit is met by what it holds.
            EXPECT_EQ(row.expected_loads, count_occurrences(log, "info: successfully loaded project file "));
            // The two cases need different checks: an empty expected error cannot be searched for.
            // When the expansion is refused, the message must appear exactly once, even if
            // thousands of archives were waiting to be expanded.
            if (row.expected_error.empty())
                EXPECT_EQ(row.expected_loads, count_objects(*scene.assemblies().get_by_name("archive")));
            else
                EXPECT_EQ(1, count_occurrences(global_log_test::problems(log), row.expected_error));
        }
    }

    // The folders of the system's temporary directory whose names start so.
    std::vector<std::string> temporary_folders(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (bf::directory_iterator i(bf::temp_directory_path()), e; i != e; ++i)
        {
            // compare looks at no more than prefix.size() characters, and a name shorter than the
            // prefix is simply unequal, so it needs no check of its own.
            if (i->path().filename().string().compare(0, prefix.size(), prefix) == 0)
                names.push_back(i->path().filename().string());
        }
        return names;
    }

    // What a packed project's contents open while rendering (a texture qualified into its
    // folder) stays there as long as the contents live: one folder for all the archives of
    // the file, removed with the last of them; a file that fails to expand leaves none.
    TEST_CASE(ArchiveAssembly_OfPackedProject_KeepsOneFolderOfItsFileWhileItsContentsLive)
    {
        const bf::path base = bf::absolute("unit tests/outputs/test_proceduralassembly_packed");
        bf::remove_all(base);
        bf::create_directories(base / "contents");
        file_test::write_file(
            (base / "contents/shared.lanterrow").string(),
            "<?xml version=\"1.0\"?>\n"
            "<project format_revision=\"31\"><scene><assembly name=\"assembly\">\n"
            "<texture name=\"tex\" model=\"disk_texture_2d\"><parameter name=\"color_space\" value=\"srgb\" />"
            "<parameter name=\"filename\" value=\"tex.png\" /></texture>\n"
            "<object name=\"a\" model=\"mesh_object\"><parameter name=\"primitive\" value=\"cube\" /></object>\n"
            "</assembly></scene></project>\n");
        // Plain text, not an image: the test only needs to recognise the file after it is
        // unpacked, and the expansion succeeds without a valid picture.
        file_test::write_file((base / "contents/tex.png").string(), "texture");
        zip((base / "shared.lanterrowz").string(), (base / "contents").string());
        bf::create_directories(base / "failing");
        // The project and scene elements are left unclosed on purpose of the failure: the text is
        // not well-formed XML, so this archive cannot expand.
        file_test::write_file((base / "failing/failing.lanterrow").string(), "<project><scene><assembly name=\"other\" />");
        zip((base / "failing.lanterrowz").string(), (base / "failing").string());

        // Folders with this prefix may already exist, so the checks below compare with this list
        // instead of expecting a fixed number.
        const std::vector<std::string> before = temporary_folders("lanterrow-shared.lanterrowz-");
        const std::size_t Archives = 50;
        {
            const auto_release_ptr<Project> project = scene_test::make_project();
            Scene& scene = *project->get_scene();
            for (std::size_t i = 0; i < Archives; ++i)
            {
                scene.assemblies().insert(
                    ArchiveAssemblyFactory().create(
                        ("archive" + std::to_string(i)).c_str(),
                        ParamArray().insert("filename", (base / "shared.lanterrowz").string())));
            }

            const std::string log =
                global_log_test::logged([&]() { EXPECT_TRUE(scene.expand_procedural_assemblies(*project)); });
            // Every archive still loads the project file for itself. Only the unpacked folder is
            // shared, which the next check shows.
            EXPECT_EQ(Archives, count_occurrences(log, "info: successfully loaded project file "));

            const std::vector<std::string> during = temporary_folders("lanterrow-shared.lanterrowz-");
            // Exactly one folder more than before for 50 archives. The code below looks for that
            // single new name, so the test stops here if the number is different.
            ASSERT_EQ(before.size() + 1, during.size());
            std::string folder;
            for (const std::string& name : during)
            {
                if (std::find(before.begin(), before.end(), name) == before.end())
                    folder = (bf::temp_directory_path() / name).string();
            }
            // All 50 loads must have read from the new folder, not only the first.
            EXPECT_EQ(Archives, count_occurrences(log, "info: loading project file " + folder + "/shared.lanterrow...\n"));
            EXPECT_EQ("texture", file_test::read_file(folder + "/tex.png"));

            // The folder goes with the last contents that came from it.
            for (std::size_t i = 0; i + 1 < Archives; ++i)
                scene.assemblies().remove(scene.assemblies().get_by_name(("archive" + std::to_string(i)).c_str()));
            // Archives 0 to 48 are gone, and the one that is left, archive49, must be enough to
            // keep the folder and its files.
            EXPECT_TRUE(bf::exists(folder + "/tex.png"));
            scene.assemblies().remove(scene.assemblies().get_by_name(("archive" + std::to_string(Archives - 1)).c_str()));
            EXPECT_FALSE(bf::exists(folder));

            // Kept by the project's contents to its end.
            scene.assemblies().insert(make_archive_assembly(ParamArray().insert("filename", (base / "shared.lanterrowz").string())));
            // Created through the factory because make_archive_assembly would give it the name
            // "archive", which the line above has just used.
            scene.assemblies().insert(
                ArchiveAssemblyFactory().create(
                    "failing", ParamArray().insert("filename", (base / "failing.lanterrowz").string())));
            // The result is false because of the failing archive, yet the other one in the same
            // scene still gets its contents and its folder, as the count below shows.
            global_log_test::logged([&]() { EXPECT_FALSE(scene.expand_procedural_assemblies(*project)); });
            EXPECT_EQ(before.size() + 1, temporary_folders("lanterrow-shared.lanterrowz-").size());
        }

        // The project went out of scope with the block above, and its contents with it. That must
        // remove the last folder even though nobody removed the archive from the scene.
        EXPECT_EQ(before, temporary_folders("lanterrow-shared.lanterrowz-"));
        EXPECT_TRUE(temporary_folders("lanterrow-failing.lanterrowz-").empty());
    }

    // An archive inside a packed project names a file of that project, and what it names
    // is read through that project's search paths: the files of the same names in the
    // folders of the project that names the packed one are not read.
    TEST_CASE(ArchiveAssembly_InsidePackedProject_ReadsItsFilesThroughThePackedProjectsSearchPaths)
    {
        const bf::path base = bf::absolute("unit tests/outputs/test_proceduralassembly_nested");
        bf::remove_all(base);
        bf::create_directories(base / "contents/meshes");
        // The vertex count tells which file was read: 3 for the mesh inside the packed project, 4
        // for each of the decoys outside it.
        const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        const std::string Quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
        const auto inner = [](const char* mesh)
        {
            return
                "<?xml version=\"1.0\"?>\n"
                "<project format_revision=\"31\"><scene><assembly name=\"assembly\">\n"
                "<object name=\"m\" model=\"mesh_object\"><parameter name=\"filename\" value=\"" + std::string(mesh) +
                "\" /></object>\n"
                "</assembly></scene></project>\n";
        };
        // Declares "meshes" as its own search path. Inside the package, "mesh.obj" therefore leads
        // to contents/meshes/mesh.obj, the triangle.
        file_test::write_file(
            (base / "contents/outer.lanterrow").string(),
            "<?xml version=\"1.0\"?>\n"
            "<project format_revision=\"31\"><search_paths><search_path>meshes</search_path></search_paths>\n"
            "<scene><assembly name=\"assembly\">\n"
            "<assembly name=\"inner\" model=\"archive_assembly\"><parameter name=\"filename\" value=\"inner.part\" />"
            "</assembly>\n"
            "</assembly></scene></project>\n");
        file_test::write_file((base / "contents/inner.part").string(), inner("mesh.obj"));
        file_test::write_file((base / "contents/meshes/mesh.obj").string(), Triangle);
        zip((base / "outer.lanterrowz").string(), (base / "contents").string());
        bf::create_directories(base / "meshes");
        // A decoy with the name the nested archive asks for, placed in the root folder of the
        // outer project. It names its mesh differently, and the quads are placed so that both
        // spellings can be found from outside.
        file_test::write_file((base / "inner.part").string(), inner("meshes/mesh.obj"));
        file_test::write_file((base / "mesh.obj").string(), Quad);
        file_test::write_file((base / "meshes/mesh.obj").string(), Quad);

        const auto_release_ptr<Project> project = scene_test::make_project();
        project->search_paths().set_root_path(base.string().c_str());
        // Gives the outer project a search path of the same name, so a lookup through the wrong
        // project would find a quad instead of failing loudly.
        project->search_paths().push_back_explicit_path("meshes");
        Scene& scene = *project->get_scene();
        scene.assemblies().insert(make_archive_assembly(ParamArray().insert("filename", "outer.lanterrowz")));

        const std::string log =
            global_log_test::logged([&]() { EXPECT_TRUE(scene.expand_procedural_assemblies(*project)); });

        EXPECT_EQ("", global_log_test::problems(log));
        const Assembly* nested = scene.assemblies().get_by_name("archive")->assemblies().get_by_name("inner");
        ASSERT_NEQ(nullptr, nested);
        // The object is declared as "m" in the file, but the mesh read from the OBJ file is stored
        // as "m.0". The cast gives null both for a missing object and for one of another type, and
        // the ASSERT below catches either.
        const MeshObject* mesh = dynamic_cast<const MeshObject*>(nested->objects().get_by_name("m.0"));
        ASSERT_NEQ(nullptr, mesh);
        EXPECT_EQ(3, mesh->get_vertex_count());
        // The vertex count alone is not enough: the decoy inner.part names "meshes/mesh.obj",
        // which also exists inside the package as a triangle. The log must show that the decoy was
        // not loaded.
        EXPECT_EQ(std::string::npos, log.find(base.string() + "/inner.part"));
    }

    TEST_CASE(ArchiveAssembly_AssetPathsAreTheFileNameAlone)
    {
        auto_release_ptr<Assembly> with_file = make_archive_assembly(ParamArray().insert("filename", "a.lanterrow"));
        // A nested archive with a file of its own, there to show that collecting and updating do
        // not descend into child assemblies.
        with_file->assemblies().insert(make_archive_assembly(ParamArray().insert("filename", "nested.lanterrow")));
        auto_release_ptr<Assembly> without_file = make_archive_assembly(ParamArray());

        StringArray paths;
        with_file->collect_asset_paths(paths);
        // Adds to the same array as the call above. An archive without a filename must contribute
        // nothing, not an empty path, so one path remains in total.
        without_file->collect_asset_paths(paths);

        ASSERT_EQ(1, paths.size());
        EXPECT_EQ(std::string("a.lanterrow"), paths[0]);

        // Maps old path to new path. The dictionary has no entry for "nested.lanterrow", and this
        // does not throw, as the nested archive is not asked.
        with_file->update_asset_paths(StringDictionary().insert("a.lanterrow", "b.lanterrow"));
        EXPECT_EQ(std::string("b.lanterrow"), with_file->get_parameters().strings().get("filename"));

        // With no filename there is nothing to look up, so an empty dictionary is accepted and the
        // parameter is not created.
        without_file->update_asset_paths(StringDictionary());
        EXPECT_FALSE(without_file->get_parameters().strings().exist("filename"));

        // The filename is "b.lanterrow" since the update above, so a dictionary that knows only
        // "a.lanterrow" has no entry for it. A missing entry throws instead of leaving the old
        // path in place.
        EXPECT_EXCEPTION(
            ExceptionDictionaryKeyNotFound,
            { with_file->update_asset_paths(StringDictionary().insert("a.lanterrow", "c.lanterrow")); });
    }

    TEST_CASE(ArchiveAssemblyFactory_DescribesTheModel)
    {
        const ArchiveAssemblyFactory factory;

        EXPECT_EQ(std::string("archive_assembly"), factory.get_model());
        EXPECT_EQ(std::string("Archive Assembly"), factory.get_model_metadata().strings().get("label"));

        // The file, then what the ray tracing kernels read of every assembly.
        const DictionaryArray inputs = factory.get_input_metadata();
        // Checked with ASSERT because the lines below index the array. The order of the inputs is
        // part of what is tested, with "filename" first.
        ASSERT_EQ(3, inputs.size());
        EXPECT_EQ(std::string("filename"), inputs[0].strings().get("name"));
        EXPECT_EQ(std::string("required"), inputs[0].strings().get("use"));
        EXPECT_EQ(std::string("acceleration_structure"), inputs[1].strings().get("name"));
        EXPECT_EQ(std::string("enable_intersection_filters"), inputs[2].strings().get("name"));

        auto_release_ptr<Assembly> assembly = factory.create("archive", ParamArray());
        EXPECT_EQ(std::string("archive_assembly"), assembly->get_model());
        // The factory returns a plain Assembly pointer, so the cast checks that the object behind
        // it can be expanded as a procedural assembly.
        EXPECT_TRUE(dynamic_cast<ProceduralAssembly*>(assembly.get()) != nullptr);
    }
}
