/*
 * Keeps one project's plug-ins open, decides which libraries may be opened, and passes the loaded
 * ones to the registered handlers. The public methods lock the mutex and hand over to Impl, whose
 * own methods expect it to be held. A scan collects library paths with find_plugins_in_path, then
 * load_plugins takes them through load_plugin, which checks, opens, initialises and records, and
 * through run_plugin_handlers. Two maps describe the same set of plug-ins: one owns them by path,
 * the other leads from an address to its entry in the first, so they must change together.
 */
#include "renderer/utility/pluginstore.h"

#include "renderer/global/globallogger.h"
#include "renderer/utility/plugin.h"

#include "foundation/platform/path.h"
#include "foundation/platform/sharedlibrary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bf = boost::filesystem;

namespace renderer
{

namespace
{
    using InitializePluginFnType = bool (*)();
    using UninitializePluginFnType = void (*)();

    // The directory that a packed project is unpacked into carries this extension: its
    // contents came out of an archive and are not trusted to run code.
    const char* UnpackedProjectDirectoryExtension = ".unpacked";

    // The first of the path and its parents, canonical, that is an unpacked project
    // directory; empty when there is none.
    bf::path find_unpacked_project_directory(const bf::path& path)
    {
        // The walk starts at the path itself and goes outwards, so the innermost match wins:
        // /a/s.unpacked/lib/x.so is tested as x.so, then lib, then s.unpacked, and gives
        // /a/s.unpacked.
        for (bf::path p = foundation::safe_canonical(path); !p.empty(); p = p.parent_path())
        {
            if (p.extension() == UnpackedProjectDirectoryExtension)
                return p;

            // The parent of a root is the root itself on some forms of paths.
            if (p == p.parent_path())
                break;
        }

        return bf::path();
    }

    // Changes A to Z only, whatever the locale, and leaves other bytes alone: ".DLL" becomes
    // ".dll". The scan uses it to match file extensions regardless of case.
    std::string lower_case_ascii(std::string s)
    {
        for (char& c : s)
        {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }

        return s;
    }
}

struct PluginStore::Impl
{
    // Unloads a plug-in: runs its uninitialisation, then closes its library.
    struct PluginDeleter
    {
        void operator()(Plugin* plugin) const
        {
            LOG_INFO(global_logger(), "unloading plugin %s...", plugin->get_filepath());

            // The function is optional, hence the lookup that does not throw. Its code lives in
            // the library, so it has to run before the delete below closes that library.
            const auto uninitialize_plugin =
                reinterpret_cast<UninitializePluginFnType>(plugin->get_symbol("uninitialize_plugin", true));

            if (uninitialize_plugin != nullptr)
                uninitialize_plugin();

            delete plugin;
        }
    };

    using PluginPtr = std::unique_ptr<Plugin, PluginDeleter>;
    using PluginMap = std::map<std::string, PluginPtr>;
    using PluginMapIterator = PluginMap::iterator;
    using PluginHandlerMap = std::map<std::string, PluginHandlerType>;

    // Guards the members below. It is not recursive, so a handler or plug-in function that called
    // a public method of the store would lock it a second time on the same thread.
    std::mutex                              m_mutex;
    std::string                             m_packed_project;   // refuses every plug-in when not empty
    PluginHandlerMap                        m_plugin_handlers;
    // Owns the plug-ins. The key is the path text as given, not made canonical, so "x.so" and
    // "./x.so" are separate entries.
    PluginMap                               m_plugins_by_path;
    // Lets unload_plugin find the owning entry from an address. Storing iterators works because a
    // std::map keeps them valid while other entries are added or removed.
    std::map<Plugin*, PluginMapIterator>    m_plugins_by_address;

    void unload_all_plugins()
    {
        LOG_INFO(global_logger(), "unloading all plugins...");

        // The address map goes first since it holds iterators into the path map; clearing the path
        // map then runs the deleter on each plug-in.
        m_plugins_by_address.clear();
        m_plugins_by_path.clear();
    }

