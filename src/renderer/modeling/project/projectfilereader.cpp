#include "renderer/modeling/project/projectfilereader.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/environment/environment.h"
#include "renderer/modeling/project/configuration.h"
#include "renderer/modeling/project/cornellboxproject.h"
#include "renderer/modeling/project/defaultproject.h"
#include "renderer/modeling/project/eventcounters.h"
#include "renderer/modeling/project/loggedeventcounter.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilecontenthandler.h"
#include "renderer/modeling/project/projectfileupdater.h"
#include "renderer/modeling/scene/archiveassembly.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/expansionbudget.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shadernamedfiles.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/pluginstore.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/math/matrix.h"
#include "foundation/math/transform.h"
#include "foundation/platform/timers.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/stopwatch.h"
#include "foundation/utility/string.h"
#include "foundation/utility/xercesc.h"
#include "foundation/utility/zip.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace foundation;
namespace bf = boost::filesystem;

namespace renderer
{

namespace
{
    const char* const BuiltinPrefix = "builtin:";

    //
    // The parser's error handler: logs every diagnostic with its place and counts it in
    // the load's event counters; an error ends the parse.
    //

    class ErrorLoggerAndCounter
      : public ErrorLogger
    {
      public:
        ErrorLoggerAndCounter(const std::string& input_filepath, EventCounters& event_counters)
          : ErrorLogger(global_logger(), input_filepath)
          , m_event_counters(event_counters)
        {
        }

        void warning(const xercesc::SAXParseException& e) override
        {
            ErrorLogger::warning(e);
            m_event_counters.signal_warning();
        }

        void error(const xercesc::SAXParseException& e) override
        {
            ErrorLogger::error(e);
            m_event_counters.signal_error();
            throw xercesc::SAXParseException(e);
        }

        void fatalError(const xercesc::SAXParseException& e) override
        {
            ErrorLogger::fatalError(e);
            m_event_counters.signal_error();
            throw xercesc::SAXParseException(e);
        }

        void resetErrors() override
        {
            m_event_counters.clear();
        }

      private:
        EventCounters& m_event_counters;
    };

    //
    // Packed projects.
    //

    // The archive's only entry whose name ends in ".lanterrow", or empty.
    std::string get_project_filename_from_archive(const std::string& archive_filepath)
    {
        const std::vector<std::string> filenames =
            get_filenames_with_extension_from_zip(archive_filepath, ".lanterrow");

        return filenames.size() == 1 ? filenames[0] : std::string();
    }

    // What the entries of a packed project that the user opens may expand beyond 100 times
    // their compressed sizes, in all: earlier versions deflated whole the images of one
    // colour and the deeply nested project files that go 1000 times, which what is packed
    // now never does. An archive that an archive assembly names has none: the archives
    // that a project names, at every depth, would each bring their own.
    constexpr std::uint64_t OpenedArchiveExpansionAllowance = std::uint64_t(256) << 20;

    // Extracts the archive into the directory and returns the path of the project file
    // there. The directory's former contents are left in place, replaced by the
    // archive's files: nothing that this load did not create is deleted.
    std::string unpack_project(
        const std::string&  archive_filepath,
        const std::string&  project_filename,
        const std::string&  unpacked_directory)
    {
        boost::system::error_code ec;
        if (bf::exists(bf::symlink_status(unpacked_directory, ec)))
        {
            LOG_WARNING(
                global_logger(),
                "reusing the existing directory %s: what the archive does not hold is left there as it was.",
                unpacked_directory.c_str());
        }

        unzip(archive_filepath, unpacked_directory, OpenedArchiveExpansionAllowance);
        return (bf::path(unpacked_directory) / project_filename).string();
    }

