/*
 * Checks the Application's static functions in two suites: paths, processor requirements and
 * directories first, then the loading and saving of settings. Expected paths are derived from the
 * current directory, so the tests must start in the tests directory, and one that leaves it has to
 * come back. Logged text is captured through logged() and compared with the expected messages,
 * while a check that can end the process runs in a forked child. Tests whose result depends on a
 * file or directory being absent remove leftovers of earlier runs first.
 */
#include "shared/application/application.h"
#include "shared/meta/tests/childprocesstestutils.h"

#include "foundation/meta/tests/logtestutils.h"
#include "foundation/platform/system.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/test.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <string>

TEST_SUITE(Shared_Application_Application)
{
    namespace bf = boost::filesystem;
    using lanterrow::shared::Application;
    using foundation::System;

    // One executable path, whether computing a root from it succeeds, and the root expected in the
    // output string.
    struct RootCase
    {
        const char* m_executable;
        bool        m_succeeds;
        const char* m_root;
    };

    TEST_CASE(ComputeRootPath_GivenExecutablePaths_FindsParentOfNearestBinDirectory)
    {
        // The search goes upwards and stops at the first bin: "/a/bin/b/bin/app" gives "/a/bin/b",
        // not "/a". The last component counts too, as "/a/b/bin" shows, and names must match
        // whole, so "binary" is no bin directory. An absolute path without a bin directory still
        // succeeds; relative paths fail.
        const RootCase Cases[] =
        {
            { "/opt/x/bin/lanterrow.studio",    true,   "/opt/x" },
            { "/opt/x/bin/tools/app",           true,   "/opt/x" },
            { "/a/bin/b/bin/app",               true,   "/a/bin/b" },
            { "/a/b/bin",                       true,   "/a/b" },
            { "/bin/app",                       true,   "/" },
            { "/opt/x/app",                     true,   "" },
            { "/opt/binary/app",                true,   "" },
            { "x/bin/app",                      false,  "" },
            { "app",                            false,  "" }
        };

        for (const RootCase& c : Cases)
        {
            // A new string for each case, so that no root carries over from the case before.
            std::string root;
            EXPECT_EQ(c.m_succeeds, lanterrow::shared::compute_root_path(c.m_executable, root));
            EXPECT_EQ(std::string(c.m_root), root);
        }
    }

    // The test driver runs in <build>/tests, the build tree being laid out as an installation.
    TEST_CASE(GetRootPath_InBuildTree_GivesBuildTreeAndPathsBelowIt)
    {
        // The expected root comes from the working directory, independently of how the Application
        // finds its own.
        const bf::path tests_root = bf::current_path();
        const bf::path root = tests_root.parent_path();

        // Must hold before the next line, since a std::string cannot be built from a null pointer.
        ASSERT_TRUE(Application::get_root_path() != nullptr);
        EXPECT_EQ(root.string(), std::string(Application::get_root_path()));
        EXPECT_EQ(tests_root.string(), std::string(Application::get_tests_root_path()));
        EXPECT_EQ((tests_root / "unit tests" / "outputs").string(), std::string(Application::get_unit_tests_output_path()));

        // Computed once: the same buffer on every call.
        EXPECT_EQ(Application::get_root_path(), Application::get_root_path());
        EXPECT_EQ(Application::get_tests_root_path(), Application::get_tests_root_path());

        // In a build tree there is no user settings path, which is expressed as null.
        EXPECT_TRUE(Application::get_user_settings_path() == nullptr);

        // Looks at the disk as well: a root that is merely consistent with the other paths would
        // not contain these files.
        EXPECT_TRUE(bf::is_regular_file(root / "bin" / "lanterrow.tests"));
        EXPECT_TRUE(bf::is_regular_file(root / "schemas" / "settings.xsd"));
        EXPECT_TRUE(bf::is_directory(root / "settings"));
    }

    TEST_CASE(CheckInstallation_InBuildTree_WritesNothing)
    {
        // The silence expected below is only meaningful for an installation found correct, so that
        // is established first.
        EXPECT_TRUE(Application::is_correctly_installed());

        const std::string logged =
            foundation::log_test::logged("{message}", [](foundation::Logger& logger)
            {
                Application::check_installation(logger);
            });

        EXPECT_EQ(std::string(), logged);
    }

    // Builds a made-up processor, so that the outcome does not depend on the machine running the
    // tests. SSE2 is on in every case; only SSE and SSE4.2 vary.
    System::X86CPUFeatures features_with(const bool sse, const bool sse42)
    {
        System::X86CPUFeatures features = System::X86CPUFeatures();
        features.m_hw_sse = sse;
        features.m_hw_sse2 = true;
        features.m_hw_sse42 = sse42;
        return features;
    }

    // Shared by the test of the returned verdict and the test of the message. The message is the
    // complete standard error output, line end included.
    struct CompatibilityCase
    {
        bool        m_sse;
        bool        m_sse42;
        const char* m_missing_feature;      // null when compatible
        const char* m_message;
    };

    // The third row lacks both features and expects SSE, which fixes the order of the checks: SSE
    // is examined before SSE4.2.
    const CompatibilityCase CompatibilityCases[] =
    {
        { true,     true,   nullptr,    "" },
        { false,    true,   "SSE",      "this executable requires a cpu with sse support.\n" },
        { false,    false,  "SSE",      "this executable requires a cpu with sse support.\n" },
        { true,     false,  "SSE4.2",   "this executable requires a cpu with sse4.2 support.\n" }
    };

    TEST_CASE(IsCompatibleWith_GivenFeatures_NamesFirstMissingOne)
    {
        for (const CompatibilityCase& c : CompatibilityCases)
        {
            // A marker that shows whether the out-parameter was written: it has to survive a
            // compatible result.
            const char* untouched = "untouched";
            const char* missing = untouched;
            const bool compatible = Application::is_compatible_with(features_with(c.m_sse, c.m_sse42), &missing);

            EXPECT_EQ(c.m_missing_feature == nullptr, compatible);
            // For the row with both features the expected text is the marker itself; for the row
            // lacking only SSE4.2 it is "SSE4.2".
            EXPECT_EQ(std::string(c.m_missing_feature != nullptr ? c.m_missing_feature : untouched), std::string(missing));

            // Without an out-parameter nothing is stored.
            EXPECT_EQ(compatible, Application::is_compatible_with(features_with(c.m_sse, c.m_sse42), nullptr));
        }
    }

    TEST_CASE(IsCompatibleWithHost_OnThisMachine_ReturnsTrue)
    {
        // The library itself is compiled for SSE4.2.
        EXPECT_TRUE(Application::is_compatible_with_host());
    }

    TEST_CASE(CheckCompatibilityWith_GivenMissingFeature_WritesBareFatalMessageAndEndsProcess)
    {
        for (const CompatibilityCase& c : CompatibilityCases)
        {
            const System::X86CPUFeatures features = features_with(c.m_sse, c.m_sse42);

            // A failing check ends the process with status 1, which would take the test driver
            // along. When the check passes, the action returns and the child exits with status 0,
            // so the compatible row is covered as well.
            const lanterrow::shared::child_process_test::ChildOutcome outcome =
                lanterrow::shared::child_process_test::run_in_child(
                    "unit tests/outputs/test_application_compatibility.txt",
                    [&features]()
                    {
                        // Created inside the child, where standard error already leads to the
                        // file, so what this target writes comes back in m_stderr.
                        foundation::Logger logger;
                        foundation::ILogTarget* target = foundation::create_open_file_log_target(stderr);
                        logger.add_target(target);
                        Application::check_compatibility_with(features, logger);
                    });

            EXPECT_EQ(c.m_missing_feature != nullptr ? 1 : 0, outcome.m_exit_status);
            EXPECT_EQ(std::string(c.m_message), outcome.m_stderr);
        }
    }

    TEST_CASE(InitializeResourceSearchPaths_GivenExplicitPaths_LeavesOnlyShadersDirectory)
    {
        foundation::SearchPaths search_paths;
        // Two paths to start with, so that appending without clearing would leave three and fail
        // the count below.
        search_paths.push_back_explicit_path("/first");
        search_paths.push_back_explicit_path("/second");

        Application::initialize_resource_search_paths(search_paths);

        // Guards the access to element 0 in the next line.
        ASSERT_EQ(1, search_paths.get_explicit_path_count());
        EXPECT_EQ((bf::path(Application::get_root_path()) / "shaders").string(), std::string(search_paths.get_explicit_path(0)));
    }

    TEST_CASE(ChangeCurrentDirectoryToTestsRootPath_FromOtherDirectory_ReturnsThatDirectory)
    {
        const bf::path initial = bf::current_path();
        // Made canonical because the current directory is reported with symbolic links resolved;
        // otherwise equal directories could compare as different strings. The directory must
        // exist, or canonical() throws.
        const bf::path elsewhere = bf::canonical(initial / "unit tests" / "outputs");
        bf::current_path(elsewhere);

        const bf::path previous = Application::change_current_directory_to_tests_root_path();
        const bf::path current = bf::current_path();
        // Restored before anything is checked, since other tests rely on relative paths. The
        // directory reached by the call was recorded just before.
        bf::current_path(initial);

        EXPECT_EQ(elsewhere.string(), previous.string());
        EXPECT_EQ(std::string(Application::get_tests_root_path()), current.string());
    }

    TEST_CASE(CreateUnitTestsOutputDirectories_InBuildTree_Succeeds)
    {
        EXPECT_TRUE(Application::create_unit_tests_output_directories());
        // Looks for the directory itself rather than relying on the returned value alone.
        EXPECT_TRUE(bf::is_directory(Application::get_unit_tests_output_path()));
    }
}

