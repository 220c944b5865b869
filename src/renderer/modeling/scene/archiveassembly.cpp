#include "renderer/modeling/scene/archiveassembly.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/project/projectfilereader.h"
#include "renderer/modeling/scene/proceduralassembly.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/api/apistring.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/searchpaths.h"
#include "foundation/utility/string.h"
#include "foundation/utility/xercesc.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
namespace bf = boost::filesystem;

namespace renderer
{

namespace
{
    const char* const Model = "archive_assembly";

    // Archives inside archives: a chain of distinct files this deep is no project's, and
    // a cycle through hard links, which paths do not show, ends here.
    const std::size_t MaxArchiveNesting = 32;

    // The absolute path with "." and ".." and symbolic links resolved as far as the file
    // system allows: two names of one file compare equal.
    std::string canonical_path(const std::string& path)
    {
        boost::system::error_code ec;
        const bf::path canonical = bf::weakly_canonical(bf::absolute(path), ec);
        return ec ? bf::absolute(path).lexically_normal().string() : canonical.string();
    }

    class ArchiveAssembly
      : public ProceduralAssembly
    {
      public:
        ArchiveAssembly(const char* name, const ParamArray& params)
          : ProceduralAssembly(name, params)
          , m_archive_opened(false)
        {
        }

        ~ArchiveAssembly() override
        {
            // The entities taken from a packed project go before the folder they read from.
            clear();
        }

        void release() override
        {
            delete this;
        }

        const char* get_model() const override
        {
            return Model;
        }

        void collect_asset_paths(StringArray& paths) const override
        {
            if (get_parameters().strings().exist("filename"))
                paths.push_back(get_parameters().strings().get("filename"));
        }

        void update_asset_paths(const StringDictionary& mappings) override
        {
            // A missing mapping throws ExceptionDictionaryKeyNotFound to the caller.
            if (get_parameters().strings().exist("filename"))
                get_parameters().strings().set("filename", mappings.get(get_parameters().strings().get("filename")));
        }

      protected:
        bool do_expand_contents(
            const Project&      project,
            const Assembly*     parent,
            ExpansionBudget&    budget,
            IAbortSwitch*       abort_switch) override
        {
            if (m_archive_opened)
                return true;

            const std::string filename = get_parameters().get_required<std::string>("filename", "");

            const SearchPaths& search_paths = get_search_paths(project);

            APIString filepath;
            try
            {
                filepath = search_paths.qualify(filename.c_str());
            }
            catch (const ExceptionPathOutsideRoot& e)
            {
                LOG_ERROR(global_logger(), "while expanding archive assembly \"%s\": %s.", get_path().c_str(), e.what());
                return false;
            }

            if (!is_loadable(project, filepath.c_str()))
                return false;

            // Xerces builds its tables again at each first initialisation (2.5 ms, most of
            // the load of a small file): kept initialised while this assembly lives, the
            // loads of the archives inside it are nested.
            if (m_xerces_context == nullptr)
                m_xerces_context = std::make_unique<XercesCContext>(global_logger());

            auto_release_ptr<Assembly> assembly =
                ProjectFileReader().read_archive(
                    filepath.c_str(),
                    nullptr,
                    search_paths,
                    &budget,
                    ProjectFileReader::OmitProjectSchemaValidation,
                    &m_packed_project);

            // A file that does not load fails the expansion, so that the next render tries
            // again instead of rendering without the archive's contents.
            if (assembly.get() == nullptr)
            {
                LOG_ERROR(
                    global_logger(),
                    "archive assembly \"%s\" could not take its contents from %s.",
                    get_path().c_str(),
                    filepath.c_str());
                return false;
            }

            // The returned assembly leaves with this one's former, usually empty, contents.
            swap_contents(*assembly);
            m_archive_opened = true;

            return true;
        }

      private:
        bool                            m_archive_opened;
        std::string                     m_archive_path;
        std::unique_ptr<XercesCContext> m_xerces_context;

        // Of the packed project that the contents come from, which they read from while
        // rendering; its folder is shared with the archives of the same file.
        ProjectFileReader::PackedProject m_packed_project;

        // Those of the packed project whose contents hold this assembly, which its own
        // files come from, or else the project's.
        const SearchPaths& get_search_paths(const Project& project) const
        {
            for (const Entity* entity = get_parent(); entity != nullptr; entity = entity->get_parent())
            {
                const ArchiveAssembly* archive = dynamic_cast<const ArchiveAssembly*>(entity);
                if (archive != nullptr && archive->m_packed_project.m_folder != nullptr)
                    return archive->m_packed_project.m_search_paths;
            }

            return project.search_paths();
        }

        // Loading a file that is already being loaded above this assembly, the project's
        // own included, would load it again inside itself without end: refused, as is a
        // nesting deeper than MaxArchiveNesting. Records the file's path otherwise.
        bool is_loadable(const Project& project, const char* filepath)
        {
            // The files being loaded, from the project's own to this assembly's parent's.
            std::vector<std::string> chain;
            std::size_t nesting = 0;
            for (const Entity* entity = get_parent(); entity != nullptr; entity = entity->get_parent())
            {
                if (const ArchiveAssembly* archive = dynamic_cast<const ArchiveAssembly*>(entity))
                {
                    chain.insert(chain.begin(), archive->m_archive_path);
                    ++nesting;
                }
            }
            if (project.has_path())
                chain.insert(chain.begin(), canonical_path(project.get_path()));

            const std::string path = canonical_path(filepath);

            const auto loading = std::find(chain.begin(), chain.end(), path);
            if (loading != chain.end())
            {
                std::string cycle;
                for (auto i = loading; i != chain.end(); ++i)
                    cycle += *i + " -> ";
                LOG_ERROR(
                    global_logger(),
                    "while expanding archive assembly \"%s\": refusing to load %s, which is already being loaded: %s%s.",
                    get_path().c_str(),
                    filepath,
                    cycle.c_str(),
                    path.c_str());
                return false;
            }

            if (nesting >= MaxArchiveNesting)
            {
                LOG_ERROR(
                    global_logger(),
                    "while expanding archive assembly \"%s\": refusing to load %s: archive assemblies are nested more than %s deep.",
                    get_path().c_str(),
                    filepath,
                    pretty_uint(MaxArchiveNesting).c_str());
                return false;
            }

            m_archive_path = path;
            return true;
        }
    };
}

void ArchiveAssemblyFactory::release()
{
    delete this;
}

const char* ArchiveAssemblyFactory::get_model() const
{
    return Model;
}

Dictionary ArchiveAssemblyFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Archive Assembly");
}

DictionaryArray ArchiveAssemblyFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    metadata.push_back(
        Dictionary()
            .insert("name", "filename")
            .insert("label", "File Path")
            .insert("type", "file")
            .insert("file_picker_mode", "open")
            .insert("file_picker_type", "project")
            .insert("use", "required"));

    add_common_input_metadata(metadata);

    return metadata;
}

auto_release_ptr<Assembly> ArchiveAssemblyFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Assembly>(new ArchiveAssembly(name, params));
}

}   // namespace renderer
