/*
 * Loads a display plug-in and holds the tile callback factory it makes. open() finds the library
 * through the search paths, loads it through the plug-in store, looks up one exported function and
 * calls it with the display's parameters. The failures it handles are logged and returned as
 * false, so callers must test the result before relying on get_tile_callback_factory(). close()
 * lets the factory go and may be repeated; both open() and the destructor call it.
 */
#include "renderer/modeling/display/display.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/rendering/itilecallback.h"
#include "renderer/modeling/project/project.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/plugin.h"
#include "renderer/utility/pluginstore.h"

#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const UniqueID g_class_uid = new_guid();

    // A plug-in must export a function of exactly this signature: the cast in open() cannot check
    // it.
    typedef ITileCallbackFactory* (*CreateTileCallbackFactoryFn)(const ParamArray* params);
}

struct Display::Impl
{
    auto_release_ptr<ITileCallbackFactory> m_tile_callback_factory;
};

UniqueID Display::get_class_uid()
{
    return g_class_uid;
}

Display::Display(const char* name, const ParamArray& params)
  : Entity(g_class_uid, params)
  , impl(new Impl())
{
    set_name(name);
}

Display::~Display()
{
    close();
    delete impl;
}

void Display::release()
{
    delete this;
}

bool Display::open(
    const SearchPaths&  search_paths,
    PluginStore&        plugin_store)
{
    // Tested before close(), so a missing name leaves a display that was already open as it was;
    // the failures handled further down leave it closed.
    if (!get_parameters().strings().exist("plugin_name"))
    {
        LOG_ERROR(global_logger(), "cannot open display: missing \"plugin_name\" parameter.");
        return false;
    }

    // The parameter holds the name without its extension: where the extension is ".so", "foo"
    // becomes "foo.so".
    const std::string plugin_filename =
        std::string(get_parameters().strings().get("plugin_name")) +
        SharedLibrary::get_default_file_extension();

    close();

    APIString plugin_path;
    Plugin* plugin;

    try
    {
        plugin_path = search_paths.qualify(plugin_filename.c_str());
        plugin = plugin_store.load_plugin(plugin_path.c_str());
    }
    catch (const ExceptionPathOutsideRoot& e)
    {
        LOG_ERROR(global_logger(), "cannot open display \"%s\": %s.", get_name(), e.what());
        return false;
    }
    catch (const ExceptionCannotLoadSharedLib& e)
    {
        LOG_ERROR(global_logger(), "cannot open display: %s", e.what());
        return false;
    }

    // A plug-in that refused to initialise makes no factory: rendering into such a
    // display would silently produce no output.
    if (plugin == nullptr)
    {
        LOG_ERROR(
            global_logger(),
            "initialization of display plugin %s failed: the plugin refused to initialize.",
            plugin_path.c_str());
        return false;
    }

    void* symbol;

    try
    {
        symbol = plugin->get_symbol("create_tile_callback_factory", false);
    }
    catch (const ExceptionSharedLibCannotGetSymbol& e)
    {
        LOG_ERROR(
            global_logger(),
            "initialization of display plugin %s failed: %s",
            plugin_path.c_str(),
            e.what());
        return false;
    }

    // The factory now belongs to the smart pointer, which lets it go on close(). The plug-in
    // receives a pointer to the display's own parameters, valid only as long as the display.
    impl->m_tile_callback_factory.reset(
        reinterpret_cast<CreateTileCallbackFactoryFn>(symbol)(&get_parameters()));

    if (impl->m_tile_callback_factory.get() == nullptr)
    {
        LOG_ERROR(
            global_logger(),
            "initialization of display plugin %s failed: the plugin created no tile callback factory.",
            plugin_path.c_str());
        return false;
    }

    return true;
}

bool Display::open(const Project& project)
{
    return open(project.search_paths(), project.get_plugin_store());
}

void Display::close()
{
    impl->m_tile_callback_factory.reset();
}

ITileCallbackFactory* Display::get_tile_callback_factory() const
{
    // Null until open() succeeds and again after close(); the display keeps ownership.
    return impl->m_tile_callback_factory.get();
}


//
// DisplayFactory class implementation.
//

auto_release_ptr<Display> DisplayFactory::create(
    const char*         name,
    const ParamArray&   params)
{
    return auto_release_ptr<Display>(new Display(name, params));
}

}   // namespace renderer
