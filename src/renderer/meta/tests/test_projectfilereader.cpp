#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/projectfiletestutils.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/expansionbudget.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"

#include "foundation/meta/tests/filetestutils.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Project_ProjectFileReader)
{
    namespace bf = boost::filesystem;
    using project_file_test::Read;
    using project_file_test::make_project;
    using project_file_test::write_and_read;

    const char* const Directory = "test_projectfilereader";
    const std::string OutputDirectory = std::string("unit tests/outputs/") + Directory;

    TEST_CASE(ParsingOfConfigurationBlocks)
    {
        auto_release_ptr<Project> project(
            ProjectFileReader().read(
                "unit tests/inputs/test_projectfilereader_configurationblocks.lanterrow",
                "../../../schemas/project.xsd",
                ProjectFileReader::OmitProjectFileUpdate));

        ASSERT_NEQ(nullptr, project.get());

        // Each block keeps its base and its parameters, nested sets included.
        const Configuration* final_configuration = project->configurations().get_by_name("final");
        const Configuration* interactive_configuration = project->configurations().get_by_name("interactive");
        ASSERT_NEQ(nullptr, final_configuration);
        ASSERT_NEQ(nullptr, interactive_configuration);

        EXPECT_EQ(project->configurations().get_by_name("base_final"), final_configuration->get_base());
        EXPECT_EQ(project->configurations().get_by_name("base_interactive"), interactive_configuration->get_base());

        const ParamArray& final_params = final_configuration->get_parameters();
        EXPECT_EQ(std::string("uniform"), final_params.get_path("pixel_renderer"));
        EXPECT_EQ(std::string("12"), final_params.get_path("pt.max_bounces"));
        EXPECT_EQ(std::string("2.0"), final_params.get_path("pt.dl_light_samples"));
        EXPECT_EQ(std::string("32"), final_params.get_path("uniform_pixel_renderer.samples"));

        const ParamArray& interactive_params = interactive_configuration->get_parameters();
        EXPECT_EQ(std::string("10.0"), interactive_params.get_path("progressive_frame_renderer.max_fps"));
        EXPECT_EQ(std::string("4"), interactive_params.get_path("pt.max_bounces"));

        // The inherited settings put the block over its base's.
        EXPECT_EQ(std::string("4"), interactive_configuration->get_inherited_parameters().get_path("pt.max_bounces"));
    }

    TEST_CASE(ReadValidPackedProject)
    {
        const char* const UnpackedDirectory = "unit tests/inputs/test_projectfilereader_validpackedproject.unpacked/";
        auto_release_ptr<Project> project;

        try
        {
            project =
                ProjectFileReader().read(
                    "unit tests/inputs/test_projectfilereader_validpackedproject.lanterrowz",
                    "../../../../schemas/project.xsd",
                    ProjectFileReader::Defaults);

            EXPECT_NEQ(nullptr, project.get());

            bf::remove_all(UnpackedDirectory);
        }
        catch (const std::exception&)
        {
            bf::remove_all(UnpackedDirectory);
            throw std::runtime_error("an exception was raised while reading the packed project");
        }
    }

    TEST_CASE(Read_GivenPackedProject_ReadsItsProjectFileInTheUnpackedDirectoryKeepingWhatWasThere)
    {
        // At the depth of the inputs, where the project finds the camera plug-in.
        const bf::path archive = "unit tests/outputs/test_projectfilereader_packed.lanterrowz";
        const bf::path unpacked = "unit tests/outputs/test_projectfilereader_packed.unpacked";
        bf::remove_all(unpacked);
        bf::remove(archive);
        bf::create_directories(unpacked);
        bf::copy_file("unit tests/inputs/test_projectfilereader_validpackedproject.lanterrowz", archive);

        // A file of the user's, and a stale copy of the project file.
        file_test::write_file((unpacked / "notes.txt").string(), "mine");
        file_test::write_file((unpacked / "project.lanterrow").string(), "stale");

        const Read read(archive.string(), ProjectFileReader::Defaults);

        ASSERT_NEQ(nullptr, read.m_project.get());
        EXPECT_EQ((unpacked / "project.lanterrow").string(), std::string(read.m_project->get_path()));
        EXPECT_TRUE(read.contains("info: " + archive.string() + " appears to be a packed project; unpacking to " + unpacked.string() + "...\n"));
        EXPECT_TRUE(read.contains("warning: reusing the existing directory " + unpacked.string() + ": what the archive does not hold is left there as it was.\n"));
        // The warnings (the directory reused, its plug-in not loaded) are counted.
        EXPECT_TRUE(read.contains("warning: successfully loaded project file " + (unpacked / "project.lanterrow").string() + " in "));
        EXPECT_TRUE(read.contains("(0 error, 2 warnings).\n"));
        EXPECT_EQ("mine", file_test::read_file((unpacked / "notes.txt").string()));

        // The mesh file came out of the archive too.
        const Assembly* assembly = read.m_project->get_scene()->assemblies().get_by_name("assembly");
        ASSERT_NEQ(nullptr, assembly);
        EXPECT_NEQ(nullptr, assembly->objects().get_by_name("triangle.triangle"));

        bf::remove_all(unpacked);
    }

    TEST_CASE(Read_GivenPackedProjectWithoutASingleProjectFile_RefusesItWithoutSummary)
    {
        const bf::path contents = OutputDirectory + "/two";
        bf::remove_all(OutputDirectory);
        bf::create_directories(contents / "sub");
        file_test::write_file((contents / "a.lanterrow").string(), make_project(""));
        file_test::write_file((contents / "sub/b.lanterrow").string(), make_project(""));
        file_test::write_file((contents / "c.lanterrowz").string(), "not a project file");

        const std::string archive = OutputDirectory + "/two.lanterrowz";
        zip(archive, contents.string());

        const Read read(archive, ProjectFileReader::Defaults);

        EXPECT_EQ(nullptr, read.m_project.get());
        EXPECT_EQ(
            "error: " + archive + " looks like a packed project file, but it should contain a single *.lanterrow file in order to be valid.\n",
            read.m_log);
        EXPECT_FALSE(bf::exists(OutputDirectory + "/two.unpacked"));
    }

    TEST_CASE(Read_GivenPackedProjectWithAnEntryOutsideItsDirectory_FailsWritingNothingOutside)
    {
        const Read read("unit tests/inputs/test_projectfilereader_parententry.lanterrowz", ProjectFileReader::Defaults);

        EXPECT_EQ(nullptr, read.m_project.get());
        EXPECT_EQ(
            "error: failed to unpack unit tests/inputs/test_projectfilereader_parententry.lanterrowz: "
            "refusing to unpack entry outside the target directory: ../test_projectfilereader_parententry.lanterrow.\n",
            read.problems());
        EXPECT_FALSE(bf::exists("unit tests/inputs/test_projectfilereader_parententry.lanterrow"));
        EXPECT_FALSE(bf::exists("unit tests/inputs/test_projectfilereader_parententry.unpacked"));
    }

    // A packed project is the form in which projects are shared: the shared libraries
    // that its search paths lead to are named, and none is opened, neither while it
    // loads nor when a render opens its display. The same project file, plain, opens them.
    TEST_CASE(Read_GivenPackedProjectWhoseSearchPathsHoldLibraries_OpensNoneAndNamesThem)
    {
        const char* const Mark = "LANTERROW_MARKING_PLUGIN_LOADED";
        const bf::path root = OutputDirectory + "/packedplugins";
        const bf::path contents = root / "contents";
        bf::remove_all(root);
        bf::create_directories(contents);

        // An absolute search path, and one leading out of the unpacked directory.
        const bf::path marking_directory = bf::canonical("unit tests/plugins/marking");
        const std::string marking_plugin = (marking_directory / "markingplugin.so").string();
        const std::string counting_plugin = (bf::canonical("unit tests/plugins") / "countingplugin.so").string();
        std::string project = make_project("");
        project.insert(
            project.find("    </search_paths>\n"),
            "        <search_path>" + marking_directory.string() + "</search_path>\n"
            "        <search_path>../../../../plugins</search_path>\n");
        file_test::write_file((contents / "scene.lanterrow").string(), project);

        const std::string archive = (root / "scene.lanterrowz").string();
        zip(archive, contents.string());

        unsetenv(Mark);

        {
            const Read read(archive, ProjectFileReader::Defaults);
            ASSERT_NEQ(nullptr, read.m_project.get());

            ParamArray params;
            params.insert("plugin_name", "markingplugin");
            auto_release_ptr<Display> display = DisplayFactory::create("display", params);
            bool opened = true;
            const std::string display_log = global_log_test::logged([&]() { opened = display->open(*read.m_project); });

            EXPECT_EQ(nullptr, std::getenv(Mark));
            EXPECT_FALSE(opened);
            EXPECT_FALSE(read.contains("warning: loading plugin"));

            const std::string refusal = "since the project comes from the packed project " + archive;
            const std::size_t begin = read.m_log.find("warning: not loading plugins ");
            ASSERT_NEQ(std::string::npos, begin);
            const std::string line = read.m_log.substr(begin, read.m_log.find('\n', begin) - begin);
            EXPECT_TRUE(line.find(marking_plugin + ", ") != std::string::npos);
            EXPECT_TRUE(line.find(counting_plugin) != std::string::npos);
            EXPECT_TRUE(line.find(refusal + ", which may not run native code.") != std::string::npos);

            // The display looks for its library inside the unpacked directory only.
            const std::string inside = (bf::absolute(root / "scene.unpacked") / "markingplugin.so").string();
            EXPECT_TRUE(display_log.find("not loading plugin " + inside + " " + refusal + ".") != std::string::npos);
        }

        {
            const Read read((contents / "scene.lanterrow").string(), ProjectFileReader::Defaults);
            ASSERT_NEQ(nullptr, read.m_project.get());

            EXPECT_NEQ(nullptr, std::getenv(Mark));
            EXPECT_TRUE(read.contains("warning: loading plugin " + marking_plugin + "...\n"));
        }

        unsetenv(Mark);
        bf::remove_all(root);
    }

    TEST_CASE(Read_GivenBuiltinPath_BuildsTheNamedProjectOrFails)
    {
        struct Row
        {
            const char*     path;
            std::string     expected_problems;
        };

        const Row rows[] =
        {
            { "builtin:", "error: unknown built-in project .\nerror: failed to load built-in project  (1 error, 0 warning).\n" },
            { "builtin:other", "error: unknown built-in project other.\nerror: failed to load built-in project other (1 error, 0 warning).\n" },
        };

        for (const Row& row : rows)
        {
            const Read read(row.path, ProjectFileReader::Defaults);

            EXPECT_EQ(nullptr, read.m_project.get());
            EXPECT_EQ(row.expected_problems, read.m_log);
        }

        // The prefix is case-sensitive: this is a file path.
        const Read file("Builtin:default", ProjectFileReader::Defaults);
        EXPECT_EQ(nullptr, file.m_project.get());
        EXPECT_TRUE(file.contains("info: loading project file Builtin:default...\n"));
    }

    TEST_CASE(GetBuiltinProjectNames_NamesEveryProjectThatLoadsWithoutProblems)
    {
        const std::vector<std::string> names = ProjectFileReader::get_builtin_project_names();
        EXPECT_EQ(std::vector<std::string>({ "cornell_box", "default" }), names);

        for (const std::string& name : names)
        {
            const Read read("builtin:" + name, ProjectFileReader::Defaults);

            EXPECT_NEQ(nullptr, read.m_project.get());
            EXPECT_EQ("", read.problems());
        }
    }

    TEST_CASE(Read_GivenBrokenFile_FailsWithAMessageNamingTheFileTheLineAndTheEntity)
    {
        const std::string path = OutputDirectory + "/broken.lanterrow";

        struct Row
        {
            std::string     contents;
            int             options;
            std::string     expected;
        };

        // Assemblies side by side, each instancing the next: one more than renders follow.
        std::string chain;
        for (std::size_t i = 0; i < 255; ++i)
        {
            chain += "        <assembly name=\"a" + to_string(i) + "\">";
            if (i < 254)
                chain += "<assembly_instance name=\"i\" assembly=\"a" + to_string(i + 1) + "\" />";
            chain += "</assembly>\n";
        }

        const Row rows[] =
        {
            // Not XML.
            { "this is not a project\n", ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 1, column 1: invalid document structure.\n" },

            // Against the schema.
            { make_project("        <bogus />\n"), ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 8, column 18: no declaration found for element 'bogus'.\n" },

            // An unknown model.
            { make_project(
                "        <assembly name=\"assembly\">\n"
                "            <bsdf name=\"paint\" model=\"nonexistent_brdf\" />\n"
                "        </assembly>\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 9: while defining bsdf \"paint\": invalid model \"nonexistent_brdf\"; "
              "the bsdf models are \"" },

            // A missing mesh file.
            { make_project(
                "        <assembly name=\"assembly\">\n"
                "            <object name=\"mesh\" model=\"mesh_object\">\n"
                "                <parameter name=\"filename\" value=\"missing.obj\" />\n"
                "            </object>\n"
                "        </assembly>\n"),
              ProjectFileReader::Defaults,
              "error: failed to load mesh file " + (bf::absolute(OutputDirectory) / "missing.obj").string() +
              ": not found; search paths tried: " +
              project_file_test::search_path_directory() + ":" + bf::absolute(OutputDirectory).string() + ".\n"
              "error: while reading " + path + ", at line 9: while defining object \"mesh\": the object could not be created.\n" },

            // A misspelt parameter that the model cannot do without.
            { make_project(
                "        <assembly name=\"assembly\">\n"
                "            <object name=\"hair\" model=\"curve_object\">\n"
                "                <parameter name=\"filepth\" value=\"builtin:hairball\" />\n"
                "            </object>\n"
                "        </assembly>\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 9: while defining object \"hair\": "
              "required parameter \"filepath\" missing, but \"filepth\" was given.\n" },

            // A bad number.
            { make_project(
                "        <color name=\"red\">\n"
                "            <values>1 x 3</values>\n"
                "        </color>\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 9, in color \"red\": invalid vector format.\n" },

            // A bad number that only a file read without the schema can hold.
            { make_project("", "", "two"), ProjectFileReader::OmitProjectSchemaValidation,
              "error: while reading " + path + ", at line 2: while defining <project> element: invalid format revision \"two\".\n" },

            // A parameter name that names no parameter, valid for the schema.
            { make_project(
                "        <assembly name=\"assembly\">\n"
                "            <parameter name=\".\" value=\"1\" />\n"
                "        </assembly>\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 9, in assembly \"assembly\": "
              "while defining <parameter> element: invalid name \".\", which has an empty part.\n" },

            // Dotted names with an empty part.
            { make_project(
                "        <assembly name=\"assembly\">\n"
                "            <parameter name=\"visibility..camera\" value=\"1\" />\n"
                "            <parameter name=\".shadow\" value=\"1\" />\n"
                "        </assembly>\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 9, in assembly \"assembly\": "
              "while defining <parameter> element: invalid name \"visibility..camera\", which has an empty part.\n"
              "error: while reading " + path + ", at line 10, in assembly \"assembly\": "
              "while defining <parameter> element: invalid name \".shadow\", which has an empty part.\n" },

            // A parameter without a name, which only a file read without the schema can hold.
            { make_project("", "    <display name=\"display\"><parameter value=\"1\" /></display>\n"),
              ProjectFileReader::OmitProjectSchemaValidation,
              "error: while reading " + path + ", at line 19, in display \"display\": "
              "while defining <parameter> element: invalid name \"\", which has an empty part.\n" },

            // Assemblies that instance themselves, which bounding the scene would follow without end.
            { make_project(
                "        <assembly name=\"a\">\n"
                "            <assembly_instance name=\"a_inst\" assembly=\"a\" />\n"
                "        </assembly>\n"
                "        <assembly_instance name=\"a_inst\" assembly=\"a\" />\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 6: assembly \"/scene/a\" instances itself through assembly instance "
              "\"/scene/a/a_inst\": /scene/a -> /scene/a.\n" },
            { make_project(
                "        <assembly name=\"a\">\n"
                "            <assembly_instance name=\"b_inst\" assembly=\"b\" />\n"
                "        </assembly>\n"
                "        <assembly name=\"b\">\n"
                "            <assembly_instance name=\"a_inst\" assembly=\"a\" />\n"
                "        </assembly>\n"),
              ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 6: assembly \"/scene/a\" instances itself through assembly instance "
              "\"/scene/b/a_inst\": /scene/a -> /scene/b -> /scene/a.\n" },
            { make_project(chain), ProjectFileReader::Defaults,
              "error: while reading " + path + ", at line 6: assembly \"/scene/a0\" instances assemblies more than 254 deep: "
              "assembly instance \"/scene/a253/i\" places assembly \"/scene/a254\" 255 deep.\n" },

            // A document type, which could define entities.
            { "<?xml version=\"1.0\"?>\n<!DOCTYPE project [ <!ENTITY a \"ha\"> ]>\n<project format_revision=\"&a;\" />\n",
              ProjectFileReader::OmitProjectSchemaValidation,
              "error: while reading " + path + ", at line 0, column 0: refusing document type declaration: this file must not have one." },

        };

        for (const Row& row : rows)
        {
            const Read read = write_and_read(Directory, "broken.lanterrow", row.contents, row.options);

            EXPECT_EQ(nullptr, read.m_project.get());
            EXPECT_TRUE(read.problems().find(row.expected) != std::string::npos);
            EXPECT_TRUE(read.contains("error: failed to load project file " + path + " ("));
            EXPECT_FALSE(read.contains("successfully loaded project file"));
        }
    }

    TEST_CASE(Read_GivenUnreadableSchema_FailsWithTheParsersWarning)
    {
        const std::string path = OutputDirectory + "/schema.lanterrow";
        bf::create_directories(OutputDirectory);
        file_test::write_file(path, make_project(""));

        auto_release_ptr<Project> project;
        const std::string log = global_log_test::logged([&]()
        {
            project = ProjectFileReader().read(path.c_str(), "missing.xsd");
        });

        EXPECT_EQ(nullptr, project.get());
        EXPECT_EQ(0, global_log_test::problems(log).find("warning: while reading " + path + ", at line 0, column 0: unable to open primary document entity"));
        EXPECT_NEQ(std::string::npos, log.find("error: failed to load project file " + path + " (1 error, 1 warning).\n"));
        EXPECT_EQ(std::string::npos, log.find("successfully loaded project file"));
    }

    TEST_CASE(Read_GivenMissingFile_FailsNamingIt)
    {
        const std::string path = OutputDirectory + "/missing.lanterrow";
        const Read read(path, ProjectFileReader::Defaults);

        EXPECT_EQ(nullptr, read.m_project.get());
        EXPECT_TRUE(read.contains(path));
        EXPECT_TRUE(read.contains("error: failed to load project file " + path + " (1 error, 0 warning).\n"));
    }

    TEST_CASE(Read_GivenNewerFormatRevision_LoadsWithTheWarning)
    {
        struct Row
        {
            const char*     format_revision;
            std::size_t     expected_format_revision;
            std::string     expected_problems;
        };

        const Row rows[] =
        {
            { "32", 32,
              "warning: this project was created with a newer version of lanterrow; it may fail to load or render properly with this version.\n"
              "warning: successfully loaded project file unit tests/outputs/test_projectfilereader/newer.lanterrow in " },
            { "31", 31, "" },
        };

        for (const Row& row : rows)
        {
            const Read read = write_and_read(Directory, "newer.lanterrow", make_project("", "", row.format_revision));

            ASSERT_NEQ(nullptr, read.m_project.get());
            EXPECT_EQ(row.expected_format_revision, read.m_project->get_format_revision());
            EXPECT_EQ(row.expected_problems, read.problems().substr(0, row.expected_problems.size()));
            EXPECT_EQ(row.expected_problems.empty(), !read.contains("(0 error, 1 warning).\n"));
        }
    }


    TEST_CASE(Read_GivenParameterThatAnEntityRefuses_CountsItsErrorOnceAndFails)
    {
        struct Row
        {
            const char*     resolution;
            const char*     format_revision;
            std::string     expected_problems;
        };

        const std::string newer =
            "warning: this project was created with a newer version of lanterrow; it may fail to load or render properly with this version.\n";
        const std::string summary =
            "error: failed to load project file " + OutputDirectory + "/refused.lanterrow ";

        // The frame logs these itself, and the reader counts none of them on its own.
        const Row rows[] =
        {
            { "64 sixty", "31",
              "error: invalid value \"64 sixty\" for parameter \"resolution\"; continuing using value \"512 512\".\n" +
              summary + "(1 error, 0 warning).\n" },
            { "64 -1", "31",
              "error: invalid value \"64 -1\" for parameter \"resolution\", using default value \"512 512\".\n" +
              summary + "(1 error, 0 warning).\n" },
            { "64 sixty", "32",
              newer +
              "error: invalid value \"64 sixty\" for parameter \"resolution\"; continuing using value \"512 512\".\n" +
              summary + "(1 error, 1 warning).\n" },
        };

        for (const Row& row : rows)
        {
            const std::string contents =
                replace(
                    make_project("", "", row.format_revision),
                    "name=\"resolution\" value=\"4 4\"",
                    std::string("name=\"resolution\" value=\"") + row.resolution + "\"");

            const Read read = write_and_read(Directory, "refused.lanterrow", contents);

            EXPECT_EQ(nullptr, read.m_project.get());
            EXPECT_EQ(row.expected_problems, read.problems());
        }
    }
    TEST_CASE(Read_GivenOlderFormatRevision_MigratesUnlessTold)
    {
        const Read migrated = write_and_read(Directory, "older.lanterrow", make_project("", "", "30"));
        ASSERT_NEQ(nullptr, migrated.m_project.get());
        EXPECT_EQ(31, migrated.m_project->get_format_revision());
        EXPECT_TRUE(migrated.contains("info: migrating project format from revision 30 to revision 31...\n"));

        const Read kept = write_and_read(Directory, "older.lanterrow", make_project("", "", "30"), ProjectFileReader::OmitProjectFileUpdate);
        ASSERT_NEQ(nullptr, kept.m_project.get());
        EXPECT_EQ(30, kept.m_project->get_format_revision());
        EXPECT_FALSE(kept.contains("migrating"));

        // Without the attribute, the revision is 2.
        const std::string attribute = " format_revision=\"31\"";
        std::string without_revision = make_project("");
        without_revision.erase(without_revision.find(attribute), attribute.size());

        const Read oldest = write_and_read(Directory, "older.lanterrow", without_revision, ProjectFileReader::OmitProjectFileUpdate);
        ASSERT_NEQ(nullptr, oldest.m_project.get());
        EXPECT_EQ(2, oldest.m_project->get_format_revision());
    }

    TEST_CASE(Read_GivenNoSchemaPath_ReadsOnlyWithoutValidation)
    {
        const std::string path = OutputDirectory + "/noschema.lanterrow";
        bf::create_directories(OutputDirectory);
        file_test::write_file(path, make_project(""));

        auto_release_ptr<Project> project;
        const std::string refused = global_log_test::logged([&]()
        {
            project = ProjectFileReader().read(path.c_str(), nullptr);
        });
        EXPECT_EQ(nullptr, project.get());
        EXPECT_EQ("error: project schema validation enabled, but no schema filepath provided.\n", refused);

        project = ProjectFileReader().read(path.c_str(), nullptr, ProjectFileReader::OmitProjectSchemaValidation);
        EXPECT_NEQ(nullptr, project.get());
    }

    TEST_CASE(Read_ValidatesTheProject)
    {
        const std::string frame =
            "    <output>\n"
            "        <frame name=\"beauty\">\n"
            "            <parameter name=\"resolution\" value=\"4 4\" />\n"
            "        </frame>\n"
            "    </output>\n";
        const std::string configurations =
            "    <configurations>\n"
            "        <configuration name=\"final\" />\n"
            "        <configuration name=\"interactive\" />\n"
            "    </configurations>\n";

        struct Row
        {
            std::string     body;
            std::string     expected_problems;
        };

        const Row rows[] =
        {
            { frame + configurations,
              "error: the project does not define a scene.\n" },
            { "    <scene />\n" + configurations,
              "error: the scene does not define any camera.\n"
              "error: the project does not define any frame.\n" },
            { "    <scene />\n" + frame,
              "error: the scene does not define any camera.\n"
              "error: the project must define a \"final\" configuration.\n"
              "error: the project must define an \"interactive\" configuration.\n" },
        };

        for (const Row& row : rows)
        {
            const Read read =
                write_and_read(
                    Directory,
                    "invalid.lanterrow",
                    "<?xml version=\"1.0\"?>\n<project format_revision=\"31\">\n" + row.body + "</project>\n");

            const std::size_t error_count = std::count(row.expected_problems.begin(), row.expected_problems.end(), '\n');

            EXPECT_EQ(nullptr, read.m_project.get());
            EXPECT_EQ(
                row.expected_problems +
                "error: failed to load project file " + OutputDirectory + "/invalid.lanterrow (" +
                std::to_string(error_count) + (error_count > 1 ? " errors" : " error") + ", 0 warning).\n",
                read.problems());
        }
    }

    TEST_CASE(Read_GivesASceneWithoutEnvironmentTheDefaultOne)
    {
        const Read read = write_and_read(Directory, "environment.lanterrow", make_project(""));

        ASSERT_NEQ(nullptr, read.m_project.get());
        const Environment* environment = read.m_project->get_scene()->get_environment();
        ASSERT_NEQ(nullptr, environment);
        EXPECT_EQ(std::string("environment"), environment->get_name());
    }

    TEST_CASE(Read_AccumulatesTextDeliveredInPieces)
    {
        // The parser hands text around references in separate pieces.
        const Read read =
            write_and_read(
                Directory,
                "pieces.lanterrow",
                make_project(
                    "        <assembly name=\"assembly\">\n"
                    "            <parameter name=\"text\">one &amp; two &#x3C; three</parameter>\n"
                    "            <color name=\"color\">\n"
                    "                <parameter name=\"color_space\" value=\"linear_rgb\" />\n"
                    "                <values>0.25 &#x30;.5 1</values>\n"
                    "            </color>\n"
                    "        </assembly>\n",
                    "    <search_paths>\n"
                    "        <search_path>  a&amp;b/c  </search_path>\n"
                    "    </search_paths>\n"));

        ASSERT_NEQ(nullptr, read.m_project.get());

        const Assembly* assembly = read.m_project->get_scene()->assemblies().get_by_name("assembly");
        EXPECT_EQ(std::string("one & two < three"), assembly->get_parameters().get_path("text"));

        const SearchPaths& search_paths = read.m_project->search_paths();
        ASSERT_EQ(2, search_paths.get_explicit_path_count());
        EXPECT_EQ(std::string("a&b/c"), search_paths.get_explicit_path(1));
    }

    // An archive: a project whose scene holds the assembly "assembly" with the given
    // content, then the rest of the scene.
    std::string make_archive(const std::string& assembly_content, const std::string& rest_of_scene = std::string())
    {
        return
            "<?xml version=\"1.0\"?>\n"
            "<project>\n"
            "    <scene>\n"
            "        <assembly name=\"assembly\">\n" +
            assembly_content +
            "        </assembly>\n" +
            rest_of_scene +
            "    </scene>\n"
            "</project>\n";
    }

    // Reads the file as an archive, without the schema as archive assemblies do, charging
    // the budget if any; gives what the read logs.
    std::string read_archive(
        const std::string&          path,
        const SearchPaths&          search_paths,
        auto_release_ptr<Assembly>& assembly,
        ExpansionBudget*            budget = nullptr)
    {
        return global_log_test::logged([&]()
        {
            assembly =
                ProjectFileReader().read_archive(
                    path.c_str(), nullptr, search_paths, budget, ProjectFileReader::OmitProjectSchemaValidation);
        });
    }

    TEST_CASE(ReadArchive_TakesTheAssemblyNamedAssemblyOutOfTheProject)
    {
        const std::string path = OutputDirectory + "/archive.lanterrow";
        bf::create_directories(OutputDirectory);

        // Found through the caller's search paths.
        bf::create_directories(OutputDirectory + "/meshes");
        file_test::write_file(OutputDirectory + "/meshes/triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");

        SearchPaths search_paths;
        search_paths.push_back_explicit_path(bf::absolute(OutputDirectory + "/meshes").string().c_str());

        file_test::write_file(
            path,
            make_archive(
                "            <object name=\"triangle\" model=\"mesh_object\">\n"
                "                <parameter name=\"filename\" value=\"triangle.obj\" />\n"
                "            </object>\n",
                "        <assembly name=\"other\" />\n"));

        auto_release_ptr<Assembly> assembly;
        const std::string log = read_archive(path, search_paths, assembly);

        ASSERT_NEQ(nullptr, assembly.get());
        EXPECT_EQ(std::string("assembly"), assembly->get_name());
        EXPECT_EQ(nullptr, assembly->get_parent());
        EXPECT_NEQ(nullptr, assembly->objects().get_by_name("triangle.0"));
        EXPECT_TRUE(log.find("info: successfully loaded project file " + path + " in ") != std::string::npos);

        // Without such an assembly, nothing comes back after a successful load.
        file_test::write_file(path, "<?xml version=\"1.0\"?>\n<project><scene><assembly name=\"other\" /></scene></project>\n");
        const std::string empty_log = read_archive(path, search_paths, assembly);
        EXPECT_EQ(nullptr, assembly.get());
        EXPECT_TRUE(empty_log.find("info: successfully loaded project file " + path + " in ") != std::string::npos);
    }

    TEST_CASE(ReadArchive_GivenParameterWithoutName_FailsNamingTheFileAndTheLine)
    {
        const std::string path = OutputDirectory + "/nameless.lanterrow";
        bf::create_directories(OutputDirectory);

        // Without the schema, which would require the name.
        file_test::write_file(path, make_archive("            <parameter value=\"1\" />\n"));

        auto_release_ptr<Assembly> assembly;
        const std::string log = read_archive(path, SearchPaths(), assembly);

        EXPECT_EQ(nullptr, assembly.get());
        EXPECT_TRUE(
            log.find(
                "error: while reading " + path + ", at line 5, in assembly \"assembly\": "
                "while defining <parameter> element: invalid name \"\", which has an empty part.\n") != std::string::npos);
        EXPECT_FALSE(log.find("successfully loaded project file") != std::string::npos);
    }

    // Everything below the directory, links not followed, by relative path: the contents
    // of a file, "<folder>" for a folder.
    std::map<std::string, std::string> read_tree(const bf::path& directory)
    {
        std::map<std::string, std::string> tree;
        for (bf::recursive_directory_iterator i(directory), e; i != e; ++i)
        {
            tree[i->path().lexically_relative(directory).generic_string()] =
                bf::is_directory(i->symlink_status()) ? std::string("<folder>") : file_test::read_file(i->path().string());
        }
        return tree;
    }

    // The entries of the system's temporary directory whose names begin so.
    std::vector<std::string> temporary_entries(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (bf::directory_iterator i(bf::temp_directory_path()), e; i != e; ++i)
        {
            if (starts_with(i->path().filename().string(), prefix))
                names.push_back(i->path().filename().string());
        }
        return names;
    }

    // The packed project reads its own files, through its own search paths, as when it is
    // opened by itself: the files of the folders of the project that names it, named like
    // its own, are not read.
    TEST_CASE(ReadArchive_GivenPackedArchive_ReadsItsOwnFilesFromATemporaryDirectoryAndWritesNothingBesideIt)
    {
        const bf::path base = bf::absolute(OutputDirectory + "/packedarchive");
        bf::remove_all(base);
        bf::create_directories(base / "contents/geometry");
        bf::create_directories(base / "contents/meshes");
        bf::create_directories(base / "outside");
        bf::create_directories(base / "meshes");
        bf::create_directories(base / "geometry");

        const std::string Triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        const std::string Quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n";
        file_test::write_file((base / "contents/geometry/own.obj").string(), Triangle);
        file_test::write_file((base / "contents/meshes/triangle.obj").string(), Triangle);
        file_test::write_file((base / "geometry/own.obj").string(), Quad);
        file_test::write_file((base / "meshes/triangle.obj").string(), Quad);
        // The archive's project file, with a search path of its own.
        const auto write_packed_project = [&base](const std::string& search_path, const std::string& objects)
        {
            file_test::write_file(
                (base / "contents/archive.lanterrow").string(),
                "<?xml version=\"1.0\"?>\n"
                "<project>\n"
                "    <search_paths>\n"
                "        <search_path>" + search_path + "</search_path>\n"
                "    </search_paths>\n"
                "    <scene>\n"
                "        <assembly name=\"assembly\">\n" +
                objects +
                "        </assembly>\n"
                "    </scene>\n"
                "</project>\n");
        };
        const std::string Objects =
            "            <object name=\"own\" model=\"mesh_object\">\n"
            "                <parameter name=\"filename\" value=\"geometry/own.obj\" />\n"
            "            </object>\n"
            "            <object name=\"triangle\" model=\"mesh_object\">\n"
            "                <parameter name=\"filename\" value=\"triangle.obj\" />\n"
            "            </object>\n";
        write_packed_project("meshes", Objects);

        const bf::path archive = base / "outside/archive.lanterrowz";
        zip(archive.string(), (base / "contents").string());
        const std::map<std::string, std::string> outside = read_tree(base / "outside");
        const std::vector<std::string> temporary = temporary_entries("lanterrow-archive.lanterrowz-");

        SearchPaths search_paths;
        search_paths.set_root_path(base.string().c_str());
        search_paths.push_back_explicit_path((base / "meshes").string().c_str());

        auto_release_ptr<Assembly> assembly;
        const std::string log = read_archive(archive.string(), search_paths, assembly);

        ASSERT_NEQ(nullptr, assembly.get());
        for (const char* name : { "own.0", "triangle.0" })
        {
            const MeshObject* object = static_cast<const MeshObject*>(assembly->objects().get_by_name(name));
            ASSERT_NEQ(nullptr, object);
            EXPECT_EQ(3, object->get_vertex_count());
        }
        EXPECT_FALSE(log.find(base.string() + "/geometry") != std::string::npos);
        EXPECT_FALSE(log.find(base.string() + "/meshes") != std::string::npos);
        EXPECT_TRUE(outside == read_tree(base / "outside"));
        EXPECT_EQ(temporary, temporary_entries("lanterrow-archive.lanterrowz-"));

        // A search path of the packed project that leads out of it finds nothing there.
        write_packed_project((base / "meshes").string(), Objects);
        bf::remove(base / "contents/meshes/triangle.obj");
        bf::remove(archive);
        zip(archive.string(), (base / "contents").string());

        const std::string confined_log = read_archive(archive.string(), search_paths, assembly);
        EXPECT_EQ(nullptr, assembly.get());
        EXPECT_TRUE(confined_log.find("failed to load mesh file ") != std::string::npos);
    }

    // A stranger's folder may hold folders named like those that killed saves leave, with
    // files named like the user's and another project's, or a project file that is a
    // folder: reading the project, again and again, or as an archive, changes none of them.
    TEST_CASE(Read_GivenFoldersNamedLikeThoseOfKilledSaves_ChangesNoFile)
    {
        const bf::path base = OutputDirectory + "/leftovers";
        bf::remove_all(base);
        bf::create_directories(base);

        const std::string scene =
            "        <assembly name=\"assembly\">\n"
            "            <object name=\"mesh\" model=\"mesh_object\"><parameter name=\"filename\" value=\"mesh.obj\" /></object>\n"
            "        </assembly>\n";
        file_test::write_file((base / "scene.lanterrow").string(), make_project(scene));
        file_test::write_file((base / "other.lanterrow").string(), make_project(scene));
        file_test::write_file((base / "mesh.obj").string(), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        file_test::write_file((base / "notes.txt").string(), "the user's notes");

        for (const char* folder : { "scene.lanterrow.0123abcd.unfinished-save", "scene.lanterrow.4567cdef.unfinished-save" })
        {
            const bf::path path = base / folder;
            bf::create_directories(path / "files");
            file_test::write_file((path / "scene.lanterrow.interim").string(), make_project(""));
            file_test::write_file((path / "notes.txt").string(), "the stranger's notes");
            file_test::write_file((path / "mesh.obj").string(), "v 0 0 0\nv 9 0 0\nv 0 9 0\nf 1 2 3\n");
            file_test::write_file((path / "files/mesh.obj").string(), "v 0 0 0\nv 9 0 0\nv 0 9 0\nf 1 2 3\n");
        }
        file_test::write_file((base / "scene.lanterrow.0123abcd.unfinished-save/scene.lanterrow").string(), make_project(""));
        bf::create_directories(base / "scene.lanterrow.4567cdef.unfinished-save/scene.lanterrow");

        const std::map<std::string, std::string> before = read_tree(base);

        for (int i = 0; i < 2; ++i)
        {
            const Read read((base / "scene.lanterrow").string(), ProjectFileReader::Defaults);
            ASSERT_NEQ(nullptr, read.m_project.get());
            EXPECT_EQ("", read.problems());
            EXPECT_TRUE(before == read_tree(base));
        }

        SearchPaths search_paths;
        search_paths.set_root_path(bf::absolute(base).string().c_str());
        auto_release_ptr<Assembly> assembly;
        read_archive((base / "scene.lanterrow").string(), search_paths, assembly);
        EXPECT_NEQ(nullptr, assembly.get());
        EXPECT_TRUE(before == read_tree(base));
    }

    // What an archive loads is charged to the budget of the expansion as it loads: the
    // file, object or shader group that passes a bound is refused, naming it, and nothing
    // after it loads (the last object of budget.lanterrow names a missing file, which would
    // be an error). Geometry is a copy when its archive file or its geometry file was read
    // before, a shader group when its archive file was.
    TEST_CASE(ReadArchive_GivenBudget_RefusesTheFileObjectOrShaderGroupThatPassesItsBound)
    {
        const std::string budget_path = OutputDirectory + "/budget.lanterrow";
        const std::string shared_path = OutputDirectory + "/shared.lanterrow";
        const std::string other_path = OutputDirectory + "/other.lanterrow";
        bf::create_directories(OutputDirectory);
        file_test::write_file(OutputDirectory + "/triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");

        const auto object = [](const char* name, const char* filename)
        {
            return
                "            <object name=\"" + std::string(name) + "\" model=\"mesh_object\">\n"
                "                <parameter name=\"filename\" value=\"" + filename + "\" />\n"
                "            </object>\n";
        };
        const std::string groups =
            "            <shader_group name=\"g\" />\n"
            "            <shader_group name=\"h\" />\n";

        file_test::write_file(
            budget_path,
            make_archive(object("a", "triangle.obj") + object("b", "triangle.obj") + groups + object("c", "missing.obj")));
        file_test::write_file(shared_path, make_archive(object("d", "triangle.obj") + groups));
        file_test::write_file(other_path, make_archive(object("e", "triangle.obj")));

        const std::uint64_t Unbounded = ~std::uint64_t(0);
        const std::string Expansion = "the expansion of the scene's procedural assemblies would ";
        const std::string WithoutCopy = " (instances of one assembly show its contents again without copying them).\n";

        struct Row
        {
            ExpansionBudget::Bounds     m_bounds;
            std::vector<std::string>    m_reads;        // with one budget; the last one fails
            std::string                 m_expected;
        };

        // A triangle of three vertices takes 76 bytes.
        const Row rows[] =
        {
            { { 100, Unbounded, 10, Unbounded }, { budget_path },
              "error: while reading " + budget_path + ", at line 8: while defining object \"b\": " +
              Expansion + "load more than the 100 bytes of geometry that it may load.\n" },
            { { 1000, 50, 10, Unbounded }, { budget_path },
              "error: while reading " + budget_path + ", at line 8: while defining object \"b\": " +
              Expansion + "load more than the 50 bytes of geometry that it may load again from files that it read before" +
              WithoutCopy },
            { { 1000, 50, 10, Unbounded }, { shared_path, other_path },
              "error: while reading " + other_path + ", at line 5: while defining object \"e\": " +
              Expansion + "load more than the 50 bytes of geometry that it may load again from files that it read before" +
              WithoutCopy },
            { { 1000, 1000, 1, Unbounded }, { shared_path, shared_path },
              "error: while reading " + shared_path + ", at line 9: while defining shader group \"h\": " +
              Expansion + "load more than the 1 shader group that it may load again from archive files that it read before" +
              WithoutCopy },
            { { 1000, 1000, 10, 100 }, { shared_path, shared_path },
              "error: refusing to read archive file " + shared_path + " again: " +
              Expansion + "read more than the 100 bytes of archive files that it may read again" + WithoutCopy }
        };

        for (const Row& row : rows)
        {
            SearchPaths search_paths;
            search_paths.set_root_path(bf::absolute(OutputDirectory).string().c_str());
            ExpansionBudget budget(row.m_bounds);

            for (std::size_t i = 0; i + 1 < row.m_reads.size(); ++i)
            {
                auto_release_ptr<Assembly> assembly;
                read_archive(row.m_reads[i], search_paths, assembly, &budget);
                EXPECT_NEQ(nullptr, assembly.get());
            }

            auto_release_ptr<Assembly> assembly;
            const std::string log = read_archive(row.m_reads.back(), search_paths, assembly, &budget);

            EXPECT_EQ(nullptr, assembly.get());
            EXPECT_TRUE(budget.is_exhausted());
            EXPECT_EQ(row.m_expected, global_log_test::problems(log).substr(0, row.m_expected.size()));
            EXPECT_EQ(std::string::npos, log.find("missing.obj"));
        }
    }

    // Neither the reader, the zip library nor the parser open what is not a regular file:
    // a FIFO without a writer would block them.
    TEST_CASE(Read_GivenProjectOrArchiveThatIsNotARegularFile_FailsWithoutOpeningIt)
    {
        const std::string pipe = OutputDirectory + "/pipe.lanterrow";
        const std::string folder = OutputDirectory + "/folder.lanterrow";
        bf::create_directories(folder);
        const file_test::TransientFifo transient_pipe(pipe);
        ASSERT_TRUE(transient_pipe.made());

        for (const std::string& path : { pipe, folder })
        {
            const Read read(path, ProjectFileReader::Defaults);
            EXPECT_EQ(nullptr, read.m_project.get());
            EXPECT_EQ("error: cannot read the project: \"" + path + "\" is not a regular file.\n", read.problems());

            auto_release_ptr<Assembly> assembly;
            const std::string log = read_archive(path, SearchPaths(), assembly);
            EXPECT_EQ(nullptr, assembly.get());
            EXPECT_EQ("error: cannot read the archive: \"" + path + "\" is not a regular file.\n", global_log_test::problems(log));
        }
    }
}
