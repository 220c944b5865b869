/*
 * Exercises the loading of shared libraries as plug-ins, from a single Plugin up to a PluginStore
 * that loads files, scans directories and calls handlers. A typical store case registers handlers
 * first, then loads, then compares three records: the counters of a counting plug-in, the calls
 * noted by HandlerCalls and the captured log. These recorders are declared before the store, so
 * they are destroyed after it and outlive the unloading done by its destructor. Paths are
 * relative, so the tests depend on the current directory, and each scan case builds its own
 * directory tree first.
 */
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/plugintestutils.h"
#include "renderer/utility/plugin.h"
#include "renderer/utility/pluginstore.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

namespace pluginstore_test
{

namespace bf = boost::filesystem;
using global_log_test::CapturedGlobalLog;
using plugin_test::CountingPlugin;
using plugin_test::CountingPluginPath;

const char* OutputDirectory = "unit tests/outputs/test_pluginstore";

// Handlers that record each call as "<entry point> <plug-in path>", and whether every
// entry point they were given is the plug-in's own export.
struct HandlerCalls
{
    std::vector<std::string>    m_calls;
    // It starts as true and stays so if no handler runs, so it proves something only next to a
    // check of m_calls.
    bool                        m_addresses_match = true;

    PluginStore::PluginHandlerType make_handler(const std::string& entry_point, const std::string& tag = "")
    {
        // The handler keeps a pointer to this object, which must therefore neither move nor be
        // destroyed while a store can still call it. The strings are copied, so temporaries may be
        // passed for them.
        return [this, entry_point, tag](Plugin* plugin, void* plugin_entry_point)
        {
            m_calls.push_back(entry_point + tag + " " + plugin->get_filepath());
            // Passing true makes a missing symbol come back as null instead of throwing, so a
            // wrong entry point is recorded as a mismatch and the load goes on.
            if (plugin_entry_point != plugin->get_symbol(entry_point.c_str(), true))
                m_addresses_match = false;
        };
    }

    void register_handler(PluginStore& store, const std::string& entry_point, const std::string& tag = "")
    {
        store.register_plugin_handler(entry_point.c_str(), make_handler(entry_point, tag));
    }

    // Directory iteration has no guaranteed order, so cases that scan compare sorted lists. Cases
    // about the order of handlers must use m_calls directly.
    std::vector<std::string> sorted_calls() const
    {
        std::vector<std::string> calls = m_calls;
        std::sort(calls.begin(), calls.end());
        return calls;
    }
};

// A fresh directory under the suite's output directory.
std::string make_directory(const std::string& name)
{
    const bf::path path = bf::path(OutputDirectory) / name;
    // Files left by an earlier run would be scanned too and would make copy_file fail, since it
    // refuses to overwrite. The removal takes subdirectories along, so a parent has to be made
    // before its children.
    bf::remove_all(path);
    bf::create_directories(path);
    return path.string();
}

void copy_counting_plugin(const std::string& filepath)
{
    bf::copy_file(CountingPluginPath, filepath);
}

void write_text_file(const std::string& filepath, const char* text)
{
    if (std::FILE* f = std::fopen(filepath.c_str(), "w"))
    {
        std::fputs(text, f);
        std::fclose(f);
    }
}

}   // namespace pluginstore_test

TEST_SUITE(Renderer_Utility_Plugin)
{
    using namespace pluginstore_test;

    TEST_CASE(Constructor_GivenSystemLibrary_KeepsPathAndFindsSymbols)
    {
        // A name without a slash is looked up by the system's loader in its library directories,
        // so no path is needed. The plug-in must report the name as given, not the file that was
        // found.
        const Plugin plugin("libc.so.6");

        EXPECT_EQ("libc.so.6", plugin.get_filepath());
        EXPECT_TRUE(plugin.get_symbol("printf", true) != nullptr);
        // The second argument chooses how a missing symbol is reported: null when it is true, an
        // exception when it is false.
        EXPECT_TRUE(plugin.get_symbol("SymbolDoesNotExist", true) == nullptr);
        EXPECT_EXCEPTION(ExceptionSharedLibCannotGetSymbol,
        {
            plugin.get_symbol("SymbolDoesNotExist", false);
        });
    }

    TEST_CASE(Constructor_GivenFileThatIsNotASharedLibrary_Throws)
    {
        const std::string filepath = make_directory("notalibrary") + "/notalibrary.so";
        write_text_file(filepath, "not a shared library\n");

        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            Plugin plugin(filepath.c_str());
        });
    }
}