    // True when the file's first character, after a UTF-8 byte order mark and white
    // space, opens an XML markup: a project file, whatever its extension.
    bool starts_as_xml(const char* filepath)
    {
        std::string problem;
        std::FILE* file = open_regular_file(filepath, O_RDONLY, "rb", problem);
        if (file == nullptr)
            return false;

        char head[256];
        const std::size_t count = std::fread(head, 1, sizeof(head), file);
        std::fclose(file);

        std::size_t i = count >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        while (i < count && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
            ++i;

        return i < count && head[i] == '<';
    }

    //
    // A folder of our own in the system's temporary directory, lanterrow-<name>-<8 hex
    // digits>, made on demand and removed with everything in it when its owner goes. Its
    // owner holds it locked (flock) while it lives, and marks it as its own (ownfolder.h)
    // once locked, before anything goes into it: the first folder a process makes
    // removes those that processes which were killed left, and nothing else.
    //

    bool is_temporary_directory_name(const std::string& name)
    {
        const std::size_t Prefix = std::strlen("lanterrow-");
        const std::size_t Suffix = std::strlen("-00000000");

        if (name.size() <= Prefix + Suffix || name.compare(0, Prefix, "lanterrow-") != 0 || name[name.size() - Suffix] != '-')
            return false;

        for (std::size_t i = name.size() - Suffix + 1; i < name.size(); ++i)
        {
            if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
                return false;
        }

        return true;
    }

    // Removes the folders of that name, of this user, that carry the mark of their own
    // making and that no process holds locked, through their descriptors. A folder of
    // that name that the user made, copied or unpacked, or that a project shipped, carries
    // no such mark and stays, as does a link of that name, or what is not a folder. Links
    // inside are removed, never followed.
    void remove_abandoned_temporary_directories()
    {
        boost::system::error_code ec;
        const bf::path temporary = bf::temp_directory_path(ec);
        if (ec)
            return;

        const FileDescriptor temporary_fd(::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (temporary_fd.get() < 0)
            return;

        for (const std::string& name : remove_abandoned_own_folders(temporary_fd.get(), is_temporary_directory_name))
        {
            LOG_INFO(
                global_logger(),
                "removed %s, left by a process that ended without removing it.",
                (temporary / name).c_str());
        }
    }

    // Removes the folder at the path that this process made, and holds open, with
    // everything in it, unless another took its place.
    void remove_made_folder(const bf::path& path, const int folder)
    {
        const FileDescriptor parent(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        remove_own_folder(parent.get(), path.filename().string(), folder);
    }

    //
    // The folders alive in the process, by their paths and the descriptors that their
    // owners hold, removed when it exits by a return from main() or by exit(): a script
    // may keep a project to its end without destroying it. Never destroyed, so that
    // holders destroyed after the exit handlers still find it.
    //

    struct LiveFolders
    {
        std::mutex                  m_mutex;
        std::map<std::string, int>  m_folders;
    };

    LiveFolders& live_folders()
    {
        static LiveFolders* const folders = []()
        {
            std::atexit(
                []()
                {
                    LiveFolders& live = live_folders();
                    const std::lock_guard<std::mutex> lock(live.m_mutex);
                    for (const auto& folder : live.m_folders)
                        remove_made_folder(folder.first, folder.second);
                    live.m_folders.clear();
                });
            return new LiveFolders();
        }();
        return *folders;
    }

    [[noreturn]] void throw_filesystem_error(const char* what, const bf::path& path)
    {
        throw bf::filesystem_error(what, path, boost::system::error_code(errno, boost::system::system_category()));
    }
}

//
// The folder of our own in the system's temporary directory that a packed project named
// by an archive assembly is unpacked into. What was read from it opens its files there
// while rendering (textures, for one): it lives while something holds it, and goes with
// everything in it when the last holder lets it go, or when the process exits. Its
// owner holds it locked (flock) while it lives and marks it as its own, so that the
// folders of processes that were killed can be told from those in use and from any
// other: the first folder a process makes removes them.
//

class UnpackedArchive
  : public NonCopyable
{
  public:
    ~UnpackedArchive()
    {
        if (!m_path.empty())
        {
            LiveFolders& live = live_folders();
            const std::lock_guard<std::mutex> lock(live.m_mutex);
            live.m_folders.erase(m_path.string());

            remove_made_folder(m_path, m_lock);
        }

        if (m_lock >= 0)
            ::close(m_lock);
    }

    // Makes the folder, named after the archive, and unpacks the archive into it. Throws
    // boost::filesystem::filesystem_error when the folder cannot be made, and what unzip()
    // throws; the folder then goes with this object.
    void unpack(const char* archive_filepath, const std::string& project_filename)
    {
        static std::once_flag swept;
        std::call_once(swept, remove_abandoned_temporary_directories);

        // Made, locked and marked under a name that is never taken for an abandoned
        // folder's, then given its own name, which replaces nothing.
        const std::string name = bf::path(archive_filepath).filename().string();
        const bf::path path = bf::temp_directory_path() / bf::unique_path("lanterrow-" + name + "-%%%%%%%%");
        const bf::path making = path.string() + ".new";

        if (::mkdir(making.c_str(), 0700) != 0)
            throw_filesystem_error("cannot create a temporary directory", making);

        // Marked once locked: a marked folder that no process holds locked is one whose
        // maker is gone.
        m_lock = ::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX) != 0 || !mark_own_folder(m_lock) ||
            ::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0)
        {
            const int error = errno;
            if (m_lock >= 0)
                ::unlinkat(m_lock, OwnFolderMarkName, 0);
            ::rmdir(making.c_str());
            errno = error;
            throw_filesystem_error("cannot create a temporary directory", path);
        }

        {
            LiveFolders& live = live_folders();
            const std::lock_guard<std::mutex> lock(live.m_mutex);
            live.m_folders[path.string()] = m_lock;
        }

        m_path = path;
        unzip(archive_filepath, m_path.string());
        m_project_filepath = (m_path / project_filename).string();
    }

    // Empty until the archive is unpacked.
    const std::string& get_project_filepath() const
    {
        return m_project_filepath;
    }

  private:
    bf::path        m_path;
    int             m_lock = -1;
    std::string     m_project_filepath;
};

namespace
{
    // The path of the project file of a packed project, unpacked beside the archive, or,
    // for an archive that an archive assembly names (unpacked not null), into a folder of
    // the temporary directory, so that nothing is written beside a file that a project
    // names: the one unpacked already, or a new one; the path itself for any other file;
    // empty after logging why a packed project could not be unpacked. packed tells which.
    std::string resolve_project_filepath(
        const char*                         filepath,
        const char*                         kind,
        std::shared_ptr<UnpackedArchive>*   unpacked,
        bool&                               packed)
    {
        if (unpacked != nullptr && *unpacked != nullptr)
        {
            packed = true;
            return (*unpacked)->get_project_filepath();
        }

        // Nothing here or in the parser would come back from opening a FIFO.
        std::string problem;
        if (!is_regular_or_missing(filepath, problem))
        {
            LOG_ERROR(global_logger(), "cannot read the %s: %s.", kind, problem.c_str());
            packed = false;
            return std::string();
        }

        const ZipFileKind zip_kind = get_zip_file_kind(filepath);
        packed = zip_kind == ZipFileKind::Archive;

        if (!packed)
        {
            // A packed project that does not open would otherwise be read as XML and
            // reported as bad XML at its first byte; a project file that was given the
            // packed extension is still read as one.
            const bool named_packed =
                strcmp_nocase(bf::path(filepath).extension().string().c_str(), ".lanterrowz") == 0;

            if (zip_kind == ZipFileKind::Damaged)
            {
                LOG_ERROR(
                    global_logger(),
                    "%s is a damaged packed %s: its zip archive is cut short or its central directory cannot be read.",
                    filepath,
                    kind);
                return std::string();
            }

            if (named_packed &&
                (zip_kind == ZipFileKind::Empty || (zip_kind == ZipFileKind::NotArchive && !starts_as_xml(filepath))))
            {
                LOG_ERROR(
                    global_logger(),
                    zip_kind == ZipFileKind::Empty
                        ? "%s is not a packed %s (a zip archive): the file is empty."
                        : "%s is not a packed %s (a zip archive).",
                    filepath,
                    kind);
                return std::string();
            }

            return filepath;
        }

        try
        {
            const std::string project_filename = get_project_filename_from_archive(filepath);
            if (project_filename.empty())
            {
                LOG_ERROR(
                    global_logger(),
                    "%s looks like a packed %s file, but it should contain a single *.lanterrow file in order to be valid.",
                    filepath,
                    kind);
                return std::string();
            }

            if (unpacked != nullptr)
            {
                *unpacked = std::make_shared<UnpackedArchive>();
                (*unpacked)->unpack(filepath, project_filename);
                return (*unpacked)->get_project_filepath();
            }

            const std::string unpacked_directory = bf::path(filepath).replace_extension(".unpacked").string();

            LOG_INFO(
                global_logger(),
                "%s appears to be a packed project; unpacking to %s...",
                filepath,
                unpacked_directory.c_str());

            return unpack_project(filepath, project_filename, unpacked_directory);
        }
        catch (const std::exception& e)
        {
            LOG_ERROR(global_logger(), "failed to unpack %s: %s.", filepath, e.what());
            return std::string();
        }
    }

