#include "renderer/modeling/project/savestaging.h"

#include "renderer/global/globallogger.h"

#include "foundation/utility/log/logger.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <exception>

namespace bf = boost::filesystem;

namespace renderer
{

namespace
{
    const char* const FolderSuffix = ".unfinished-save";
    const char* const InterimSuffix = ".interim";           // the mark: the save is rolled forward
    const char* const PartialSuffix = ".partial";           // the interim file while it is written
    const char* const MovingSuffix = ".moving";             // a second name on its way out

    // True for the name of a folder of a save of the file: "<file name>.<8 hex digits>.unfinished-save".
    bool is_staging_name(const std::string& name, const std::string& filename)
    {
        const std::string suffix = FolderSuffix;
        const std::size_t size = filename.size() + 1 + 8 + suffix.size();

        if (name.size() != size ||
            name.compare(0, filename.size(), filename) != 0 ||
            name[filename.size()] != '.' ||
            name.compare(size - suffix.size(), suffix.size(), suffix) != 0)
            return false;

        for (std::size_t i = filename.size() + 1; i < filename.size() + 9; ++i)
        {
            const char c = name[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }

        return true;
    }

    // Opens the directory and takes its lock, waiting or not; -1 when either fails. The
    // lock goes with the descriptor, and with the process when it dies.
    int lock_directory(const bf::path& directory, const bool wait)
    {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;

        int result;
        do
        {
            result = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);

        if (result != 0)
        {
            ::close(fd);
            return -1;
        }

        return fd;
    }

    // The lock of the directory that holds the project file, over the steps that change
    // what lies beside it: a save and a recovery of the same project take turns. Where the
    // file system has no locks, they go on without.
    class ProjectDirectoryLock
      : public foundation::NonCopyable
    {
      public:
        explicit ProjectDirectoryLock(const bf::path& directory)
          : m_fd(lock_directory(directory, true))
        {
        }

        ~ProjectDirectoryLock()
        {
            if (m_fd >= 0)
                ::close(m_fd);
        }

      private:
        const int m_fd;
    };

    bf::path parent_directory(const bf::path& filepath)
    {
        const bf::path parent = filepath.parent_path();
        return parent.empty() ? bf::path(".") : parent;
    }

    // Replaces the destination with a second name of the staged file, made beside it and
    // moved by one rename: the staged file keeps its name.
    void place(const bf::path& staged, const bf::path& destination)
    {
        const bf::path moving = staged.string() + MovingSuffix;
        bf::remove(moving);

        // File systems without hard links get a copy.
        if (::link(staged.c_str(), moving.c_str()) != 0)
            bf::copy_file(staged, moving);

        bf::rename(moving, destination);
    }

    // Steps 2 and 3 of a save.
    void finish_save(const bf::path& folder, const bf::path& destination)
    {
        const std::string filename = destination.filename().string();
        const std::string interim_name = filename + InterimSuffix;
        const std::string moving = MovingSuffix;

        for (bf::directory_iterator i(folder), e; i != e; ++i)
        {
            const std::string name = i->path().filename().string();
            if (name == filename || name == interim_name || !bf::is_regular_file(i->symlink_status()) ||
                (name.size() >= moving.size() && name.compare(name.size() - moving.size(), moving.size(), moving) == 0))
                continue;

            place(i->path(), destination.parent_path() / name);
        }

        bf::rename(folder / filename, destination);
    }

    // Steps 1 to 3 of a save whose staging is complete. A final project file that is no
    // longer in the folder was put in place already, after everything else.
    void roll_forward(const bf::path& folder, const bf::path& destination)
    {
        if (!bf::exists(folder / destination.filename()))
            return;

        place(folder / (destination.filename().string() + InterimSuffix), destination);
        finish_save(folder, destination);
    }
}

SaveStaging::SaveStaging(const bf::path& filepath)
  : m_path(
        parent_directory(filepath) /
        (filepath.filename().string() + bf::unique_path(".%%%%%%%%").string() + FolderSuffix))
  , m_destination(parent_directory(filepath) / filepath.filename())
  , m_fd(-1)
  , m_created(false)
  , m_keep(false)
{
    boost::system::error_code ec;
    if (!bf::create_directory(m_path, ec) || ec)
        return;

    m_created = true;
    m_fd = lock_directory(m_path, false);
}

SaveStaging::~SaveStaging()
{
    if (m_created && !m_keep)
    {
        boost::system::error_code ec;
        bf::remove_all(m_path, ec);
    }

    if (m_fd >= 0)
        ::close(m_fd);
}

bool SaveStaging::is_created() const
{
    return m_created;
}

const bf::path& SaveStaging::get_path() const
{
    return m_path;
}

std::string SaveStaging::get_name() const
{
    return m_path.filename().string();
}

std::string SaveStaging::get_file_path() const
{
    return (m_path / m_destination.filename()).string();
}

std::string SaveStaging::get_interim_file_path() const
{
    return (m_path / (m_destination.filename().string() + InterimSuffix + PartialSuffix)).string();
}

std::string SaveStaging::add_geometry_file(const char* kind, const std::string& filename)
{
    m_geometry_files.push_back({ kind, filename });
    return (m_path / filename).string();
}

bool SaveStaging::has_geometry_files() const
{
    return !m_geometry_files.empty();
}

void SaveStaging::commit()
{
    const ProjectDirectoryLock lock(m_destination.parent_path());

    if (m_geometry_files.empty())
    {
        bf::rename(get_file_path(), m_destination);
        return;
    }

    // What would stop the save after step 1 stops it before: a directory where a
    // geometry file goes.
    for (const GeometryFile& file : m_geometry_files)
    {
        const bf::path destination = m_destination.parent_path() / file.m_filename;
        if (bf::is_directory(bf::symlink_status(destination)))
        {
            LOG_ERROR(
                global_logger(),
                "failed to write %s file %s: a directory stands there.",
                file.m_kind,
                destination.string().c_str());
            throw bf::filesystem_error(
                "a directory stands where a geometry file goes",
                destination,
                boost::system::errc::make_error_code(boost::system::errc::is_a_directory));
        }
    }

    const bf::path interim = m_path / (m_destination.filename().string() + InterimSuffix);
    bf::rename(get_interim_file_path(), interim);
    place(interim, m_destination);

    // From step 1 on the project file names the staged files.
    m_keep = true;
    finish_save(m_path, m_destination);
    m_keep = false;
}

void recover_interrupted_saves(const bf::path& filepath)
{
    const bf::path directory = parent_directory(filepath);
    const std::string filename = filepath.filename().string();
    const bf::path destination = directory / filename;

    try
    {
        std::vector<bf::path> folders;

        boost::system::error_code ec;
        for (bf::directory_iterator i(directory, ec), e; !ec && i != e; i.increment(ec))
        {
            if (is_staging_name(i->path().filename().string(), filename) &&
                bf::is_directory(i->symlink_status()))
                folders.push_back(i->path());
        }

        for (const bf::path& folder : folders)
        {
            // A save in progress holds its folder's lock.
            const int fd = lock_directory(folder, false);
            if (fd < 0)
                continue;

            try
            {
                const ProjectDirectoryLock lock(directory);

                if (bf::exists(folder / (filename + InterimSuffix)))
                {
                    roll_forward(folder, destination);
                    LOG_INFO(
                        global_logger(),
                        "completed the save of %s that was interrupted, from %s.",
                        destination.string().c_str(),
                        folder.string().c_str());
                }

                bf::remove_all(folder);
                LOG_INFO(global_logger(), "removed %s, left by an interrupted save.", folder.string().c_str());
            }
            catch (const std::exception& e)
            {
                LOG_WARNING(
                    global_logger(),
                    "could not recover from the interrupted save in %s: %s.",
                    folder.string().c_str(),
                    e.what());
            }

            ::close(fd);
        }
    }
    catch (const std::exception& e)
    {
        LOG_WARNING(
            global_logger(),
            "could not look for interrupted saves of %s: %s.",
            destination.string().c_str(),
            e.what());
    }
}

}   // namespace renderer
