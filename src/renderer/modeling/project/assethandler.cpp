#include "renderer/modeling/project/assethandler.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/project/savestaging.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/modeling/shadergroup/shader.h"
#include "renderer/modeling/shadergroup/shadernamedfiles.h"
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/filesystem.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/platform/filedescriptor.h"
#include "foundation/platform/path.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bf = boost::filesystem;
using namespace foundation;

namespace renderer
{

namespace
{
    // The folder of a file in its canonical form, as far as it exists (a project's folder
    // may have been removed since it was read or written).
    std::string parent_directory(const char* filepath)
    {
        return bf::weakly_canonical(bf::absolute(filepath).parent_path()).string();
    }

    std::string with_forward_slashes(const std::string& path)
    {
        return replace(path, "\\", "/");
    }

    // True when the relative path stays below the directory it is joined to.
    bool stays_below(const std::string& relative_path)
    {
        const bf::path normal = bf::path(with_forward_slashes(relative_path)).lexically_normal();
        return !normal.empty() && !normal.has_root_path() && *normal.begin() != "..";
    }

    bool has_parent_element(const std::string& path)
    {
        const bf::path elements(path);
        return std::any_of(elements.begin(), elements.end(), [](const bf::path& element) { return element == ".."; });
    }

    // A file that a save may copy, opened once where it is a regular file, when it is first
    // asked about: where it lies, what it holds and which file it is are read from what was
    // opened, which the copy then reads, whatever a link or another file put in its place
    // meanwhile does.
    class SourceFile
      : public NonCopyable
    {
      public:
        explicit SourceFile(const bf::path& path)
          : m_path(path)
          , m_opened(false)
        {
            m_error = ::stat(path.c_str(), &m_status) == 0 ? 0 : errno;
        }

        // The path as the project's search paths found it.
        const bf::path& get_path() const
        {
            return m_path;
        }

        bool exists() const
        {
            return m_error == 0;
        }

        // Why the file cannot be looked at, when it does not exist.
        std::string get_problem() const
        {
            return std::strerror(m_error);
        }

        bool is_regular() const
        {
            open();
            return m_fd.get() >= 0;
        }

        // Its canonical path, links followed, as it was opened; the path itself when it
        // does not exist.
        const bf::path& get_location() const
        {
            open();
            return m_location;
        }

        // Where to read what was opened; the path itself for what is no regular file.
        std::string get_content_path() const
        {
            return is_regular() ? m_content_path : m_path.string();
        }

        // Why it cannot be read, when it exists and is no regular file.
        const std::string& get_problem_of_opening() const
        {
            open();
            return m_problem_of_opening;
        }

        bool get_identity(FileIdentity& identity) const
        {
            if (!is_regular())
                return get_file_identity(m_path.c_str(), identity);

            identity = FileIdentity(m_status.st_dev, m_status.st_ino);
            return true;
        }

        // True when the destination is a regular file that holds the source's content, or
        // is the source.
        bool is_held_by(const bf::path& destination) const
        {
            FileIdentity source_identity, destination_identity;
            boost::system::error_code ec;
            return
                bf::is_regular_file(destination, ec) &&
                ((get_identity(source_identity) && get_file_identity(destination.c_str(), destination_identity) &&
                  source_identity == destination_identity) ||
                 have_same_content(destination.c_str(), get_content_path().c_str()));
        }

      private:
        const bf::path          m_path;
        int                     m_error;        // of the path's status, 0 when it exists
        mutable struct stat     m_status;       // of the path, then of the file opened
        mutable bool            m_opened;
        mutable FileDescriptor  m_fd;           // the regular file opened
        mutable std::string     m_content_path;
        mutable bf::path        m_location;
        mutable std::string     m_problem_of_opening;

        void open() const
        {
            if (m_opened)
                return;

            m_opened = true;

            if (m_error == 0 && S_ISREG(m_status.st_mode))
            {
                m_fd.reset(::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
                if (m_fd.get() < 0)
                    m_problem_of_opening = std::strerror(errno);
                else if (::fstat(m_fd.get(), &m_status) != 0 || !S_ISREG(m_status.st_mode))
                    m_fd.reset();
            }

            // Something else came in its place, or stood there.
            if (m_error == 0 && m_fd.get() < 0 && m_problem_of_opening.empty() &&
                is_regular_or_missing(m_path.c_str(), m_problem_of_opening))
                m_problem_of_opening = "it changed while the save looked at it";

            // Without /proc, the file is read again at its path.
            if (m_fd.get() >= 0)
            {
                const std::string descriptor_path = "/proc/self/fd/" + std::to_string(m_fd.get());

                char location[PATH_MAX];
                const ssize_t size = ::readlink(descriptor_path.c_str(), location, sizeof(location));
                if (size > 0 && static_cast<std::size_t>(size) < sizeof(location) && location[0] == '/')
                {
                    m_location = std::string(location, static_cast<std::size_t>(size));
                    m_content_path = descriptor_path;
                }
                else m_content_path = m_path.string();
            }

            if (m_location.empty())
            {
                boost::system::error_code ec;
                m_location = m_error == 0 ? bf::canonical(m_path, ec) : m_path;
                if (ec)
                    m_location = m_path;
            }
        }
    };

    // The files that the entities of a project name (their asset paths), and the entities
    // that name each: the textures of the scene and of the assemblies below it, the
    // objects, materials and procedural assemblies of these (a procedural assembly holds
    // what it generates only while it renders, and names its own files, as an archive
    // assembly does), and the frame's post-processing stages. Textures, materials (the
    // textures of their expressions) and post-processing stages (colour maps) read their
    // files as images.
    class AssetUsers
      : public NonCopyable
    {
      public:
        explicit AssetUsers(const Project& project)
        {
            if (const Scene* scene = project.get_scene())
                add_group(*scene);

            if (const Frame* frame = project.get_frame())
            {
                for (const PostProcessingStage& stage : frame->post_processing_stages())
                    add(stage, true);
            }
        }

        // True when every entity that names the path reads it as an image.
        bool is_image(const std::string& path) const
        {
            const auto i = m_users.find(path);
            return i != m_users.end() && i->second.m_images;
        }

        // The entities that name the path, for a message: " (the file of "...")", empty
        // when none does.
        std::string describe_users(const std::string& path) const
        {
            const auto i = m_users.find(path);
            if (i == m_users.end())
                return std::string();

            std::vector<std::string> entities;
            for (const Entity* entity : i->second.m_entities)
                entities.emplace_back(entity->get_path().c_str());

            return " (the file of \"" + join(entities, "\", \"") + "\")";
        }

      private:
        struct Users
        {
            std::vector<const Entity*>  m_entities;
            bool                        m_images = true;
        };

        std::map<std::string, Users>    m_users;    // asset path -> the entities that name it

        void add(const Entity& entity, const bool reads_images)
        {
            StringArray paths;
            entity.collect_asset_paths(paths);

            for (std::size_t i = 0; i < paths.size(); ++i)
            {
                Users& users = m_users[paths[i]];

                // An entity that names the path twice counts once.
                if (users.m_entities.empty() || users.m_entities.back() != &entity)
                    users.m_entities.push_back(&entity);

                users.m_images = users.m_images && reads_images;
            }
        }

        void add_group(const BaseGroup& group)
        {
            for (const Texture& texture : group.textures())
                add(texture, true);

            for (const Assembly& assembly : group.assemblies())
            {
                if (dynamic_cast<const ProceduralAssembly*>(&assembly) != nullptr)
                {
                    add(assembly, false);
                    continue;
                }

                for (const Object& object : assembly.objects())
                    add(object, false);

                for (const Material& material : assembly.materials())
                    add(material, true);

                add_group(assembly);
            }
        }
    };

    // One run of asset handling: the decisions taken for each path, and the files of
    // the target directory that the project's paths claim.
    class AssetPass
    {
      public:
        AssetPass(
            const Project&              project,
            const SearchPaths&          search_paths,
            SaveStaging&                staging,
            const bf::path&             source_directory,
            const bf::path&             target_directory,
            const AssetHandler::Mode    mode,
            const bool                  packed,
            const std::vector<std::string>& paths)
          : m_users(project)
          , m_search_paths(search_paths)
          , m_staging(staging)
          , m_source_directory(source_directory)
          , m_target_directory(target_directory)
          , m_mode(mode)
          , m_packed(packed)
          , m_project_folder(
                search_paths.has_root_path() ? bf::weakly_canonical(search_paths.get_root_path().c_str()) : source_directory)
        {
            // A relative path may end up beside the new file under its own name, so it
            // claims that name before any asset is renamed into "assets".
            for (const std::string& path : paths)
            {
                if (!bf::path(path).has_root_directory())
                    m_claims.insert(make_path_key(path));
            }
        }

        bool handle(std::string& path)
        {
            m_asset_path = path;

            // What search paths confined to the project's directory refuse is never copied.
            APIString qualified, search_path;
            try
            {
                m_search_paths.qualify(path.c_str(), &qualified, &search_path);
            }
            catch (const ExceptionPathOutsideRoot& e)
            {
                LOG_ERROR(global_logger(), "not copying the asset %s: %s.", path.c_str(), e.what());
                return false;
            }

            const bool absolute = bf::path(path).has_root_directory();
            const SourceFile source(absolute ? bf::path(path) : bf::path(qualified.c_str()));

            // A file that cannot be found keeps its name, however the project names it.
            if (!source.exists())
            {
                return
                    leave_uncopied(
                        path, source,
                        "cannot find " + source.get_path().string() + m_users.describe_users(path) + ": " + source.get_problem());
            }

            if (absolute)
            {
                if (m_mode == AssetHandler::CopyAllAssets)
                    return copy_outside_asset(path, source);

                path = source.get_location().string();
                return true;
            }

            // A file that a killed save left staged, as its interim project file names it,
            // is copied to its place beside the new project file, but one that a link leads
            // to outside the project's folder, which is no file of the project's.
            const std::string unstaged = SaveStaging::get_unstaged_path(with_forward_slashes(path));
            if (!unstaged.empty() && is_under_root(source, path))
                return copy_asset(source, unstaged, false, path, SaveStaging::Replacing::RecordedFiles);

            if (!search_path.empty() && bf::path(search_path.c_str()).has_root_directory())
            {
                if (m_mode == AssetHandler::CopyAllAssets)
                    return copy_outside_asset(path, source);

                // The absolute search path will still find it.
                path = with_forward_slashes(path);
                return true;
            }

            if (m_source_directory != m_target_directory && !is_under_root(source, path))
            {
                if (m_mode == AssetHandler::CopyAllAssets)
                    return copy_outside_asset(path, source);

                path = source.get_location().string();
                return true;
            }

            return copy_relative_asset(path, source);
        }

        // Puts beside the new project file a copy of a file that an archive file names,
        // where its search paths will find it by that name: the archive's text is copied
        // as it is. False, after logging why, when no copy can be found so, or the place
        // holds another file that the save may not replace. A file that cannot be found is
        // left where it is.
        bool place_archive_file(const ProjectFileReader::ArchiveName& named)
        {
            APIString qualified, search_path;
            try
            {
                m_search_paths.qualify(named.m_name.c_str(), &qualified, &search_path);
            }
            catch (const ExceptionPathOutsideRoot&)
            {
                // The archive cannot read it either.
                return true;
            }

            return
                place_named_file(
                    NamedFile{ named.m_name, "archive file " + named.m_archive, "the copy of the archive", Reader::Archive },
                    qualified.c_str(),
                    search_path.c_str());
        }

        // The same for a file that a shader reads by name: the shader's names stay as they are.
        bool place_shader_file(const ShaderNamedFiles::File& file)
        {
            const NamedFile named{
                file.m_name, file.m_user, "the copy of the project", file.m_image ? Reader::TextureLookup : Reader::Shading };

            // The render of the copy fails as the original's does.
            if (file.m_path.empty())
                return leave_named_file(named, "cannot find " + file.m_name, "no search path holds it");

            return place_named_file(named, file.m_path, file.m_search_path);
        }

      private:
        static constexpr const char* OutsideOfACopyOfAllAssets =
            "it is found outside the project's folder, and a copy of all assets holds only what is found inside it";

        // What reads a file that a text names.
        enum class Reader
        {
            Archive,            // the entities of an archive file, as any kind of file
            TextureLookup,      // a layer's texture lookups, as an image
            Shading             // the shading system, as the layer's compiled shader
        };

        // A file named by a text that the save keeps, what names it, for messages, and what
        // reads it.
        struct NamedFile
        {
            std::string m_name;
            std::string m_user;
            std::string m_finder;       // what would find the copy
            Reader      m_reader;
        };

        // Puts beside the new project file a copy of the file that the search path found by
        // that name, where the new file's search paths find it by the same name.
        bool place_named_file(const NamedFile& named, const bf::path& path, const std::string& search_path)
        {
            // As for an asset of the project, one that cannot be found is not an error.
            const SourceFile source(path);
            if (!source.exists())
                return leave_named_file(named, "cannot find " + source.get_path().string(), source.get_problem());

            const bf::path found_in(with_forward_slashes(search_path));
            const bf::path name(with_forward_slashes(named.m_name));
            const bool absolute = name.has_root_directory() || found_in.has_root_directory();
            const bf::path place = found_in / name;

            FileIdentity identity(0, 0);
            const bool identified = source.get_identity(identity);

            // What a copy of all assets would take or refuse from outside the project's folder
            // for a shader, whatever leads there, must be what the shader reads it as: no other
            // file of the user's goes along, and one that the original cannot render with is
            // no reason to fail. Its name stays, and the copy's render fails as the original's.
            const std::string unread = find_unread_reason(named, source);
            if (!unread.empty())
            {
                // No other file takes the place that the name keeps.
                if (!absolute && !has_parent_element(place.string()))
                {
                    const std::string key = SaveStaging::get_place(place.generic_string());
                    m_archive_places.emplace(key, identity);
                    m_claims.insert(make_path_key(key));
                }

                return leave_named_file(named, "not copying " + source.get_path().string(), unread);
            }

            if (absolute)
            {
                // An absolute name or search path still finds it, but in no copy of all
                // the assets, whose search paths keep only relative paths.
                if (m_mode == AssetHandler::CopyRelativeAssets)
                    return true;

                return refuse_named_file(named, source, OutsideOfACopyOfAllAssets);
            }

            // A name through ".." passes folders that the target directory may lack.
            if (has_parent_element(place.string()))
            {
                if (source.is_held_by(m_target_directory / place))
                    return true;

                return
                    refuse_named_file(
                        named, source,
                        "from the new project file, the name leads through \"..\" to " + (m_target_directory / place).string() +
                        ", which holds no copy of it, and where the save puts no file");
            }

            const std::string key = SaveStaging::get_place(place.generic_string());

            if (!SaveStaging::get_unstaged_path(key).empty())
                return refuse_named_file(named, source, "it lies in the folder of an interrupted save, which no copy carries along");

            const auto placed = m_archive_places.find(key);
            if (placed != m_archive_places.end())
            {
                if (identified && placed->second == identity)
                    return true;

                return refuse_named_file(named, source, "another file that an archive or a shader names takes that place");
            }

            const bf::path destination = m_target_directory / key;
            if (!source.is_held_by(destination))
            {
                // Found through a link that leads outside the project's folder. A copy into
                // another folder names such a file of the project's own by its absolute
                // path instead, which a name kept as it is cannot. A copy of all assets
                // takes along what a shader reads from there, as it takes the project's own;
                // what an archive names, which its entities read as any kind of file, it
                // does not.
                if (!lies_in_project_folder(source))
                {
                    if (m_mode == AssetHandler::CopyRelativeAssets)
                    {
                        return
                            refuse_named_file(
                                named, source,
                                "it lies outside the project's folder (through a link), and a copy into another folder "
                                "holds only what lies inside it");
                    }

                    if (named.m_reader == Reader::Archive)
                        return refuse_named_file(named, source, OutsideOfACopyOfAllAssets);
                }

                if (!m_staging.may_take(key, SaveStaging::Replacing::ProjectFiles, named.m_name))
                {
                    return
                        refuse_named_file(
                            named, source,
                            destination.string() + " holds another file, which the save does not replace");
                }

                if (!copy(source, key, SaveStaging::Replacing::ProjectFiles, named.m_name))
                    return refuse_named_file(named, source, m_problem);
            }

            m_archive_places[key] = identity;
            m_claims.insert(make_path_key(key));
            if (identified)
                m_copies[identity] = key;
            return true;
        }

        const AssetUsers                    m_users;
        const SearchPaths&                  m_search_paths;
        SaveStaging&                        m_staging;
        const bf::path                      m_source_directory;
        const bf::path                      m_target_directory;
        const AssetHandler::Mode            m_mode;
        const bool                          m_packed;
        const bf::path                      m_project_folder;   // the root of its search paths, canonical
        std::set<std::string>               m_claims;
        std::map<FileIdentity, std::string> m_copies;           // source -> the place it took
        std::string                         m_asset_path;       // the one handled, as the project names it
        std::string                         m_problem;          // why the last copy failed
        std::map<std::string, FileIdentity> m_archive_places;   // place -> the file that an archive or a shader names there

        bool refuse_named_file(const NamedFile& named, const SourceFile& source, const std::string& reason) const
        {
            LOG_ERROR(
                global_logger(),
                "failed to copy %s, which %s names \"%s\", where %s would find it: %s.",
                source.get_location().string().c_str(),
                named.m_user.c_str(),
                named.m_name.c_str(),
                named.m_finder.c_str(),
                reason.c_str());

            return false;
        }

        // Leaves a named file uncopied, after a warning that begins with what and says why.
        static bool leave_named_file(const NamedFile& named, const std::string& what, const std::string& why)
        {
            LOG_WARNING(
                global_logger(),
                "%s, which %s names \"%s\": %s; its name stays as it is.",
                what.c_str(),
                named.m_user.c_str(),
                named.m_name.c_str(),
                why.c_str());

            return true;
        }

        // Leaves the asset uncopied, after a warning that begins with what: it keeps its
        // name, but for one that a packed project cannot hold (absolute, or leading out of
        // its folder), which becomes that of the place its copy would take, kept free, and
        // for a relative one of a file found outside the project's folder, which the new file
        // names by its absolute path, as a copy of the project's own files only names it.
        bool leave_uncopied(std::string& path, const SourceFile& source, const std::string& what)
        {
            std::string outcome = "its name stays \"" + path + "\"";

            if (!m_packed && source.exists() && !bf::path(path).has_root_directory())
            {
                path = source.get_location().string();
                outcome = "the project file names it by its absolute path";
            }
            else if (m_packed && !stays_below(path))
            {
                const std::string wanted = "assets/" + make_safe_filename(source.get_location().filename().string());
                for (std::size_t i = 0; ; ++i)
                {
                    const std::string candidate = numbered_path(wanted, i);
                    if (!m_staging.is_staged(candidate) && m_claims.insert(make_path_key(candidate)).second)
                    {
                        path = candidate;
                        break;
                    }
                }

                outcome = "the packed project names it \"" + path + "\", where it holds no file";
            }

            LOG_WARNING(global_logger(), "%s; %s.", what.c_str(), outcome.c_str());
            return true;
        }

        bool lies_in_project_folder(const SourceFile& source) const
        {
            return lies_below(source.get_location(), m_project_folder);
        }

        // Why a copy of all assets does not take that file that a shader names, read from
        // what the save opened: it lies outside the project's folder and is not what the
        // shader reads it as, an image or a compiled shader that the render loads. Empty
        // when it is, or the save copies no such file for its reader.
        std::string find_unread_reason(const NamedFile& named, const SourceFile& source) const
        {
            if (m_mode != AssetHandler::CopyAllAssets || named.m_reader == Reader::Archive ||
                !source.is_regular() || lies_in_project_folder(source))
                return std::string();

            if (named.m_reader == Reader::TextureLookup)
                return is_image_file(named.m_name, source.get_content_path()) ? std::string() : "it is no image that a texture reads";

            std::string code, problem;
            return
                read_compiled_shader_file(source.get_content_path(), code, problem)
                    ? std::string()
                    : "it is no compiled shader that the render loads";
        }

        // True when the asset lies under the project's root and its path leads to the
        // same place below the target directory.
        bool is_under_root(const SourceFile& source, const std::string& path) const
        {
            return m_search_paths.has_root_path() && stays_below(path) && lies_in_project_folder(source);
        }

        bool copy_relative_asset(std::string& path, const SourceFile& source)
        {
            path = with_forward_slashes(path);
            if (m_source_directory == m_target_directory)
                return true;

            if (!has_parent_element(path))
                return copy_asset(source, path, true, path);

            // A path through ".." passes folders that the target directory may lack: the
            // copy is named by the place it takes, which is the asset's own name only where
            // it names the same file here (a folder on the way may be a link).
            const std::string place = SaveStaging::get_place(path);
            return copy_asset(source, place, names_same_file(place, source), path);
        }

        bool names_same_file(const std::string& path, const SourceFile& file) const
        {
            FileIdentity identity, file_identity;
            try
            {
                return
                    get_file_identity(m_search_paths.qualify(path.c_str()).c_str(), identity) &&
                    file.get_identity(file_identity) &&
                    identity == file_identity;
            }
            catch (const ExceptionPathOutsideRoot&)
            {
                // The path leads out of a confined root, through a link.
                return false;
            }
        }

        bool copy_outside_asset(std::string& path, const SourceFile& source)
        {
            // A file from outside the project's folder that the asset's entities read as an
            // image must be one, whatever names it: no other file of the user's goes along.
            // What is no regular file is left to the copy, which refuses it.
            if (m_users.is_image(m_asset_path) && source.is_regular() && !is_image_file(m_asset_path, source.get_content_path()))
            {
                return
                    leave_uncopied(
                        path, source,
                        "not copying " + source.get_path().string() + m_users.describe_users(m_asset_path) +
                        ": it is no image that a texture reads");
            }

            std::string new_path;
            if (!copy_asset(source, "assets/" + make_safe_filename(source.get_location().filename().string()), false, new_path))
                return false;

            path = new_path;
            return true;
        }

        // Stages a copy of the source for that place, which the new project file names by
        // name (the place itself when empty); false, with the reason in m_problem, when the
        // copy fails.
        bool copy(
            const SourceFile&               source,
            const std::string&              place,
            const SaveStaging::Replacing    replacing,
            const std::string&              name = std::string())
        {
            if (!source.is_regular())
            {
                m_problem = source.get_problem_of_opening();
                return false;
            }

            try
            {
                const SaveStaging::StagedFile staged = m_staging.stage_file(place, replacing, name);
                return
                    copy_regular_file(
                        AT_FDCWD, source.get_content_path().c_str(), staged.m_folder, staged.m_name.c_str(), m_problem);
            }
            catch (const std::exception& e)
            {
                m_problem = e.what();
                return false;
            }
        }

        // Stages the copy of the source for the first free place among the wanted path
        // and its numbered forms, "name-N.ext" in the same directory: one that no other
        // asset claims (the wanted path may be the asset's own) or holds staged, and where
        // the save may put a file that replaces what is there as replacing allows. A place
        // whose file already holds the source's content is taken without a copy. A source
        // handled before, whatever path named it (two spellings, a link), takes the place
        // of its first copy. The place taken goes to path.
        bool copy_asset(
            const SourceFile&               source,
            const std::string               wanted,
            const bool                      own,
            std::string&                    path,
            const SaveStaging::Replacing    replacing = SaveStaging::Replacing::ProjectFiles)
        {
            FileIdentity identity;
            const bool identified = source.get_identity(identity);

            if (identified)
            {
                const auto copied = m_copies.find(identity);
                if (copied != m_copies.end())
                {
                    path = copied->second;
                    return true;
                }
            }

            for (std::size_t i = 0; ; ++i)
            {
                const std::string candidate = numbered_path(wanted, i);

                if (m_staging.is_staged(candidate))
                    continue;

                // The place of a file that an archive or a shader names, which its copy
                // holds already, or which stays free.
                if (m_archive_places.count(SaveStaging::get_place(candidate)) > 0)
                    continue;

                if ((i > 0 || !own) && m_claims.count(make_path_key(candidate)) > 0)
                    continue;

                const bf::path destination = m_target_directory / candidate;
                const bool reused = source.is_held_by(destination);

                if (!reused && !m_staging.may_take(candidate, replacing))
                    continue;

                if (!reused && !copy(source, candidate, replacing))
                {
                    LOG_ERROR(
                        global_logger(),
                        "failed to copy %s to %s: %s%s.",
                        source.get_path().string().c_str(),
                        destination.string().c_str(),
                        m_problem.c_str(),
                        m_users.describe_users(m_asset_path).c_str());

                    return false;
                }

                m_claims.insert(make_path_key(candidate));
                if (identified)
                    m_copies[identity] = candidate;
                path = candidate;
                return true;
            }
        }
    };
}

AssetHandler::AssetHandler(
    Project&            project,
    SaveStaging&        staging,
    const Mode          mode,
    const bool          packed)
  : m_project(project)
  , m_staging(staging)
  , m_source_directory(
        project.has_path()
            ? parent_directory(project.get_path())
            : bf::canonical(bf::current_path()).string())
  , m_target_directory(bf::canonical(bf::absolute(staging.get_directory())).string())
  , m_mode(mode)
  , m_packed(packed)
{
}

bool AssetHandler::handle_assets(StringDictionary* mappings) const
{
    StringArray collected;
    m_project.collect_asset_paths(collected);

    std::vector<std::string> paths;
    for (std::size_t i = 0; i < collected.size(); ++i)
        paths.push_back(collected[i]);

    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());