    //
    // Loading.
    //

    // Releases the project unless the parse left it standing.
    auto_release_ptr<Project> parse_project_file(
        auto_release_ptr<Project>   project,
        const char*                 project_filepath,
        const char*                 schema_filepath,
        const int                   options,
        EventCounters&              event_counters,
        ExpansionBudget*            expansion_budget)
    {
        ParseContext context(*project, options, event_counters, expansion_budget, project_filepath);
        const std::unique_ptr<xercesc::ContentHandler> content_handler = create_project_file_content_handler(context);
        ErrorLoggerAndCounter error_handler(project_filepath, event_counters);

        // Project files have no document type: the parser refuses one, and every
        // external resource but the schema.
        const std::unique_ptr<xercesc::SAX2XMLReader> parser = create_restricted_sax2_reader();
        parser->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);

        const std::basic_string<XMLCh> schema_location = transcode(schema_filepath);
        if ((options & ProjectFileReader::OmitProjectSchemaValidation) != 0)
        {
            parser->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
            parser->setFeature(xercesc::XMLUni::fgXercesSchema, false);
        }
        else
        {
            parser->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, true);
            parser->setFeature(xercesc::XMLUni::fgXercesSchema, true);
            parser->setProperty(
                xercesc::XMLUni::fgXercesSchemaExternalNoNameSpaceSchemaLocation,
                const_cast<XMLCh*>(schema_location.c_str()));
        }

