/*
 * Checks how a display obtains, holds and gives up the tile-callback factory made by its plug-in.
 * The cases open a display through the project of the fixture, then read back the factory pointer,
 * the captured log and counters kept inside the plug-in. Those counters live in the shared
 * library, so a helper object that holds the library open is built before the display. The failing
 * cases cover a missing parameter, a library that cannot be found, a plug-in that refuses to
 * initialize and one without the factory function.
 */
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/plugintestutils.h"
#include "renderer/modeling/display/display.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/test.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <string>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_Display_Display)
{
    namespace bf = boost::filesystem;
    using global_log_test::CapturedGlobalLog;
    using plugin_test::CountingPlugin;

    // Relative to the working directory, so the tests have to run from the directory that holds
    // "unit tests".
    const char* PluginDirectory = "unit tests/plugins";

    // The plug-in returns the address of its own state, which is cast to this type: the order and
    // types of the fields must match on both sides.
    struct TileCallbackPluginState
    {
        int                 create_count;
        int                 release_count;
        const ParamArray*   params;
    };

    // Keeps the tile-callback plug-in open, so that its state outlives the plug-in
    // store, and resets that state.
    struct TileCallbackPlugin
    {
        const SharedLibrary         m_library;
        TileCallbackPluginState&    m_state;

        // Members are initialized in the order of their declaration. The library has to come
        // first, because the state is obtained by calling a function looked up in it.
        TileCallbackPlugin()
          : m_library("unit tests/plugins/tilecallbackplugin.so")
          , m_state(*reinterpret_cast<TileCallbackPluginState* (*)()>(m_library.get_symbol("tile_callback_plugin_state"))())
        {
            // The cases compare absolute counts, so the counters must start from zero whatever an
            // earlier case left in a library that stayed loaded.
            m_state.create_count = 0;
            m_state.release_count = 0;
            m_state.params = nullptr;
        }
    };

    // Displays open through a project whose search paths hold the plug-in directory.
    struct Fixture
    {
        auto_release_ptr<Project>   m_project;
        std::string                 m_plugin_directory;

        Fixture()
          : m_project(ProjectFactory::create("project"))
          , m_plugin_directory(bf::absolute(PluginDirectory).string())
        {
            // The path is made absolute first, and plugin_path() builds on the same string, so
            // that expected messages can quote the full path.
            m_project->search_paths().push_back_explicit_path(m_plugin_directory.c_str());
        }

        auto_release_ptr<Display> create_display(const char* plugin_name) const
        {
            ParamArray params;
            params.insert("plugin_name", plugin_name);
            params.insert("window_title", "preview");
            return DisplayFactory::create("display", params);
        }

        std::string plugin_path(const char* plugin_name) const
        {
            return (bf::path(m_plugin_directory) / (std::string(plugin_name) + ".so")).string();
        }
    };

    TEST_CASE_F(Open_GivenDisplayPlugin_KeepsItsFactoryUntilClosed, Fixture)
    {
        TileCallbackPlugin plugin;
        // Declared after the plug-in helper and therefore destroyed before it, while the library
        // is still held open.
        auto_release_ptr<Display> display = create_display("tilecallbackplugin");

        ASSERT_TRUE(display->open(*m_project));

        EXPECT_TRUE(display->get_tile_callback_factory() != nullptr);
        EXPECT_EQ(1, plugin.m_state.create_count);
        // Compares addresses: the plug-in must receive the display's own parameters, not a copy.
        EXPECT_TRUE(plugin.m_state.params == &display->get_parameters());

        // Opening again releases the earlier factory first.
        ASSERT_TRUE(display->open(*m_project));
        EXPECT_EQ(2, plugin.m_state.create_count);
        EXPECT_EQ(1, plugin.m_state.release_count);

        display->close();
        EXPECT_TRUE(display->get_tile_callback_factory() == nullptr);
        EXPECT_EQ(2, plugin.m_state.release_count);

        // A second close finds no factory left, so the release count stays at 2.
        display->close();
        EXPECT_EQ(2, plugin.m_state.release_count);
    }

    TEST_CASE_F(Release_GivenOpenDisplay_ReleasesItsFactory, Fixture)
    {
        TileCallbackPlugin plugin;
        auto_release_ptr<Display> display = create_display("tilecallbackplugin");
        ASSERT_TRUE(display->open(*m_project));

        // Destroys the display without a call to close(); the counter remains readable because the
        // helper still holds the library.
        display.reset();

        EXPECT_EQ(1, plugin.m_state.release_count);
    }

    TEST_CASE_F(Close_GivenDisplayNeverOpened_DoesNothing, Fixture)
    {
        auto_release_ptr<Display> display = create_display("tilecallbackplugin");

        display->close();

        EXPECT_TRUE(display->get_tile_callback_factory() == nullptr);
    }

    TEST_CASE_F(Open_GivenNoPluginName_FailsAndKeepsTheFactoryItHad, Fixture)
    {
        TileCallbackPlugin plugin;
        auto_release_ptr<Display> display = create_display("tilecallbackplugin");
        ASSERT_TRUE(display->open(*m_project));
        ITileCallbackFactory* factory = display->get_tile_callback_factory();

        // Makes the second open fail on its parameter. The same factory pointer and a release
        // count of 0 then show that this failure comes before the earlier factory is released.
        display->get_parameters().strings().remove("plugin_name");

        const CapturedGlobalLog log;
        const bool result = display->open(*m_project);

        EXPECT_FALSE(result);
        EXPECT_EQ("error: cannot open display: missing \"plugin_name\" parameter.\n", log.text());
        EXPECT_TRUE(display->get_tile_callback_factory() == factory);
        EXPECT_EQ(0, plugin.m_state.release_count);
    }

    TEST_CASE_F(Open_GivenPluginFoundNowhere_FailsWithTheLoaderMessage, Fixture)
    {
        auto_release_ptr<Display> display = create_display("no_such_display_plugin");

        const CapturedGlobalLog log;
        const bool result = display->open(*m_project);

        EXPECT_FALSE(result);
        // The leading newline requires another log line before this one. The text after the last
        // colon comes from the system's loader, so it is left out of the comparison.
        EXPECT_TRUE(log.contains("\nerror: cannot open display: Cannot load shared library no_such_display_plugin.so: "));
        EXPECT_TRUE(display->get_tile_callback_factory() == nullptr);
    }

    TEST_CASE_F(Open_GivenPluginWithoutFactoryFunction_FailsNamingTheMissingSymbol, Fixture)
    {
        CountingPlugin plugin;
        auto_release_ptr<Display> display = create_display("countingplugin");

        const CapturedGlobalLog log;
        const bool result = display->open(*m_project);

        EXPECT_FALSE(result);
        EXPECT_TRUE(
            log.contains(
                "error: initialization of display plugin " + plugin_path("countingplugin") +
                " failed: Cannot get symbol create_tile_callback_factory: "));
        EXPECT_TRUE(display->get_tile_callback_factory() == nullptr);
    }

    TEST_CASE_F(Open_GivenPluginThatRefusesToInitialize_FailsWithAnError, Fixture)
    {
        CountingPlugin plugin;
        // Set after the helper is built and before the display opens, since the plug-in reads its
        // answer during open().
        plugin.m_state.initialize_result = false;
        auto_release_ptr<Display> display = create_display("countingplugin");

        const CapturedGlobalLog log;
        const bool result = display->open(*m_project);

        EXPECT_FALSE(result);
        // This plug-in also lacks the factory function, yet the refusal is what gets reported:
        // initialization comes before the symbol lookup.
        EXPECT_TRUE(
            log.contains(
                "error: initialization of display plugin " + plugin_path("countingplugin") +
                " failed: the plugin refused to initialize.\n"));
        EXPECT_TRUE(display->get_tile_callback_factory() == nullptr);
        // The plug-in is uninitialized once even though its initialization was refused.
        EXPECT_EQ(1, plugin.m_state.uninitialize_count);
    }
}