TEST_SUITE(Shared_Application_ApplicationSettings)
{
    namespace bf = boost::filesystem;
    using lanterrow::shared::Application;
    using foundation::Dictionary;
    using foundation::LogMessage;
    using foundation::Logger;

    // Settings file names relative to <root>/settings that reach the tests' own files.
    const char* Inputs = "../tests/unit tests/inputs/";
    const char* Outputs = "../tests/unit tests/outputs/";

    // The path as messages show it for a file that does not exist: joined but not resolved, so any
    // ".." stays in. "../tests/a.xml" becomes <root>/settings/../tests/a.xml.
    std::string joined_settings_path(const std::string& filename)
    {
        return (bf::path(Application::get_root_path()) / "settings" / filename).string();
    }

    // The resolved counterpart, for messages about files that exist. It holds only while the
    // current directory is the tests directory.
    std::string tests_path(const std::string& path_in_tests_root)
    {
        return (bf::current_path() / path_in_tests_root).string();
    }

    // Holds what a trip through a file could lose: a line break inside a value, numbers, and a
    // dictionary within a dictionary. Each call builds a new one, so it can serve both as input
    // and as the expected value.
    Dictionary nested_settings()
    {
        return
            Dictionary()
                .insert("message_verbosity", "warning")
                .insert("text", "two\nlines")
                .insert("window", Dictionary()
                    .insert("width", 640)
                    .insert("geometry", Dictionary().insert("x", 10)));
    }

    // A first start: no error, the default settings stay.
    TEST_CASE(LoadSettings_GivenMissingFile_SaysSoAtInfoLevelAndFails)
    {
        const std::string filename = "test_application_missing.xml";
        // Starts as the opposite of the expected result, so the test cannot pass unless the call
        // really assigned it. The other tests of this suite do the same.
        bool loaded = true;
        Dictionary settings;

        const std::string logged =
            foundation::log_test::logged("{category}: {message}", [&](Logger& logger)
            {
                // Debug is passed, yet the message is expected at info level: the caller's
                // category does not apply to a missing file.
                loaded = Application::load_settings(filename.c_str(), settings, logger, LogMessage::Debug);
            });

        EXPECT_FALSE(loaded);
        EXPECT_TRUE(settings.empty());

        EXPECT_EQ(
            "info: no settings file at " + joined_settings_path(filename) + " yet, using the default settings.\n",
            logged);
    }

    TEST_CASE(LoadSettings_GivenValidFile_LogsCanonicalPathInCallersCategory)
    {
        const std::string filename = std::string(Inputs) + "test_application_settings.xml";
        bool loaded = false;
        Dictionary settings;

        const std::string logged =
            foundation::log_test::logged("{category}: {message}", [&](Logger& logger)
            {
                // Warning is an unlikely level for a success message, so finding it in the log
                // shows that it came from this argument.
                loaded = Application::load_settings(filename.c_str(), settings, logger, LogMessage::Warning);
            });

        EXPECT_TRUE(loaded);
        EXPECT_EQ(
            "warning: successfully loaded settings from " +
                tests_path("unit tests/inputs/test_application_settings.xml") + ".\n",
            logged);
        EXPECT_EQ(std::string("warning"), std::string(settings.strings().get("message_verbosity")));
        // Values are read back as text, so the width is compared with "800" and not with a number.
        EXPECT_EQ(std::string("800"), std::string(settings.dictionary("window").strings().get("width")));
    }

    TEST_CASE(LoadSettings_GivenFileViolatingSchema_FailsAndLeavesDictionaryUnchanged)
    {
        const std::string filename = std::string(Inputs) + "test_application_invalidsettings.xml";
        // Filled beforehand, so that a failed load that cleared or partly overwrote the dictionary
        // would be noticed.
        Dictionary settings = nested_settings();
        bool loaded = true;

        const std::string logged =
            foundation::log_test::logged("{category}: {message}", [&](Logger& logger)
            {
                loaded = Application::load_settings(filename.c_str(), settings, logger, LogMessage::Info);
            });

        EXPECT_FALSE(loaded);
        EXPECT_TRUE(settings == nested_settings());

        // After the reader's own messages.
        EXPECT_TRUE(foundation::ends_with(
            logged,
            "error: failed to load settings from " +
                tests_path("unit tests/inputs/test_application_invalidsettings.xml") + ".\n"));
        // Only a fragment of the reader's message is required, which leaves its details free to
        // change.
        EXPECT_NEQ(std::string::npos, logged.find("while reading "));
    }

    TEST_CASE(SaveSettings_GivenMissingDirectory_FailsWithoutCreatingIt)
    {
        const std::string directory = "unit tests/outputs/test_application_missing_directory";
        // A directory left by an earlier run would let the save succeed. This path is relative to
        // the tests directory, while the file name below reaches the same place from the settings
        // directory.
        bf::remove_all(directory);

        const std::string filename = std::string(Outputs) + "test_application_missing_directory/settings.xml";
        bool saved = true;

        const std::string logged =
            foundation::log_test::logged("{category}: {message}", [&](Logger& logger)
            {
                saved = Application::save_settings(filename.c_str(), nested_settings(), logger, LogMessage::Info);
            });

        EXPECT_FALSE(saved);
        // Saving must not create the missing directory on its own.
        EXPECT_FALSE(bf::exists(directory));
        EXPECT_EQ(
            "error: failed to save settings to " + joined_settings_path(filename) + ": the directory " +
                bf::path(joined_settings_path(filename)).parent_path().string() + " does not exist.\n",
            logged);
    }

    TEST_CASE(SaveSettingsThenLoadSettings_GivenNestedDictionaries_GivesSameSettings)
    {
        const std::string filename = std::string(Outputs) + "test_application_roundtrip.xml";
        // A leftover file would already exist at the time of the save, and the first message would
        // then not show the merely joined path expected below.
        bf::remove("unit tests/outputs/test_application_roundtrip.xml");

        // Separate from the saved settings and empty, so that equality at the end can only come
        // from the file.
        Dictionary loaded;
        bool saved = false;
        bool read = false;

        const std::string logged =
            foundation::log_test::logged("{category}: {message}", [&](Logger& logger)
            {
                // Both calls share one log, so the comparison below also fixes the order of their
                // messages.
                saved = Application::save_settings(filename.c_str(), nested_settings(), logger, LogMessage::Debug);
                read = Application::load_settings(filename.c_str(), loaded, logger, LogMessage::Debug);
            });

        EXPECT_TRUE(saved);
        EXPECT_TRUE(read);
        EXPECT_TRUE(loaded == nested_settings());

        // Not yet existing when saved, the file is named as joined; once written, canonically.
        EXPECT_EQ(
            "debug: successfully saved settings to " + joined_settings_path(filename) + ".\n"
            "debug: successfully loaded settings from " + tests_path("unit tests/outputs/test_application_roundtrip.xml") + ".\n",
            logged);
    }
}