        parser->setErrorHandler(&error_handler);
        parser->setContentHandler(content_handler.get());

        LOG_INFO(global_logger(), "loading project file %s...", project_filepath);

        try
        {
            parser->parse(project_filepath);
        }
        catch (const xercesc::SAXParseException&)
        {
            // Logged and counted by the error handler.
            return auto_release_ptr<Project>();
        }
        catch (const xercesc::XMLException& e)
        {
            LOG_ERROR(global_logger(), "while reading %s: %s.", project_filepath, transcode(e.getMessage()).c_str());
            event_counters.signal_error();
            return auto_release_ptr<Project>();
        }
        catch (const std::exception& e)
        {
            // An element handler let it through, or a plug-in could not be loaded.
            context.signal_error(context.m_line, std::string(e.what()) + ".");
            return auto_release_ptr<Project>();
        }

        if (error_handler.get_warning_count() > 0 ||
            error_handler.get_error_count() > 0 ||
            error_handler.get_fatal_error_count() > 0)
        {
            // Without this error the load would report success and return nothing.
            if (!event_counters.has_errors())
            {
                LOG_ERROR(
                    global_logger(),
                    "while reading %s: the project was not loaded because of the parser's warnings.",
                    project_filepath);
                event_counters.signal_error();
            }

            return auto_release_ptr<Project>();
        }

        return project;
    }

    // A project unpacked from an archive (archive_filepath not null) loads no plug-in, and
    // reads its files through search paths of its own, confined to its unpacked directory,
    // even when a caller hands search paths over.
    auto_release_ptr<Project> load_project_file(
        const char*                 project_filepath,
        const char*                 schema_filepath,
        const int                   options,
        EventCounters&              event_counters,
        const SearchPaths*          search_paths,
        ExpansionBudget*            expansion_budget,
        const char*                 archive_filepath)
    {
        auto_release_ptr<Project> project = ProjectFactory::create(project_filepath);
        project->set_path(project_filepath);

        int project_options = options;

        if (archive_filepath != nullptr)
        {
            project->get_plugin_store().refuse_plugins_of_packed_project(archive_filepath);
            project_options &= ~ProjectFileReader::OmitSearchPaths;
        }

        if ((project_options & ProjectFileReader::OmitSearchPaths) != 0)
            project->search_paths() = *search_paths;
        else
        {
            const bf::path directory = bf::absolute(project_filepath).parent_path();
            project->search_paths().set_root_path(directory.string().c_str());
        }

        if (archive_filepath != nullptr)
            project->search_paths().set_confined_to_root(true);

        return parse_project_file(project, project_filepath, schema_filepath, project_options, event_counters, expansion_budget);
    }

