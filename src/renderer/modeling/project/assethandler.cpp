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
#include "renderer/modeling/texture/texture.h"
#include "renderer/utility/filesystem.h"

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

#include <algorithm>
#include <cstddef>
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

    // True when the destination is a regular file that holds the source's content, or is
    // the source.
    bool holds_copy_of(const bf::path& destination, const bf::path& source)
    {
        try
        {
            return
                bf::is_regular_file(destination) &&
                (bf::equivalent(destination, source) || have_same_content(destination.c_str(), source.c_str()));
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    // Adds the entity's path to users when its files include the path.
    void add_if_user(const Entity& entity, const std::string& path, std::vector<std::string>& users)
    {
        StringArray paths;
        entity.collect_asset_paths(paths);

        for (std::size_t i = 0; i < paths.size(); ++i)
        {
            if (path == paths[i])
            {
                users.push_back(entity.get_path().c_str());
                return;
            }
        }
    }

    template <typename Container>
    void find_users(const Container& entities, const std::string& path, std::vector<std::string>& users)
    {
        for (const auto& entity : entities)
            add_if_user(entity, path, users);
    }

    // Those of the group and of the assemblies below it: its textures, the files of archive
    // assemblies, the objects' and the materials'.
    void find_users_in_group(const BaseGroup& group, const std::string& path, std::vector<std::string>& users)
    {
        find_users(group.textures(), path, users);

        for (const Assembly& assembly : group.assemblies())
        {
            // A procedural assembly holds what it generates only while it renders.
            if (dynamic_cast<const ProceduralAssembly*>(&assembly) != nullptr)
            {
                add_if_user(assembly, path, users);
                continue;
            }

            find_users(assembly.objects(), path, users);
            find_users(assembly.materials(), path, users);
            find_users_in_group(assembly, path, users);
        }
    }

    // The entities that name the path as one of their files, for a message.
    std::string describe_users(const Project& project, const std::string& path)
    {
        std::vector<std::string> users;

        if (const Scene* scene = project.get_scene())
            find_users_in_group(*scene, path, users);

        if (const Frame* frame = project.get_frame())
            find_users(frame->post_processing_stages(), path, users);

        return users.empty() ? std::string() : " (the file of \"" + join(users, "\", \"") + "\")";
    }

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
            const std::vector<std::string>& paths)
          : m_project(project)
          , m_search_paths(search_paths)
          , m_staging(staging)
          , m_source_directory(source_directory)
          , m_target_directory(target_directory)
          , m_mode(mode)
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

            if (bf::path(path).has_root_directory())
            {
                if (m_mode == AssetHandler::CopyAllAssets)
                    return copy_outside_asset(path, path);

                path = bf::canonical(path).string();
                return true;
            }

            const bf::path qualified_path(qualified.c_str());

            // An asset that cannot be found is not an error.
            if (!bf::exists(qualified_path))
                return true;

            // A file that a killed save left staged, as its interim project file names it,
            // is copied to its place beside the new project file.
            const std::string unstaged = SaveStaging::get_unstaged_path(with_forward_slashes(path));
            if (!unstaged.empty())
                return copy_asset(qualified_path, unstaged, false, path, SaveStaging::Replacing::RecordedFiles);

            if (!search_path.empty() && bf::path(search_path.c_str()).has_root_directory())
            {
                if (m_mode == AssetHandler::CopyAllAssets)
                    return copy_outside_asset(path, qualified_path);

                // The absolute search path will still find it.
                path = with_forward_slashes(path);
                return true;
            }

            if (m_source_directory != m_target_directory && !is_under_root(qualified_path, path))
            {
                if (m_mode == AssetHandler::CopyAllAssets)
                    return copy_outside_asset(path, qualified_path);

                path = bf::canonical(qualified_path).string();
                return true;
            }

            return copy_relative_asset(path, qualified_path);
        }

        // Puts beside the new project file a copy of a file that an archive file names,
        // where its search paths will find it by that name: the archive's text is copied
        // as it is. False, after logging why, when no copy can be found so, or the place
        // holds another file that the save may not replace.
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

            // As for an asset of the project, one that cannot be found is not an error.
            const bf::path source(qualified.c_str());
            if (!bf::exists(source))
                return true;

            const bf::path found_in(with_forward_slashes(search_path.c_str()));
            const bf::path name(with_forward_slashes(named.m_name));
            if (name.has_root_directory() || found_in.has_root_directory())
            {
                // An absolute name or search path still finds it, but in no copy of all
                // the assets, whose search paths keep only relative paths.
                if (m_mode == AssetHandler::CopyRelativeAssets)
                    return true;

                return
                    refuse_archive_file(
                        named, source,
                        "it is found outside the project's folder, and a copy of all assets holds only what is found inside it");
            }

            // A name through ".." passes folders that the target directory may lack.
            const bf::path place = found_in / name;
            if (has_parent_element(place.string()))
            {
                if (holds_copy_of(m_target_directory / place, source))
                    return true;

                return
                    refuse_archive_file(
                        named, source,
                        "from the new project file, the name leads through \"..\" to " + (m_target_directory / place).string() +
                        ", which holds no copy of it, and where the save puts no file");
            }

            const std::string key = SaveStaging::get_place(place.generic_string());

            if (!SaveStaging::get_unstaged_path(key).empty())
                return refuse_archive_file(named, source, "it lies in the folder of an interrupted save, which no copy carries along");

            FileIdentity identity(0, 0);
            const bool identified = get_file_identity(source.c_str(), identity);

            const auto placed = m_archive_places.find(key);
            if (placed != m_archive_places.end())
            {
                if (identified && placed->second == identity)
                    return true;

                return refuse_archive_file(named, source, "another file that an archive names takes that place");
            }

            const bf::path destination = m_target_directory / key;
            if (!holds_copy_of(destination, source))
            {
                if (!m_staging.may_take(key, SaveStaging::Replacing::ProjectFiles, named.m_name))
                {
                    return
                        refuse_archive_file(
                            named, source,
                            destination.string() + " holds another file, which the save does not replace");
                }

                if (!copy(source, key, SaveStaging::Replacing::ProjectFiles, named.m_name))
                    return refuse_archive_file(named, source, m_problem);
            }

            m_archive_places[key] = identity;
            m_claims.insert(make_path_key(key));
            if (identified)
                m_copies[identity] = key;
            return true;
        }

      private:
        const Project&                      m_project;
        const SearchPaths&                  m_search_paths;
        SaveStaging&                        m_staging;
        const bf::path                      m_source_directory;
        const bf::path                      m_target_directory;
        const AssetHandler::Mode            m_mode;
        std::set<std::string>               m_claims;
        std::map<FileIdentity, std::string> m_copies;           // source -> the place it took
        std::string                         m_asset_path;       // the one handled, as the project names it
        std::string                         m_problem;          // why the last copy failed
        std::map<std::string, FileIdentity> m_archive_places;   // place -> the file that an archive names there

        bool refuse_archive_file(const ProjectFileReader::ArchiveName& named, const bf::path& source, const std::string& reason) const
        {
            boost::system::error_code ec;
            const bf::path canonical_source = bf::canonical(source, ec);

            LOG_ERROR(
                global_logger(),
                "failed to copy %s, which archive file %s names \"%s\", where the copy of the archive would find it: %s.",
                (ec ? source : canonical_source).string().c_str(),
                named.m_archive.c_str(),
                named.m_name.c_str(),
                reason.c_str());

            return false;
        }

        // True when the asset lies under the project's root and its path leads to the
        // same place below the target directory.
        bool is_under_root(const bf::path& qualified_path, const std::string& path) const
        {
            if (!m_search_paths.has_root_path() || !stays_below(path))
                return false;

            return
                lies_below(
                    bf::canonical(qualified_path),
                    bf::weakly_canonical(m_search_paths.get_root_path().c_str()));
        }

        bool copy_relative_asset(std::string& path, const bf::path& qualified_path)
        {
            path = with_forward_slashes(path);
            if (m_source_directory == m_target_directory)
                return true;

            if (!has_parent_element(path))
                return copy_asset(qualified_path, path, true, path);

            // A path through ".." passes folders that the target directory may lack: the
            // copy is named by the place it takes, which is the asset's own name only where
            // it names the same file here (a folder on the way may be a link).
            const std::string place = SaveStaging::get_place(path);
            return copy_asset(qualified_path, place, names_same_file(place, qualified_path), path);
        }

        bool names_same_file(const std::string& path, const bf::path& file) const
        {
            try
            {
                boost::system::error_code ec;
                return bf::equivalent(bf::path(m_search_paths.qualify(path.c_str()).c_str()), file, ec);
            }
            catch (const ExceptionPathOutsideRoot&)
            {
                // The path leads out of a confined root, through a link.
                return false;
            }
        }

        bool copy_outside_asset(std::string& path, const bf::path& qualified_path)
        {
            // A source that cannot be made canonical does not exist: its copy fails.
            boost::system::error_code ec;
            const bf::path canonical_source = bf::canonical(qualified_path, ec);
            const bf::path& source = ec ? qualified_path : canonical_source;

            std::string new_path;
            if (!copy_asset(source, "assets/" + make_safe_filename(source.filename().string()), false, new_path))
                return false;

            path = new_path;
            return true;
        }

        // Stages a copy of the source for that place, which the new project file names by
        // name (the place itself when empty); false, with the reason in m_problem, when the
        // copy fails.
        bool copy(
            const bf::path&                 source,
            const std::string&              place,
            const SaveStaging::Replacing    replacing,
            const std::string&              name = std::string())
        {
            try
            {
                return copy_regular_file(source.c_str(), m_staging.stage_file(place, replacing, name).c_str(), m_problem);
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
            const bf::path&                 source,
            const std::string               wanted,
            const bool                      own,
            std::string&                    path,
            const SaveStaging::Replacing    replacing = SaveStaging::Replacing::ProjectFiles)
        {
            FileIdentity identity;
            const bool identified = get_file_identity(source.c_str(), identity);

            if (identified)
            {
                const auto copied = m_copies.find(identity);
                if (copied != m_copies.end())
                {
                    path = copied->second;
                    return true;
                }
            }

            const bf::path wanted_path(wanted);
            const bf::path folder = wanted_path.parent_path();
            const std::string stem = wanted_path.stem().string();
            const std::string extension = wanted_path.extension().string();

            for (std::size_t i = 0; ; ++i)
            {
                const std::string candidate =
                    i == 0 ? wanted : (folder / (stem + "-" + std::to_string(i) + extension)).generic_string();

                if (m_staging.is_staged(candidate))
                    continue;

                // The place of a file that an archive names, which its copy holds already.
                if (m_archive_places.count(SaveStaging::get_place(candidate)) > 0)
                    continue;

                if ((i > 0 || !own) && m_claims.count(make_path_key(candidate)) > 0)
                    continue;

                const bf::path destination = m_target_directory / candidate;
                const bool reused = holds_copy_of(destination, source);

                if (!reused && !m_staging.may_take(candidate, replacing))
                    continue;

                if (!reused && !copy(source, candidate, replacing))
                {
                    LOG_ERROR(
                        global_logger(),
                        "failed to copy %s to %s: %s%s.",
                        source.string().c_str(),
                        destination.string().c_str(),
                        m_problem.c_str(),
                        describe_users(m_project, m_asset_path).c_str());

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
    const Mode          mode)
  : m_project(project)
  , m_staging(staging)
  , m_source_directory(
        project.has_path()
            ? parent_directory(project.get_path())
            : bf::canonical(bf::current_path()).string())
  , m_target_directory(bf::canonical(bf::absolute(staging.get_directory())).string())
  , m_mode(mode)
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
    AssetPass pass(m_project, search_paths, m_staging, m_source_directory, m_target_directory, m_mode, paths);

    // Every asset is tried, so that every failure is reported.
    StringDictionary new_paths;
    bool success = true;

    // What archive files name goes first: their text is copied as it is, so that those
    // files take no other place, which the project's own assets then leave them. A copy
    // of all assets into the same folder drops the absolute search paths that may find them.
    if (m_source_directory != m_target_directory || m_mode == CopyAllAssets)
    {
        for (const ProjectFileReader::ArchiveName& named : ProjectFileReader::read_archives_names(m_project, search_paths))
            success = pass.place_archive_file(named) && success;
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