    Plugin* load_plugin(const char* filepath)
    {
        // This lookup precedes the refusal checks, so a plug-in loaded earlier is still returned
        // after the store has been told to refuse new ones.
        const auto it = m_plugins_by_path.find(filepath);
        if (it != m_plugins_by_path.end())
        {
            LOG_DEBUG(global_logger(), "plugin %s already loaded.", filepath);
            return it->second.get();
        }

        // Both refusals are settled before the library is opened, because opening a shared library
        // can already run its static initialisers. The packed project is named first when both
        // reasons apply; an empty reason means that loading may go on.
        const bf::path unpacked_directory = find_unpacked_project_directory(filepath);
        const std::string reason =
            !m_packed_project.empty() ? "the project comes from the packed project " + m_packed_project :
            !unpacked_directory.empty() ? "the file lies inside the unpacked project directory " + unpacked_directory.string() :
            std::string();

        if (!reason.empty())
        {
            LOG_WARNING(global_logger(), "not loading plugin %s since %s.", filepath, reason.c_str());
            throw foundation::ExceptionCannotLoadSharedLib(filepath, reason.c_str());
        }

        LOG_WARNING(global_logger(), "loading plugin %s...", bf::absolute(filepath).string().c_str());

        // From here the deleter owns the plug-in, so leaving early also closes the library.
        PluginPtr plugin(new Plugin(filepath));

        const auto initialize_plugin =
            reinterpret_cast<InitializePluginFnType>(plugin->get_symbol("initialize_plugin", true));

        // A plug-in without this function counts as initialised. On refusal neither map has been
        // touched yet, and the caller gets null rather than an exception.
        if (initialize_plugin != nullptr && !initialize_plugin())
        {
            LOG_WARNING(global_logger(), "plugin %s failed to initialize itself.", filepath);
            return nullptr;
        }

        // Taken before the move below, which leaves the local pointer empty.
        Plugin* plugin_ptr = plugin.get();
        const PluginMapIterator entry = m_plugins_by_path.emplace(filepath, std::move(plugin)).first;
        m_plugins_by_address.emplace(plugin_ptr, entry);

        LOG_DEBUG(global_logger(), "plugin %s successfully loaded and initialized.", filepath);

        return plugin_ptr;
    }

    void run_plugin_handlers(Plugin* plugin) const
    {
        for (const auto& handler : m_plugin_handlers)
        {
            // Exporting an entry point is how a plug-in opts in to a handler, so a missing symbol
            // is normal and skips just that handler. One plug-in may match several handlers.
            void* plugin_entry_point = plugin->get_symbol(handler.first.c_str(), true);

            if (plugin_entry_point != nullptr)
                handler.second(plugin, plugin_entry_point);
        }
    }

    Plugin* load_plugin_and_run_handlers(const char* filepath)
    {
        // An already loaded plug-in comes back from here too, so asking for the same path again
        // runs the handlers on it again. It is recorded before they run, so an exception from a
        // handler leaves it in the store.
        Plugin* plugin = load_plugin(filepath);

        if (plugin != nullptr)
            run_plugin_handlers(plugin);

        return plugin;
    }

    // The shared libraries of one directory, not of its sub-directories. A missing
    // directory, or one inside an unpacked project directory, gives none, with a warning.
    void find_plugins_in_path(const bf::path& path, std::vector<std::string>& filepaths) const
    {
        const bf::path directory = foundation::safe_canonical(path);

        // With an error code, a path that cannot be examined counts as no directory instead of
        // throwing.
        boost::system::error_code ec;
        if (!bf::is_directory(directory, ec))
        {
            LOG_WARNING(
                global_logger(),
                "not scanning %s for plugins since it doesn't exist or it isn't a directory.",
                directory.string().c_str());
            return;
        }

        // Checked for the whole directory here because load_plugin would throw on the first
        // library in it, which would end a scan of several paths.
        const bf::path unpacked_directory = find_unpacked_project_directory(directory);
        if (!unpacked_directory.empty())
        {
            LOG_WARNING(
                global_logger(),
                "not scanning %s for plugins since it lies inside the unpacked project directory %s.",
                directory.string().c_str(),
                unpacked_directory.string().c_str());
            return;
        }

        LOG_INFO(global_logger(), "scanning %s for plugins...", directory.string().c_str());

        const std::string plugin_extension = foundation::SharedLibrary::get_default_file_extension();

        // The order in which a directory lists its files is unspecified, so plug-ins must not
        // depend on being loaded in a given order.
        for (bf::directory_iterator i(directory), e; i != e; ++i)
        {
            const bf::path& filepath = i->path();

            // The status follows symbolic links, so a link to a regular file is accepted and a
            // dangling one is skipped.
            if (bf::is_regular_file(bf::status(filepath, ec)) &&
                lower_case_ascii(filepath.extension().string()) == plugin_extension)
                filepaths.push_back(filepath.string());
        }
    }