    void validate_project(const Project& project, EventCounters& event_counters)
    {
        const auto check = [&event_counters](const bool condition, const char* message)
        {
            if (!condition)
            {
                LOG_ERROR(global_logger(), "%s", message);
                event_counters.signal_error();
            }
        };

        check(project.get_scene() != nullptr, "the project does not define a scene.");

        if (project.get_scene() != nullptr)
            check(!project.get_scene()->cameras().empty(), "the scene does not define any camera.");

        check(project.get_frame() != nullptr, "the project does not define any frame.");

        for (const std::string& missing : ProjectFileReader::describe_missing_configurations(project))
        {
            LOG_ERROR(global_logger(), "%s.", missing.c_str());
            event_counters.signal_error();
        }
    }

    void complete_project(Project& project)
    {
        Scene& scene = *project.get_scene();

        if (scene.get_environment() == nullptr)
            scene.set_environment(EnvironmentFactory::create("environment", ParamArray()));
    }

    void upgrade_project(Project& project, EventCounters& event_counters)
    {
        ProjectFileUpdater().update(project, event_counters);
    }

    bool is_older_format(const Project& project)
    {
        return project.get_format_revision() < Project::CurrentFormatRevision;
    }

    // Warns about the parameters of the configurations that no render setting reads,
    // once the format update has renamed the old ones.
    void check_configurations(const Project& project)
    {
        for (const Configuration& configuration : project.configurations())
        {
            const std::string prefix = "configuration \"" + std::string(configuration.get_name()) + "\": ";
            Configuration::report_unknown_parameters(configuration.get_parameters(), prefix.c_str());
        }
    }

    void postprocess_project(Project& project, EventCounters& event_counters, const int options)
    {
        if (event_counters.has_errors())
            return;

        validate_project(project, event_counters);
        if (event_counters.has_errors())
            return;

        complete_project(project);

        if ((options & ProjectFileReader::OmitProjectFileUpdate) == 0 && is_older_format(project))
            upgrade_project(project, event_counters);

        check_configurations(project);
    }

    struct BuiltinProject
    {
        const char*                 m_name;
        auto_release_ptr<Project>   (*m_create)();
    };

    const BuiltinProject BuiltinProjects[] =
    {
        { "cornell_box", &CornellBoxProjectFactory::create },
        { "default", &DefaultProjectFactory::create }
    };

    auto_release_ptr<Project> construct_builtin_project(const char* project_name, EventCounters& event_counters)
    {
        for (const BuiltinProject& builtin : BuiltinProjects)
        {
            if (std::strcmp(project_name, builtin.m_name) == 0)
                return builtin.m_create();
        }

        LOG_ERROR(global_logger(), "unknown built-in project %s.", project_name);
        event_counters.signal_error();
        return auto_release_ptr<Project>();
    }

    void print_loading_results(
        const char*             project_name,
        const bool              is_builtin,
        const EventCounters&    event_counters,
        const double            loading_time)
    {
        const std::size_t error_count = event_counters.get_error_count();
        const std::size_t warning_count = event_counters.get_warning_count();
        const char* kind = is_builtin ? "built-in project" : "project file";

        if (error_count > 0)
        {
            LOG_ERROR(
                global_logger(),
                "failed to load %s %s (%zu %s, %zu %s).",
                kind,
                project_name,
                error_count,
                plural(error_count, "error", "errors"),
                warning_count,
                plural(warning_count, "warning", "warnings"));
        }
        else
        {
            LOG(
                global_logger(),
                warning_count > 0 ? LogMessage::Warning : LogMessage::Info,
                "successfully loaded %s %s in %s (%zu %s, %zu %s).",
                kind,
                project_name,
                pretty_time(loading_time, 1).c_str(),
                error_count,
                plural(error_count, "error", "errors"),
                warning_count,
                plural(warning_count, "warning", "warnings"));
        }
    }

    // False when the parser library could not be initialised (its context has logged
    // why), or, after logging it, when validation lacks its schema.
    bool can_parse(
        const XercesCContext&   xerces_context,
        const char*             schema_filepath,
        const int               options,
        const char*             kind)
    {
        if (!xerces_context.is_initialized())
            return false;

        if (schema_filepath == nullptr && (options & ProjectFileReader::OmitProjectSchemaValidation) == 0)
        {
            LOG_ERROR(global_logger(), "%s schema validation enabled, but no schema filepath provided.", kind);
            return false;
        }

        return true;
    }

