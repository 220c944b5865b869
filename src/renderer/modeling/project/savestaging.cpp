#include "renderer/modeling/project/savestaging.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/projectfilereader.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/folderentries.h"
#include "foundation/platform/ownfolder.h"
#include "foundation/platform/path.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/string.h"
#include "foundation/utility/xercesc.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bf = boost::filesystem;
using namespace foundation;

namespace renderer
{

namespace
{
    const char* const FolderSuffix = ".unfinished-save";
    const char* const InterimSuffix = ".interim";
    const char* const StagedFilesName = "files";        // the staged files, at their relative paths
    const char* const PackedFilesName = "project";      // the files of a packed project
    const char* const MovingName = "moving";            // the second name of a staged file on its way out
    const char* const RecordName = ".lanterrow-places"; // what the places of the staged files held before step 1
    const char* const FreePlace = "free";               // in the record: nothing was there

    // True for a relative name that climbs no folder: one that names the same place below
    // any folder it is joined to.
    bool is_plain_relative_name(const std::string& name)
    {
        const bf::path path(name);
        return
            !path.empty() &&
            !path.has_root_path() &&
            std::none_of(path.begin(), path.end(), [](const bf::path& element) { return element == ".."; });
    }

    // The length of "<8 hex digits>.unfinished-save" and the dot before it.
    std::size_t staging_suffix_size()
    {
        return 1 + 8 + std::strlen(FolderSuffix);
    }