    // Loads the plug-ins found, or names them all in one warning when plug-ins are refused.
    void load_plugins(const std::vector<std::string>& filepaths)
    {
        if (m_packed_project.empty())
        {
            // A null result, from a plug-in that refused to initialise, is ignored and the loop
            // goes on; an exception leaves the loop.
            for (const std::string& filepath : filepaths)
                load_plugin_and_run_handlers(filepath.c_str());
            return;
        }

        if (filepaths.empty())
            return;

        std::string list;
        for (const std::string& filepath : filepaths)
            list += (list.empty() ? "" : ", ") + filepath;

        LOG_WARNING(
            global_logger(),
            "not loading %s %s since the project comes from the packed project %s, which may not run native code.",
            foundation::plural(filepaths.size(), "plugin", "plugins"),
            list.c_str(),
            m_packed_project.c_str());
    }
};

PluginStore::PluginStore()
  : impl(new Impl())
{
}

PluginStore::~PluginStore()
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    impl->unload_all_plugins();
    impl->m_plugin_handlers.clear();
}

void PluginStore::register_plugin_handler(const char* entry_point_name, const PluginHandlerType& plugin_handler)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    // Plug-ins loaded earlier are not handed to the new handler here; it receives them only if
    // they are requested again.
    impl->m_plugin_handlers.emplace(entry_point_name, plugin_handler);
}

Plugin* PluginStore::load_plugin(const char* filepath)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    return impl->load_plugin_and_run_handlers(filepath);
}

void PluginStore::unload_plugin(Plugin* plugin)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    // The address is only compared, not followed, so null or an unknown pointer simply finds
    // nothing.
    const auto it = impl->m_plugins_by_address.find(plugin);
    if (it == impl->m_plugins_by_address.end())
        return;

    // The iterator is copied out first, since erasing the address entry destroys it. Erasing the
    // path entry then unloads the plug-in, after which the caller's pointer is dangling.
    const Impl::PluginMapIterator entry = it->second;
    impl->m_plugins_by_address.erase(it);
    impl->m_plugins_by_path.erase(entry);
}

void PluginStore::unload_all_plugins()
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    impl->unload_all_plugins();
}

void PluginStore::refuse_plugins_of_packed_project(const char* archive_filepath)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    // The text doubles as the switch, so it must not be empty for the refusal to take effect.
    // Plug-ins already loaded stay loaded.
    impl->m_packed_project = archive_filepath;
}

void PluginStore::load_all_plugins_from_paths(const foundation::SearchPaths& search_paths)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    // Plug-ins are loaded path by path, so that a library that cannot be opened ends
    // the scan; refused ones are all named at the end.
    const bool refusing = !impl->m_packed_project.empty();
    std::vector<std::string> filepaths;

    for (std::size_t i = 0, e = search_paths.get_path_count(); i < e; ++i)
    {
        bf::path path(search_paths.get_path(i));

        // With the root path /proj, "plugins" becomes /proj/plugins, while /opt/plugins is kept as
        // it is.
        if (!path.has_root_directory() && search_paths.has_root_path())
            path = bf::path(search_paths.get_root_path().c_str()) / path;

        impl->find_plugins_in_path(path, filepaths);

        if (!refusing)
        {
            impl->load_plugins(filepaths);
            // The search appends to the list, so without this the next path would load the earlier
            // libraries again. When refusing, the list is left to grow for the single warning
            // below.
            filepaths.clear();
        }
    }

    if (refusing)
        impl->load_plugins(filepaths);
}

void PluginStore::load_all_plugins_from_path(const char* path)
{
    std::lock_guard<std::mutex> lock(impl->m_mutex);

    std::vector<std::string> filepaths;
    impl->find_plugins_in_path(path, filepaths);
    impl->load_plugins(filepaths);
}

}   // namespace renderer