    // Loads the project file, or the one of a packed project, and reports the load;
    // finish(project, event_counters) completes a parsed project. Empty after an error.
    // An archive (unpacked not null) that is packed is read from the folder that unpacked
    // holds, unpacked into it unless it holds one already: what it names is found
    // inside it; what a plain archive names is found through the search paths.
    template <typename Finish>
    auto_release_ptr<Project> load(
        const char*                         filepath,
        const char*                         schema_filepath,
        const int                           options,
        const SearchPaths*                  search_paths,
        ExpansionBudget*                    expansion_budget,
        std::shared_ptr<UnpackedArchive>*   unpacked,
        const char*                         kind,
        const Finish&                       finish)
    {
        // Unpacking is part of the load: what it logs is counted too.
        Stopwatch<DefaultWallclockTimer> stopwatch(0);
        stopwatch.start();
        EventCounters event_counters;
        LoggedEventCounter logged_events(event_counters);

        bool packed;
        const std::string project_filepath = resolve_project_filepath(filepath, kind, unpacked, packed);
        if (project_filepath.empty())
            return auto_release_ptr<Project>();

        const XercesCContext xerces_context(global_logger());
        if (!can_parse(xerces_context, schema_filepath, options, kind))
            return auto_release_ptr<Project>();

        auto_release_ptr<Project> project =
            load_project_file(
                project_filepath.c_str(), schema_filepath, options, event_counters, search_paths, expansion_budget,
                packed ? filepath : nullptr);
        logged_events.update();

        if (project.get() != nullptr)
        {
            finish(*project, event_counters);
            logged_events.update();
        }

        print_loading_results(project_filepath.c_str(), false, event_counters, stopwatch.measure().get_seconds());

        return event_counters.has_errors() ? auto_release_ptr<Project>() : project;
    }
}

auto_release_ptr<Project> ProjectFileReader::read(
    const char*             project_filepath,
    const char*             schema_filepath,
    const int               options)
{
    if (std::strncmp(project_filepath, BuiltinPrefix, std::strlen(BuiltinPrefix)) == 0)
        return load_builtin(project_filepath + std::strlen(BuiltinPrefix));

    // No search paths are handed over here, so the project's own are always used.
    const int read_options = options & ~OmitSearchPaths;

    return
        load(
            project_filepath, schema_filepath, read_options, nullptr, nullptr, nullptr, "project",
            [read_options](Project& project, EventCounters& event_counters)
            {
                postprocess_project(project, event_counters, read_options);
            });
}

namespace
{
    // The project file as its entities are made, without reading their files, for what
    // it names; null for a packed project (reading it would unpack it), or a file that
    // does not parse. As for a packed project, its plug-ins are refused and its search
    // paths confined to its directory: what is looked at runs no code of its own.
    // Nothing is logged.
    auto_release_ptr<Project> load_entities(const char* project_filepath)
    {
        if (get_zip_file_kind(project_filepath) != ZipFileKind::NotArchive)
            return auto_release_ptr<Project>();

        const QuietThreadScope quiet(global_logger());

        const XercesCContext xerces_context(global_logger());
        if (!xerces_context.is_initialized())
            return auto_release_ptr<Project>();

        EventCounters event_counters;
        return
            load_project_file(
                project_filepath, nullptr, ProjectFileReader::OmitReadingMeshFiles | ProjectFileReader::OmitProjectSchemaValidation,
                event_counters, nullptr, nullptr, project_filepath);
    }
}

std::vector<ProjectFileReader::EntityFile> ProjectFileReader::read_entity_files(const char* project_filepath)
{
    std::vector<EntityFile> files;

    const auto_release_ptr<Project> project = load_entities(project_filepath);
    if (project.get() == nullptr)
        return files;

    StringArray collected;
    project->collect_asset_paths(collected);

    std::vector<std::string> paths;
    for (std::size_t i = 0; i < collected.size(); ++i)
        paths.emplace_back(collected[i]);

    // A copy of the project puts what its archives and its shaders name where its search
    // paths find it.
    ShaderNamedFiles shader_files(project->search_paths());
    if (const Scene* scene = project->get_scene())
        shader_files.add(*scene);

    for (const ArchiveName& named : read_archives_names(*project, project->search_paths(), &shader_files))
        paths.push_back(named.m_name);

    // A compiled shader that no search path holds takes no place.
    for (const ShaderNamedFiles::File& file : shader_files.files())
    {
        if (!file.m_path.empty())
            files.push_back(EntityFile{ file.m_name, file.m_path });
    }

    for (const std::string& path : paths)
    {
        try
        {
            files.push_back(EntityFile{ path, project->search_paths().qualify(path.c_str()).c_str() });
        }
        catch (const ExceptionPathOutsideRoot&)
        {
            // The project cannot use it.
        }
    }

    return files;
}

