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

#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    const char* const Model = "archive_assembly";

    class ArchiveAssembly
      : public ProceduralAssembly
    {
      public:
        ArchiveAssembly(const char* name, const ParamArray& params)
          : ProceduralAssembly(name, params)
          , m_archive_opened(false)
        {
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
            const Project&  project,
            const Assembly* parent,
            IAbortSwitch*   abort_switch) override
        {
            if (m_archive_opened)
                return true;

            const std::string filename = get_parameters().get_required<std::string>("filename", "");

            APIString filepath;
            try
            {
                filepath = project.search_paths().qualify(filename.c_str());
            }
            catch (const ExceptionPathOutsideRoot& e)
            {
                LOG_ERROR(global_logger(), "while expanding archive assembly \"%s\": %s.", get_path().c_str(), e.what());
                return false;
            }

            auto_release_ptr<Assembly> assembly =
                ProjectFileReader().read_archive(
                    filepath.c_str(),
                    nullptr,
                    project.search_paths(),
                    ProjectFileReader::OmitProjectSchemaValidation);

            // A file that does not load fails the expansion, so that the next render tries
            // again instead of rendering without the archive's contents.
            if (assembly.get() == nullptr)
                return false;

            // The returned assembly leaves with this one's former, usually empty, contents.
            swap_contents(*assembly);
            m_archive_opened = true;

            return true;
        }

      private:
        bool m_archive_opened;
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

    return metadata;
}

auto_release_ptr<Assembly> ArchiveAssemblyFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<Assembly>(new ArchiveAssembly(name, params));
}

}   // namespace renderer