TEST_SUITE(Renderer_Utility_PluginStore)
{
    using namespace pluginstore_test;

    TEST_CASE(LoadPlugin_GivenSamePathTwice_ReturnsSamePluginAndRunsHandlersAgain)
    {
        CountingPlugin counting_plugin;
        HandlerCalls calls;
        CapturedGlobalLog log;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");

        Plugin* first = store.load_plugin(CountingPluginPath);
        Plugin* second = store.load_plugin(CountingPluginPath);

        EXPECT_TRUE(first != nullptr);
        EXPECT_TRUE(first == second);
        // The second load finds the plug-in in the store, so the library isn't initialized again,
        // but the handlers run once for each call to load_plugin. A handler must therefore
        // tolerate seeing the same plug-in twice.
        EXPECT_EQ(1, counting_plugin.m_state.initialize_count);
        EXPECT_EQ(2, calls.m_calls.size());
        EXPECT_TRUE(calls.m_addresses_match);
        // The message that precedes loading shows the absolute path, while the later ones repeat
        // the path as the caller gave it.
        EXPECT_TRUE(log.contains("warning: loading plugin " + bf::absolute(CountingPluginPath).string() + "..."));
        EXPECT_TRUE(log.contains("debug: plugin unit tests/plugins/countingplugin.so successfully loaded and initialized."));
        EXPECT_TRUE(log.contains("debug: plugin unit tests/plugins/countingplugin.so already loaded."));
    }

    TEST_CASE(LoadPlugin_WhenPluginRefusesToInitialize_ReturnsNullAndUnloadsIt)
    {
        CountingPlugin counting_plugin;
        // Set before the load, because the plug-in's initialization reads it while load_plugin is
        // running.
        counting_plugin.m_state.initialize_result = false;
        HandlerCalls calls;
        CapturedGlobalLog log;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");

        EXPECT_TRUE(store.load_plugin(CountingPluginPath) == nullptr);
        // Uninitialization runs even though initialization reported failure, so a plug-in must be
        // able to clean up after a partial start. The handlers are not run for it.
        EXPECT_EQ(1, counting_plugin.m_state.uninitialize_count);
        EXPECT_TRUE(calls.m_calls.empty());
        EXPECT_TRUE(log.contains("warning: plugin unit tests/plugins/countingplugin.so failed to initialize itself."));
        EXPECT_TRUE(log.contains("info: unloading plugin unit tests/plugins/countingplugin.so..."));

        // Nothing of it stayed in the store: the next load initialises it again.
        counting_plugin.m_state.initialize_result = true;
        EXPECT_TRUE(store.load_plugin(CountingPluginPath) != nullptr);
        EXPECT_EQ(2, counting_plugin.m_state.initialize_count);
    }

    TEST_CASE(LoadPlugin_RunsHandlersOfExportedEntryPointsInByteWiseOrder)
    {
        CountingPlugin counting_plugin;
        HandlerCalls calls;

        PluginStore store;
        // The entry points are registered with b before a, so the expected order can come only
        // from sorting the names. The one that the plug-in doesn't export must be skipped without
        // stopping the others.
        calls.register_handler(store, "counting_plugin_entry_b");
        calls.register_handler(store, "missing_entry_point");
        calls.register_handler(store, "counting_plugin_entry_a");
        // A second handler for a name already registered is ignored: the first one stays, and the
        // tag never appears in the recorded calls.
        calls.register_handler(store, "counting_plugin_entry_b", " (registered again)");

        store.load_plugin(CountingPluginPath);

        const std::vector<std::string> expected =
        {
            "counting_plugin_entry_a unit tests/plugins/countingplugin.so",
            "counting_plugin_entry_b unit tests/plugins/countingplugin.so"
        };
        EXPECT_TRUE(expected == calls.m_calls);
        EXPECT_TRUE(calls.m_addresses_match);
    }

    TEST_CASE(LoadPlugin_GivenLibraryWithoutInitialization_RunsHandlersOfItsExports)
    {
        // The C library has none of the plug-in's own initialization functions. The store must
        // accept that as a valid plug-in and still offer its exports to the handlers.
        HandlerCalls calls;

        PluginStore store;
        calls.register_handler(store, "printf");

        EXPECT_TRUE(store.load_plugin("libc.so.6") != nullptr);
        // An assertion, since the next line reads the first element.
        ASSERT_EQ(1, calls.m_calls.size());
        EXPECT_EQ("printf libc.so.6", calls.m_calls[0]);
        EXPECT_TRUE(calls.m_addresses_match);
    }

    TEST_CASE(LoadPlugin_GivenMissingFile_Throws)
    {
        PluginStore store;

        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            store.load_plugin("unit tests/plugins/doesnotexist.so");
        });
    }

    TEST_CASE(UnloadPlugin_UninitializesPluginAndForgetsIt)
    {
        CountingPlugin counting_plugin;
        CapturedGlobalLog log;

        PluginStore store;
        Plugin* plugin = store.load_plugin(CountingPluginPath);

        // An address the store does not hold changes nothing.
        int not_a_plugin;
        // The address belongs to an int, so the store may only compare it with those it holds.
        // Reading it as a Plugin would be undefined behaviour.
        store.unload_plugin(reinterpret_cast<Plugin*>(&not_a_plugin));
        EXPECT_EQ(0, counting_plugin.m_state.uninitialize_count);

        // From here on the pointer is stale. Loading the same path below must initialize the
        // library afresh, which brings the count to 2, instead of returning a remembered entry.
        store.unload_plugin(plugin);
        EXPECT_EQ(1, counting_plugin.m_state.uninitialize_count);
        EXPECT_TRUE(log.contains("info: unloading plugin unit tests/plugins/countingplugin.so..."));

        store.load_plugin(CountingPluginPath);
        EXPECT_EQ(2, counting_plugin.m_state.initialize_count);
    }

    TEST_CASE(Destructor_UnloadsAllPlugins)
    {
        CountingPlugin counting_plugin;
        CapturedGlobalLog log;

        {
            // The inner scope ends the store's life early, while the counters and the log can
            // still be examined.
            PluginStore store;
            store.load_plugin(CountingPluginPath);
        }

        EXPECT_EQ(1, counting_plugin.m_state.uninitialize_count);
        EXPECT_TRUE(log.contains("info: unloading all plugins..."));
    }

    // A directory with plug-ins named in both cases and through a link, and entries
    // that are not plug-ins.
    struct ScanDirectoryFixture
    {
        const std::string m_directory;

        ScanDirectoryFixture()
          : m_directory(make_directory("scan"))
        {
            // Only three of these entries should load: lower.so, UPPER.SO and link.so. The file
            // plugin.so.txt has the wrong last extension, and directory.so has the right one but
            // is a directory. The copy nested in it shows that a scan doesn't descend.
            copy_counting_plugin(m_directory + "/lower.so");
            copy_counting_plugin(m_directory + "/UPPER.SO");
            copy_counting_plugin(m_directory + "/plugin.so.txt");
            // The target is made absolute because a relative one would be resolved from the
            // directory that holds the link, not from the current directory.
            bf::create_symlink(bf::absolute(m_directory + "/lower.so"), m_directory + "/link.so");
            bf::create_directory(m_directory + "/directory.so");
            copy_counting_plugin(m_directory + "/directory.so/nested.so");
            write_text_file(m_directory + "/readme.txt", "not a plug-in\n");
        }

        // The handler calls a scan of the directory through path is expected to make.
        std::vector<std::string> expected_calls(const std::string& path) const
        {
            // Only the directory is made canonical and the file names are appended afterwards, so
            // link.so is expected under its own name. It counts as a separate plug-in although it
            // leads to the same file as lower.so.
            const std::string canonical = bf::canonical(path).string();
            std::vector<std::string> calls =
            {
                "counting_plugin_entry_a " + canonical + "/UPPER.SO",
                "counting_plugin_entry_a " + canonical + "/link.so",
                "counting_plugin_entry_a " + canonical + "/lower.so"
            };
            std::sort(calls.begin(), calls.end());
            return calls;
        }
    };

    TEST_CASE_F(LoadAllPluginsFromPath_LoadsRegularFilesWithSharedLibraryExtensionInAnyCase, ScanDirectoryFixture)
    {
        HandlerCalls calls;
        CapturedGlobalLog log;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");
        store.load_all_plugins_from_path(m_directory.c_str());

        EXPECT_TRUE(expected_calls(m_directory) == calls.sorted_calls());
        EXPECT_TRUE(log.contains("info: scanning " + bf::canonical(m_directory).string() + " for plugins..."));
    }

    TEST_CASE_F(LoadAllPluginsFromPaths_GivenRelativePath_ScansItUnderRootPath, ScanDirectoryFixture)
    {
        HandlerCalls calls;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");

        SearchPaths search_paths;
        // The relative entry "scan" doesn't exist under the current directory of the tests, so the
        // expected plug-ins are found only if it is joined to this root path.
        search_paths.set_root_path(bf::absolute(OutputDirectory).string().c_str());
        search_paths.push_back_explicit_path("scan");
        store.load_all_plugins_from_paths(search_paths);

        EXPECT_TRUE(expected_calls(m_directory) == calls.sorted_calls());
    }

    TEST_CASE_F(LoadAllPluginsFromPaths_GivenRelativePathWithoutRootPath_ScansItUnderCurrentDirectory, ScanDirectoryFixture)
    {
        HandlerCalls calls;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");

        SearchPaths search_paths;
        // The fixture's path is itself relative to the current directory, which is what an entry
        // must be resolved against when no root path is set.
        search_paths.push_back_explicit_path(m_directory.c_str());
        store.load_all_plugins_from_paths(search_paths);

        EXPECT_TRUE(expected_calls(m_directory) == calls.sorted_calls());
    }

    TEST_CASE(LoadAllPluginsFromPath_GivenMissingDirectoryOrFile_WarnsAndLoadsNothing)
    {
        CapturedGlobalLog log;
        const std::string file = make_directory("notadirectory") + "/file.so";
        write_text_file(file, "not a plug-in\n");

        PluginStore store;
        store.load_all_plugins_from_path("unit tests/outputs/test_pluginstore/doesnotexist");
        store.load_all_plugins_from_path(file.c_str());

        // A path that doesn't exist can't be made canonical and is logged as given, whereas the
        // existing file is logged in canonical form.
        EXPECT_TRUE(log.contains(
            "warning: not scanning unit tests/outputs/test_pluginstore/doesnotexist for plugins since it doesn't exist or it isn't a directory."));
        EXPECT_TRUE(log.contains(
            "warning: not scanning " + bf::canonical(file).string() + " for plugins since it doesn't exist or it isn't a directory."));
    }

    TEST_CASE(LoadAllPluginsFromPath_GivenFileThatIsNotASharedLibrary_Throws)
    {
        const std::string directory = make_directory("broken");
        // The extension alone makes this file a candidate. A library that fails to load ends the
        // whole scan with an exception rather than being skipped with a warning.
        write_text_file(directory + "/broken.so", "not a shared library\n");

        PluginStore store;

        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            store.load_all_plugins_from_path(directory.c_str());
        });
    }

    // A plug-in left inside the directory that a packed project was unpacked into, and a
    // link to it from outside.
    struct UnpackedProjectFixture
    {
        // Members are initialized in this order, and the order matters: make_directory empties its
        // target, so creating scene.unpacked after its plugins subdirectory would delete the
        // latter. Nothing but the directory's name marks it as unpacked.
        const std::string m_unpacked_directory;
        const std::string m_plugin_directory;
        const std::string m_link_directory;

        UnpackedProjectFixture()
          : m_unpacked_directory(make_directory("scene.unpacked"))
          , m_plugin_directory(make_directory("scene.unpacked/plugins"))
          , m_link_directory(make_directory("links"))
        {
            copy_counting_plugin(m_plugin_directory + "/plugin.so");
            copy_counting_plugin(m_unpacked_directory + "/plugin.so");
            bf::create_symlink(bf::absolute(m_plugin_directory + "/plugin.so"), m_link_directory + "/link.so");
        }
    };

    TEST_CASE_F(LoadPlugin_GivenFileInsideUnpackedProjectDirectory_RefusesToLoadIt, UnpackedProjectFixture)
    {
        HandlerCalls calls;
        CapturedGlobalLog log;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");

        // The file lies one level below the unpacked directory, so looking at its immediate parent
        // wouldn't be enough to refuse it.
        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            store.load_plugin((m_plugin_directory + "/plugin.so").c_str());
        });
        // The link itself sits outside the unpacked directory. It is refused only if links are
        // resolved before the location is examined.
        EXPECT_EXCEPTION(ExceptionCannotLoadSharedLib,
        {
            store.load_plugin((m_link_directory + "/link.so").c_str());
        });

        EXPECT_TRUE(calls.m_calls.empty());
        EXPECT_TRUE(log.contains("lies inside the unpacked project directory " + bf::canonical(m_unpacked_directory).string()));
        // The loading message must be absent, which shows that the refusal comes before any
        // attempt to load: a library can run code as soon as it is opened.
        EXPECT_FALSE(log.contains("warning: loading plugin"));
    }

    TEST_CASE_F(LoadAllPluginsFromPath_GivenUnpackedProjectDirectory_SkipsIt, UnpackedProjectFixture)
    {
        HandlerCalls calls;
        CapturedGlobalLog log;

        PluginStore store;
        calls.register_handler(store, "counting_plugin_entry_a");
        // Both the unpacked directory itself and one beneath it are scanned, and each holds a
        // plug-in that would load elsewhere. Unlike a direct load, which throws, a scan leaves
        // such a directory out with a warning, so that the remaining search paths can still be
        // processed.
        store.load_all_plugins_from_path(m_unpacked_directory.c_str());
        store.load_all_plugins_from_path(m_plugin_directory.c_str());

        EXPECT_TRUE(calls.m_calls.empty());
        EXPECT_TRUE(log.contains(
            "warning: not scanning " + bf::canonical(m_plugin_directory).string() +
            " for plugins since it lies inside the unpacked project directory " +
            bf::canonical(m_unpacked_directory).string() + "."));
        EXPECT_FALSE(log.contains("warning: loading plugin"));
    }
}