auto_release_ptr<Assembly> ProjectFileReader::read_archive_entities(const char* archive_filepath)
{
    const auto_release_ptr<Project> project = load_entities(archive_filepath);
    if (project.get() == nullptr || project->get_scene() == nullptr)
        return auto_release_ptr<Assembly>();

    AssemblyContainer& assemblies = project->get_scene()->assemblies();
    Assembly* assembly = assemblies.get_by_name("assembly");
    if (assembly == nullptr)
        return auto_release_ptr<Assembly>();

    auto_release_ptr<Assembly> result = assemblies.remove(assembly);
    result->set_parent(nullptr);
    return result;
}

namespace
{
    // Adds the files of the archive assemblies of the group and of the assemblies below
    // it, as they name them.
    void collect_archive_names(const BaseGroup& group, std::vector<std::string>& names)
    {
        for (const Assembly& assembly : group.assemblies())
        {
            if (std::strcmp(assembly.get_model(), ArchiveAssemblyFactory().get_model()) == 0)
            {
                StringArray paths;
                assembly.collect_asset_paths(paths);
                for (std::size_t i = 0; i < paths.size(); ++i)
                    names.emplace_back(paths[i]);
            }
            else if (dynamic_cast<const ProceduralAssembly*>(&assembly) == nullptr)
                collect_archive_names(assembly, names);
        }
    }
}

std::vector<ProjectFileReader::ArchiveName> ProjectFileReader::read_archives_names(
    const Project&      project,
    const SearchPaths&  search_paths,
    ShaderNamedFiles*   shader_files)
{
    std::vector<std::string> archives;
    if (const Scene* scene = project.get_scene())
        collect_archive_names(*scene, archives);

    std::vector<ArchiveName> result;
    std::set<std::string> names;
    std::set<FileIdentity> read;

    // An archive of the project's own file, which renders refuse, adds none.
    FileIdentity own;
    if (project.has_path() && get_file_identity(project.get_path(), own))
        read.insert(own);

    // Xerces builds its tables again at each first initialisation (2.5 ms, most of
    // the read of a small file): kept initialised, the reads are nested.
    std::unique_ptr<XercesCContext> xerces_context;
    if (!archives.empty())
        xerces_context = std::make_unique<XercesCContext>(global_logger());

    while (!archives.empty())
    {
        const std::string archive = archives.back();
        archives.pop_back();

        std::string path;
        try
        {
            path = search_paths.qualify(archive.c_str()).c_str();
        }
        catch (const ExceptionPathOutsideRoot&)
        {
            // The archive assembly cannot read it either.
            continue;
        }

        FileIdentity identity;
        boost::system::error_code ec;
        if (!bf::is_regular_file(path, ec) || !get_file_identity(path.c_str(), identity) || !read.insert(identity).second)
            continue;

        const auto_release_ptr<Assembly> assembly = read_archive_entities(path.c_str());
        if (assembly.get() == nullptr)
            continue;

        StringArray paths;
        assembly->collect_asset_paths(paths);
        for (std::size_t i = 0; i < paths.size(); ++i)
        {
            if (names.insert(paths[i]).second)
                result.push_back(ArchiveName{ paths[i], path });
        }

        if (shader_files != nullptr)
            shader_files->add(*assembly, path.c_str());

        collect_archive_names(*assembly, archives);
    }

    return result;
}

auto_release_ptr<Project> ProjectFileReader::load_builtin(const char* project_name)
{
    Stopwatch<DefaultWallclockTimer> stopwatch(0);
    stopwatch.start();
    EventCounters event_counters;
    LoggedEventCounter logged_events(event_counters);

    auto_release_ptr<Project> project = construct_builtin_project(project_name, event_counters);
    logged_events.update();

    if (project.get() != nullptr)
    {
        postprocess_project(*project, event_counters, Defaults);
        logged_events.update();
    }

    print_loading_results(project_name, true, event_counters, stopwatch.measure().get_seconds());

    return event_counters.has_errors() ? auto_release_ptr<Project>() : project;
}

