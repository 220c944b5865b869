#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <functional>
#include <memory>

namespace foundation { class SearchPaths; }
namespace renderer { class Plugin; }

namespace renderer
{

//
// The plug-ins loaded for one project, keyed by file path, and the handlers that are
// given every loaded plug-in exporting their entry point.
//
// Loading a plug-in runs its optional "initialize_plugin" (false refuses the load),
// then, in byte-wise order of the entry-point names, every handler whose entry point
// the plug-in exports. Unloading runs its optional "uninitialize_plugin" before the
// library is closed. Each load is logged at warning level with the plug-in's full path
// before the library is opened. A plug-in is never loaded from inside a directory
// unpacked from a packed project, and a store told that its project came from a packed
// project loads none at all.
//
// Every public operation holds the store's one mutex for its whole duration; plug-in
// functions and handlers run under it and must not call back into the store.
//

class PluginStore
  : public foundation::NonCopyable
{
  public:
    // Receives the loaded plug-in and the address of the entry point it exports.
    using PluginHandlerType = std::function<void (Plugin* plugin, void* plugin_entry_point)>;

    PluginStore();

    // Unloads every plug-in, then drops the handlers.
    ~PluginStore();

    // A name registered before keeps its first handler.
    void register_plugin_handler(const char* entry_point_name, const PluginHandlerType& plugin_handler);

    // From now on opens no shared library: the project came from the packed project
    // (the archive's path), a form in which projects are shared. Scans then name in one
    // warning the libraries they would have loaded.
    void refuse_plugins_of_packed_project(const char* archive_filepath);

    // Loads the plug-in (once per path text) and runs the handlers on it. Returns null
    // when the plug-in refused to initialise. Throws foundation::ExceptionCannotLoadSharedLib
    // when the library cannot be opened, lies inside an unpacked project directory or
    // the store refuses plug-ins.
    Plugin* load_plugin(const char* filepath);

    // Unloads a plug-in that this store returned and still holds; any other address
    // leaves the store unchanged.
    void unload_plugin(Plugin* plugin);

    void unload_all_plugins();

    // Loads the shared libraries of every search path, a relative path being taken under
    // the search paths' root path when they have one. A library that cannot be opened
    // throws and ends the scan; those loaded before stay loaded.
    void load_all_plugins_from_paths(const foundation::SearchPaths& search_paths);

    // Loads the shared libraries of one directory, not of its sub-directories. A missing
    // directory, or one inside an unpacked project directory, is skipped with a warning.
    void load_all_plugins_from_path(const char* path);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace renderer