    // True for the name of a folder of a save of some file: "<file name>.<8 hex digits>.unfinished-save".
    bool is_any_staging_name(const std::string& name)
    {
        const std::string suffix = FolderSuffix;
        if (name.size() <= staging_suffix_size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;

        const std::size_t dot = name.size() - staging_suffix_size();
        if (name[dot] != '.')
            return false;

        for (std::size_t i = dot + 1; i < dot + 9; ++i)
        {
            const char c = name[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }

        return true;
    }

    // True for the name of a folder of a save of the file.
    bool is_staging_name(const std::string& name, const std::string& filename)
    {
        return
            name.size() == filename.size() + staging_suffix_size() &&
            name.compare(0, filename.size(), filename) == 0 &&
            is_any_staging_name(name);
    }

    [[noreturn]] void throw_error(const char* what, const bf::path& path, const int error)
    {
        throw bf::filesystem_error(what, path, boost::system::error_code(error, boost::system::system_category()));
    }

    // The form in which saves tell places apart: the relative path lexically normal, without
    // the "." elements that lead it, which lexically_normal() keeps ("./tri.obj"). A path
    // ending in a separator keeps its last ".".
    std::string normal_place(const bf::path& relative_path)
    {
        const bf::path normal = relative_path.lexically_normal();

        bf::path::iterator i = normal.begin();
        while (i != normal.end() && *i == "." && std::next(i) != normal.end())
            ++i;

        bf::path place;
        for (; i != normal.end(); ++i)
            place /= *i;

        return place.generic_string();
    }

    // What a record keeps of a file (or a link) that a staged file replaces: its device,
    // inode and size, and the times its content and its status last changed, in nanoseconds.
    // Any change to the file, or another file in its place, gives another identity.
    std::string describe_identity(const struct stat& status)
    {
        const auto nanoseconds = [](const timespec& time)
        {
            return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
        };

        return
            std::to_string(static_cast<unsigned long long>(status.st_dev)) + " " +
            std::to_string(static_cast<unsigned long long>(status.st_ino)) + " " +
            std::to_string(static_cast<long long>(status.st_size)) + " " +
            std::to_string(nanoseconds(status.st_mtim)) + " " +
            std::to_string(nanoseconds(status.st_ctim));
    }

    // What lies at the path, as a record keeps it: FreePlace, or the identity of the file.
    std::string identify_place(const bf::path& path)
    {
        struct stat status;
        if (::lstat(path.c_str(), &status) == 0)
            return describe_identity(status);

        if (errno != ENOENT)
            throw_error("cannot examine the file", path, errno);

        return FreePlace;
    }

    // The lock of the directory that holds the project file (open), over the steps that
    // change what lies beside it: two saves of the same project take turns. The lock goes
    // with a descriptor of its own, and with the process when it dies. Where the file
    // system has no locks, they go on without.
    class ProjectDirectoryLock
      : public NonCopyable
    {
      public:
        explicit ProjectDirectoryLock(const int directory)
          : m_fd(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        {
            while (m_fd.get() >= 0 && ::flock(m_fd.get(), LOCK_EX) != 0 && errno == EINTR)
                continue;
        }

      private:
        const FileDescriptor m_fd;
    };

    bf::path parent_directory(const bf::path& filepath)
    {
        const bf::path parent = filepath.parent_path();
        return parent.empty() ? bf::path(".") : parent;
    }

    // The folder that holds the file at the relative path below the folder of the folders,
    // whose path is folder_path (ParentFolders::open()); throws naming it when it cannot be
    // opened.
    int open_parent_folder(ParentFolders& folders, const bf::path& folder_path, const std::string& relative_path)
    {
        const int fd = folders.open(relative_path);
        if (fd < 0)
        {
            throw_error(
                "cannot make or open the folder, or a link or a file stands there",
                folder_path / bf::path(relative_path).parent_path(),
                errno);
        }

        return fd;
    }


    //
    // Removal of what saves stage, never through a link.
    //

    enum class Kind
    {
        File,
        Folder,
        Any         // a regular file or a folder
    };

    // What a save removes of the entry at that path when it is of the kind, and, for a
    // folder, of what it holds: its regular files and folders, but for the paths
    // (relative to the project's directory, as the entry's is) that keep holds. Links and
    // other kinds of files stay, and so does what lies at a path no save makes, longer
    // than the system takes: a save names what it stages by its whole path.
    EntryFilter staged_filter(const std::string& path, const Kind kind, const std::set<std::string>& keep)
    {
        return
            [path, kind, &keep](const std::string& entry_path, const struct stat& status)
            {
                const Kind entry_kind = entry_path == path ? kind : Kind::Any;
                return
                    entry_path.size() < PATH_MAX &&
                    keep.count(entry_path) == 0 &&
                    ((S_ISREG(status.st_mode) && entry_kind != Kind::Folder) ||
                     (S_ISDIR(status.st_mode) && entry_kind != Kind::File));
            };
    }

    // Removes the entry of the folder as staged_filter() tells. True when it is gone.
    bool remove_entry(
        const int                       folder,
        const std::string&              name,
        const Kind                      kind,
        std::string&                    relative_path,
        const std::set<std::string>&    keep)
    {
        return foundation::remove_entry(folder, name, relative_path, staged_filter(relative_path, kind, keep));
    }

    // Removes from the staging folder (open, named folder_name in the directory) what a
    // save of the file stages there, then its record and its mark, and the folder, when
    // nothing else is left in it. True when the folder is gone.
    bool remove_staged(
        const int                       directory,
        const std::string&              folder_name,
        const int                       folder,
        const std::string&              filename,
        const std::set<std::string>&    keep)
    {
        const std::pair<std::string, Kind> staged_entries[] =
        {
            { filename, Kind::File },
            { filename + InterimSuffix, Kind::File },
            { MovingName, Kind::File },
            { StagedFilesName, Kind::Folder },
            { PackedFilesName, Kind::Folder }
        };

        for (const auto& entry : staged_entries)
        {
            std::string relative_path = folder_name + "/" + entry.first;
            remove_entry(folder, entry.first, entry.second, relative_path, keep);
        }

        // The record and the mark go last, once nothing else is left: a folder that keeps
        // anything keeps its mark, and a later save still removes what it can of it.
        const std::vector<std::string> left = read_entry_names(folder);
        if (std::all_of(left.begin(), left.end(), [](const std::string& name) { return name == RecordName || name == OwnFolderMarkName; }))
        {
            for (const char* name : { RecordName, OwnFolderMarkName })
            {
                std::string relative_path = folder_name + "/" + name;
                if (!remove_entry(folder, name, Kind::File, relative_path, keep))
                    break;
            }
        }

        struct stat status;
        return ::fstat(folder, &status) == 0 && remove_empty_folder(directory, folder_name, status);
    }

    // True for the folder that a save killed as it made it leaves: empty, or holding an
    // empty mark. It holds nothing to lose.
    bool holds_no_data(const int folder)
    {
        for (const std::string& name : read_entry_names(folder))
        {
            struct stat status;
            if (name != OwnFolderMarkName ||
                ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(status.st_mode) ||
                status.st_size != 0)
                return false;
        }

        return true;
    }

    // What the save whose folder, in the open directory of the project file, has that name
    // recorded of the places its staged files take, by place; nothing when no save of this
    // program and this user made the folder (a folder shipped, copied or made by hand or by
    // another user, a link).
    std::map<std::string, std::string> read_record(const int directory, const std::string& folder_name)
    {
        std::map<std::string, std::string> places;

        const FileDescriptor folder(::openat(directory, folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folder.get() < 0 || !is_own_folder(folder.get()))
            return places;

        const FileDescriptor record(::openat(folder.get(), RecordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status;
        std::string text;
        if (record.get() < 0 ||
            ::fstat(record.get(), &status) != 0 ||
            !S_ISREG(status.st_mode) ||
            !read_rest_of_file(record.get(), text))
            return places;

        // Pairs of a place and what was there, each ended by a null character.
        std::size_t begin = 0;
        while (true)
        {
            const std::size_t place_end = text.find('\0', begin);
            const std::size_t end = place_end == std::string::npos ? place_end : text.find('\0', place_end + 1);
            if (end == std::string::npos)
                break;

            places[text.substr(begin, place_end - begin)] = text.substr(place_end + 1, end - place_end - 1);
            begin = end + 1;
        }

        return places;
    }


    //
    // The paths that a project file names.
    //

    // Collects the values of the parameters of a project file.
    class ParameterValueCollector
      : public xercesc::DefaultHandler
    {
      public:
        explicit ParameterValueCollector(std::vector<std::string>& values)
          : m_values(values)
          , m_parameter(transcode("parameter"))
          , m_value(transcode("value"))
        {
        }

        void startElement(
            const XMLCh* const              /*uri*/,
            const XMLCh* const              localname,
            const XMLCh* const              /*qname*/,
            const xercesc::Attributes&      attributes) override
        {
            if (m_parameter.compare(localname) != 0)
                return;

            if (const XMLCh* value = attributes.getValue(m_value.c_str()))
                m_values.push_back(transcode(value));
        }

      private:
        std::vector<std::string>&       m_values;
        const std::basic_string<XMLCh>  m_parameter;
        const std::basic_string<XMLCh>  m_value;
    };

    std::vector<std::string> read_parameter_values(const bf::path& project_filepath)
    {
        std::vector<std::string> values;

        const XercesCContext context;
        if (!context.is_initialized())
            return values;

        try
        {
            const std::unique_ptr<xercesc::SAX2XMLReader> reader = create_restricted_sax2_reader();
            ParameterValueCollector collector(values);
            reader->setContentHandler(&collector);
            reader->setErrorHandler(&collector);
            reader->parse(project_filepath.c_str());
        }
        catch (...)
        {
            // A damaged file names what precedes the damage.
        }

        return values;
    }

    // The name that a project gives, as a path relative to one of the forms of its
    // directory, lexically normal; empty when it leads out of it.
    std::string relative_name(const std::string& name, const std::vector<bf::path>& directories)
    {
        const bf::path path = bf::path(name).lexically_normal();

        for (const bf::path& directory : directories)
        {
            const bf::path relative(normal_place(path.is_absolute() ? path.lexically_relative(directory) : path));

            if (!relative.empty() && !relative.is_absolute() && *relative.begin() != ".." && relative != ".")
                return relative.generic_string();
        }

        return std::string();
    }

    // The forms of the directory that the names a project gives may begin with.
    std::vector<bf::path> directory_forms(const bf::path& directory)
    {
        std::vector<bf::path> directories = { bf::absolute(directory).lexically_normal() };
        boost::system::error_code ec;
        const bf::path canonical = bf::canonical(directory, ec);
        if (!ec)
            directories.push_back(canonical);

        return directories;
    }

    // The names, as paths relative to the directory and lexically normal, of those that
    // lie inside it.
    std::set<std::string> relative_names(const std::vector<std::string>& names, const bf::path& directory)
    {
        const std::vector<bf::path> directories = directory_forms(directory);

        std::set<std::string> paths;
        for (const std::string& name : names)
        {
            const std::string path = relative_name(name, directories);
            if (!path.empty())
                paths.insert(path);
        }

        return paths;
    }

    // The paths inside the directory that any parameter of a project file beside the file
    // (itself and every regular file "*.lanterrow" there) names, whatever the parameter: a
    // file that a project may use. What precedes a parse error of a damaged file counts.
    std::set<std::string> read_paths_named_beside(const bf::path& directory, const std::string& filename)
    {
        std::vector<std::string> values = read_parameter_values(directory / filename);

        boost::system::error_code ec;
        for (bf::directory_iterator i(directory, ec), e; !ec && i != e; i.increment(ec))
        {
            const bf::path& path = i->path();
            boost::system::error_code status_ec;
            if (path.filename() != filename &&
                strcmp_nocase(path.extension().string().c_str(), ".lanterrow") == 0 &&
                bf::is_regular_file(path, status_ec))
            {
                const std::vector<std::string> file_values = read_parameter_values(path);
                values.insert(values.end(), file_values.begin(), file_values.end());
            }
        }

        return relative_names(values, directory);
    }

    // Removes from the folders that killed saves of the file left beside it, in the open
    // directory, those that bear the mark of the program's own or hold nothing, what a save
    // stages there, keeping what any project file beside names. Never throws.
    void remove_leftovers(const bf::path& directory, const int directory_fd, const std::string& filename)
    {
        try
        {
            std::vector<std::string> folders;
            for (const std::string& name : read_entry_names(directory_fd))
            {
                if (is_staging_name(name, filename))
                    folders.push_back(name);
            }

            std::set<std::string> named;
            bool named_read = false;

            for (const std::string& name : folders)
            {
                const bf::path folder_path = directory / name;

                // Neither a link nor a folder that a save in progress holds.
                const FileDescriptor folder(::openat(directory_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (folder.get() < 0 || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
                    continue;

                if (!is_own_folder(folder.get()) && !holds_no_data(folder.get()))
                {
                    LOG_INFO(
                        global_logger(),
                        "kept %s, named like the folder of an interrupted save: no save made it.",
                        folder_path.string().c_str());
                    continue;
                }

                if (!named_read)
                {
                    named = read_paths_named_beside(directory, filename);
                    named_read = true;
                }

                if (remove_staged(directory_fd, name, folder.get(), filename, named))
                    LOG_INFO(global_logger(), "removed %s, left by an interrupted save.", folder_path.string().c_str());
                else
                {
                    LOG_INFO(
                        global_logger(),
                        "kept %s, left by an interrupted save: it holds files that a project file beside names, or that no save stages.",
                        folder_path.string().c_str());
                }
            }
        }
        catch (const std::exception& e)
        {
            LOG_WARNING(
                global_logger(),
                "could not remove what interrupted saves of %s left: %s.",
                (directory / filename).string().c_str(),
                e.what());
        }
    }
}

SaveStaging::ExceptionPlaceTaken::ExceptionPlaceTaken(const std::string& path)
  : Exception(
        ("a file that the project file being replaced does not name took the place of a new file while it was written: " +
         path).c_str())
{
}

SaveStaging::SaveStaging(const bf::path& filepath, const SaveStaging* packing)
  : m_directory(parent_directory(filepath))
  , m_filename(filepath.filename().string())
  , m_path(m_directory / (m_filename + bf::unique_path(".%%%%%%%%").string() + FolderSuffix))
  , m_directory_fd(
        packing != nullptr
            ? packing->open_packed_files_folder()
            : FileDescriptor(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
  , m_final_folders(packing != nullptr ? FolderMaking::Private : FolderMaking::Shared)
  , m_folder(m_directory_fd.get() >= 0 ? make_private_folder(m_directory_fd.get(), m_path.filename().string()) : -1)
  , m_staged_folders(m_folder.get(), FolderMaking::Private)
  , m_created(false)
  , m_creation_error(m_folder.get() < 0 ? errno : 0)
  , m_keep(false)
  , m_names_read(false)
{
    if (m_folder.get() < 0)
        return;

    m_created = true;

    // The lock tells a save in progress from a killed one; where the file system has no
    // locks, saves go on without.
    ::flock(m_folder.get(), LOCK_EX | LOCK_NB);

    // Marked before anything goes in: a later save trusts what the folder records only then.
    if (!mark_own_folder(m_folder.get()))
    {
        m_creation_error = errno;
        remove_folder();
    }
}

SaveStaging::~SaveStaging()
{
    if (!m_keep)
        remove_folder();
}

bool SaveStaging::is_created() const
{
    return m_created;
}

int SaveStaging::get_creation_error() const
{
    return m_creation_error;
}

bf::path SaveStaging::get_packed_files_directory() const
{
    return m_path / PackedFilesName;
}

void SaveStaging::make_packed_files_folder() const
{
    const FileDescriptor folder(make_private_folder(m_folder.get(), PackedFilesName));
    if (folder.get() < 0)
        throw_error("cannot make the folder", get_packed_files_directory(), errno);
}

FileDescriptor SaveStaging::open_packed_files_folder() const
{
    return FileDescriptor(::openat(m_folder.get(), PackedFilesName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

const bf::path& SaveStaging::get_directory() const
{
    return m_directory;
}

std::string SaveStaging::get_file_path() const
{
    return (m_path / m_filename).string();
}

std::string SaveStaging::get_interim_file_path() const
{
    return (m_path / (m_filename + InterimSuffix)).string();
}

std::string SaveStaging::get_staged_prefix() const
{
    return m_path.filename().string() + "/" + StagedFilesName + "/";
}

int SaveStaging::create_file() const
{
    return create_new_file(m_folder.get(), m_filename.c_str());
}

int SaveStaging::create_interim_file() const
{
    return create_new_file(m_folder.get(), (m_filename + InterimSuffix).c_str());
}

bool SaveStaging::may_take(const std::string& relative_path, const Replacing replacing, const std::string& name)
{
    const std::string place = normal_place(relative_path);
    if (place == m_filename)
        return false;

    if (!check_folders_on_the_way(m_directory, place))
        return true;

    struct stat status;
    const bf::path path = m_directory / place;
    if (::lstat(path.c_str(), &status) != 0)
    {
        if (errno == ENOENT)
            return true;
        throw_error("cannot examine the file", path, errno);
    }

    if (S_ISDIR(status.st_mode))
        return false;

    read_replaced_names();

    // A file that a killed save staged replaces only what that save recorded: any project
    // file may name the user's files beside it, by any path. Any other replaces a file
    // that the project file being replaced names by the name that the new one gives it,
    // not one that it reaches by another (through "..", a search path or an absolute path).
    if (replacing == Replacing::ProjectFiles)
    {
        const auto replaced = m_replaced_names.find(place);
        if (replaced != m_replaced_names.end() && replaced->second.count(normal_place(name.empty() ? place : name)) > 0)
            return true;
    }

    return holds_recorded_file(place, status);
}

void SaveStaging::read_replaced_names()
{
    if (m_names_read)
        return;

    m_names_read = true;

    const bf::path destination = m_directory / m_filename;
    if (!bf::is_regular_file(destination))
        return;

    const std::vector<bf::path> directories = directory_forms(m_directory);
    for (const ProjectFileReader::EntityFile& file : ProjectFileReader::read_entity_files(destination.c_str()))
    {
        const std::string path = relative_name(file.m_path, directories);
        if (path.empty())
            continue;

        const auto replaced = m_replaced_names.emplace(path, std::set<std::string>());
        if (is_plain_relative_name(file.m_name))
            replaced.first->second.insert(normal_place(file.m_name));
        if (!replaced.second)
            continue;

        // A file staged by a save of the file, which takes a place beside it.
        const std::string folder = path.substr(0, path.find('/'));
        const std::string unstaged = get_unstaged_path(path);
        if (!unstaged.empty() && is_staging_name(folder, m_filename))
        {
            if (m_records.count(folder) == 0)
                m_records[folder] = read_record(m_directory_fd.get(), folder);

            m_staged_places.emplace(unstaged, path);
        }
    }
}

bool SaveStaging::holds_recorded_file(const std::string& place, const struct stat& status) const
{
    const auto staged_files = m_staged_places.equal_range(place);
    for (auto i = staged_files.first; i != staged_files.second; ++i)
    {
        const std::string& staged = i->second;
        const std::map<std::string, std::string>& record = m_records.at(staged.substr(0, staged.find('/')));
        const auto recorded = record.find(place);
        if (recorded == record.end())
            continue;

        // The file that the killed save found there, unchanged.
        if (recorded->second == describe_identity(status))
            return true;

        // The staged file, that the killed save put there (a copy where the file system
        // has no hard links).
        struct stat staged_status;
        const bf::path staged_path = m_directory / staged;
        if (S_ISREG(status.st_mode) &&
            ::lstat(staged_path.c_str(), &staged_status) == 0 &&
            S_ISREG(staged_status.st_mode) &&
            ((staged_status.st_dev == status.st_dev && staged_status.st_ino == status.st_ino) ||
             have_same_content(staged_path.c_str(), (m_directory / place).c_str())))
            return true;
    }

    return false;
}

std::string SaveStaging::get_unstaged_path(const std::string& relative_path)
{
    const bf::path path(normal_place(relative_path));
    if (path.has_root_path())
        return std::string();

    bf::path::iterator i = path.begin();
    if (i == path.end() || !is_any_staging_name(i->string()) || ++i == path.end() || *i != StagedFilesName)
        return std::string();

    bf::path unstaged;
    for (++i; i != path.end(); ++i)
        unstaged /= *i;

    // A folder's path ends with ".".
    return unstaged.filename_is_dot() ? std::string() : unstaged.generic_string();
}

std::string SaveStaging::get_place(const std::string& relative_path)
{
    return normal_place(relative_path);
}

SaveStaging::StagedFile SaveStaging::stage_file(const std::string& relative_path, const Replacing replacing, const std::string& name)
{
    const std::string place = normal_place(relative_path);
    const std::string staged = std::string(StagedFilesName) + "/" + place;

    StagedFile file;
    file.m_folder = open_parent_folder(m_staged_folders, m_path, staged);
    file.m_name = bf::path(place).filename().string();
    file.m_path = (m_path / staged).string();
    m_staged[place] = Staged{ replacing, name };

    return file;
}

bool SaveStaging::has_staged_files() const
{
    return !m_staged.empty();
}

bool SaveStaging::is_staged(const std::string& relative_path) const
{
    return m_staged.count(normal_place(relative_path)) > 0;
}

void SaveStaging::commit()
{
    const ProjectDirectoryLock lock(m_directory_fd.get());
    const bf::path destination = m_directory / m_filename;

    // What the project file names in the folder from step 1 on is what lies under its name.
    check_folder();

    // A failure after step 1 leaves the new version, whose files stay in the folder.
    const auto left_in_folder = [this](const std::exception& e)
    {
        return Exception(
            (std::string(e.what()) + "; the project file names the new version, whose files are in " + m_path.string()).c_str());
    };

    if (!m_staged.empty())
    {
        // What would stop the save after step 1 stops it before: a file or a folder that
        // came where a staged file goes.
        for (const auto& staged : m_staged)
        {
            if (!may_take(staged.first, staged.second.m_replacing, staged.second.m_name))
                throw ExceptionPlaceTaken((m_directory / staged.first).string());
        }

        // Should this save be killed after step 1, the next one replaces a file beside the
        // project file only where this record shows what is there now.
        write_record();

        // Step 1.
        if (::renameat(m_folder.get(), (m_filename + InterimSuffix).c_str(), m_directory_fd.get(), m_filename.c_str()) != 0)
            throw_error("cannot put the interim project file in place", destination, errno);
        m_keep = true;

        // Step 2.
        try
        {
            ParentFolders places(m_directory_fd.get(), m_final_folders);
            for (const auto& place : m_staged)
            {
                const std::string& relative = place.first;
                const std::string name = bf::path(relative).filename().string();
                const int staged = open_parent_folder(m_staged_folders, m_path, std::string(StagedFilesName) + "/" + relative);

                ::unlinkat(m_folder.get(), MovingName, 0);

                // File systems without hard links get a copy.
                std::string problem;
                if (::linkat(staged, name.c_str(), m_folder.get(), MovingName, 0) != 0 &&
                    !copy_regular_file(staged, name.c_str(), m_folder.get(), MovingName, problem))
                    throw Exception(("cannot put the file " + (m_directory / relative).string() + " in place: " + problem).c_str());

                const int folder = open_parent_folder(places, m_directory, relative);
                if (::renameat(m_folder.get(), MovingName, folder, name.c_str()) != 0)
                    throw_error("cannot put the file in place", m_directory / relative, errno);
            }
        }
        catch (const std::exception& e)
        {
            throw left_in_folder(e);
        }
    }

    // Step 3.
    try
    {
        if (::renameat(m_folder.get(), m_filename.c_str(), m_directory_fd.get(), m_filename.c_str()) != 0)
            throw_error("cannot put the project file in place", destination, errno);
    }
    catch (const std::exception& e)
    {
        if (!m_keep)
            throw;
        throw left_in_folder(e);
    }

    m_keep = false;

    remove_folder();
    remove_leftovers(m_directory, m_directory_fd.get(), m_filename);
}

void SaveStaging::check_folder() const
{
    struct stat made, named;
    if (::fstat(m_folder.get(), &made) != 0 ||
        ::fstatat(m_directory_fd.get(), m_path.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        made.st_dev != named.st_dev ||
        made.st_ino != named.st_ino)
    {
        throw Exception(
            ("the folder " + m_path.string() + " that the save made was moved away while it was written, "
             "and what its name names now is not the save's").c_str());
    }
}

void SaveStaging::write_record() const
{
    std::string record;
    for (const auto& staged : m_staged)
    {
        record += staged.first;
        record += '\0';
        record += identify_place(m_directory / staged.first);
        record += '\0';
    }

    const bf::path path = m_path / RecordName;
    FileDescriptor fd(create_new_file(m_folder.get(), RecordName, 0600));
    if (fd.get() < 0)
        throw_error("cannot write the record of the save", path, errno);

    errno = 0;
    if (::write(fd.get(), record.data(), record.size()) != static_cast<ssize_t>(record.size()) || !fd.close())
        throw_error("cannot write the record of the save", path, errno != 0 ? errno : EIO);
}

void SaveStaging::remove_folder()
{
    if (!m_created)
        return;

    m_created = false;

    remove_staged(m_directory_fd.get(), m_path.filename().string(), m_folder.get(), m_filename, std::set<std::string>());
}

}   // namespace renderer