std::vector<std::string> ProjectFileReader::describe_missing_configurations(const Project& project)
{
    std::vector<std::string> missing;

    if (project.configurations().get_by_name("final") == nullptr)
        missing.emplace_back("the project must define a \"final\" configuration");

    if (project.configurations().get_by_name("interactive") == nullptr)
        missing.emplace_back("the project must define an \"interactive\" configuration");

    return missing;
}

std::string ProjectFileReader::describe_refused_transform(const float time, const Matrix4d& local_to_parent)
{
    if (!std::isfinite(time))
        return "the time " + to_string(time) + " is not a finite number";

    for (std::size_t i = 0; i < 16; ++i)
    {
        if (!std::isfinite(local_to_parent[i]))
            return "the transformation matrix holds " + to_string(local_to_parent[i]) + ", which is not a finite number";
    }

    try
    {
        const Transformd transform(local_to_parent);
    }
    catch (const ExceptionSingularMatrix&)
    {
        return "the transformation matrix is singular";
    }

    return std::string();
}

std::vector<std::string> ProjectFileReader::get_builtin_project_names()
{
    std::vector<std::string> names;

    for (const BuiltinProject& builtin : BuiltinProjects)
        names.push_back(builtin.m_name);

    return names;
}

auto_release_ptr<Assembly> ProjectFileReader::read_archive(
    const char*                         archive_filepath,
    const char*                         schema_filepath,
    const SearchPaths&                  search_paths,
    ExpansionBudget*                    expansion_budget,
    const int                           options,
    PackedProject*                      packed_project)
{
    std::string refusal;
    if (expansion_budget != nullptr && !expansion_budget->begin_archive(archive_filepath, refusal))
    {
        LOG_ERROR(global_logger(), "refusing to read archive file %s again: %s.", archive_filepath, refusal.c_str());
        return auto_release_ptr<Assembly>();
    }

    // A packed file that this expansion unpacked already is read again from its folder.
    std::shared_ptr<UnpackedArchive> unpacked =
        expansion_budget != nullptr ? expansion_budget->find_unpacked_archive(archive_filepath) : nullptr;

    auto_release_ptr<Project> project =
        load(
            archive_filepath, schema_filepath, options | OmitSearchPaths, &search_paths, expansion_budget, &unpacked,
            "archive",
            [options](Project& loaded, EventCounters& event_counters)
            {
                if ((options & OmitProjectFileUpdate) == 0 && !event_counters.has_errors() && is_older_format(loaded))
                    upgrade_project(loaded, event_counters);
            });

    if (project.get() == nullptr)
        return auto_release_ptr<Assembly>();

    if (project->get_scene() == nullptr)
    {
        LOG_ERROR(global_logger(), "archive file %s has no scene, hence no assembly named \"assembly\".", archive_filepath);
        return auto_release_ptr<Assembly>();
    }

    AssemblyContainer& assemblies = project->get_scene()->assemblies();
    Assembly* assembly = assemblies.get_by_name("assembly");
    if (assembly == nullptr)
    {
        std::vector<std::string> names;
        for (const Assembly& other : assemblies)
            names.emplace_back(other.get_name());

        const std::string found =
            names.empty() ? std::string("which holds no assembly") : "whose assemblies are \"" + join(names, "\", \"") + "\"";

        LOG_ERROR(
            global_logger(),
            "archive file %s holds no assembly named \"assembly\" in its scene (%s).",
            archive_filepath,
            found.c_str());
        return auto_release_ptr<Assembly>();
    }

    if (unpacked != nullptr)
    {
        if (expansion_budget != nullptr)
            expansion_budget->add_unpacked_archive(archive_filepath, unpacked);

        if (packed_project != nullptr)
        {
            packed_project->m_folder = unpacked;
            packed_project->m_search_paths = project->search_paths();
        }
    }

    // The scene that held it goes with the rest of the project.
    auto_release_ptr<Assembly> result = assemblies.remove(assembly);
    result->set_parent(nullptr);
    return result;
}

}   // namespace renderer