    SearchPaths& search_paths = m_project.search_paths();
    AssetPass pass(m_project, search_paths, m_staging, m_source_directory, m_target_directory, m_mode, m_packed, paths);

    // Every asset is tried, so that every failure is reported.
    StringDictionary new_paths;
    bool success = true;

    // What archive files name goes first: their text is copied as it is, so that those
    // files take no other place, which the project's own assets then leave them. A copy
    // of all assets into the same folder drops the absolute search paths that may find them.
    // So do the files that shaders read by the names that their text gives.
    if (m_source_directory != m_target_directory || m_mode == CopyAllAssets)
    {
        ShaderNamedFiles shader_files(search_paths);
        if (const Scene* scene = m_project.get_scene())
            shader_files.add(*scene);

        for (const ProjectFileReader::ArchiveName& named : ProjectFileReader::read_archives_names(m_project, search_paths, &shader_files))
            success = pass.place_archive_file(named) && success;

        for (const ShaderNamedFiles::File& file : shader_files.files())
            success = pass.place_shader_file(file) && success;
    }

    for (const std::string& path : paths)
    {
        std::string new_path = path;

        if (pass.handle(new_path))
            new_paths.insert(path.c_str(), new_path.c_str());
        else success = false;
    }

    if (!success)
        return false;

    m_project.update_asset_paths(new_paths);

    if (m_mode == CopyAllAssets)
    {
        for (std::size_t i = search_paths.get_explicit_path_count(); i-- > 0; )
        {
            if (bf::path(search_paths.get_explicit_path(i)).has_root_directory())
                search_paths.remove_explicit_path(i);
        }
    }

    if (mappings != nullptr)
        *mappings = new_paths;

    return true;
}

}   // namespace renderer
