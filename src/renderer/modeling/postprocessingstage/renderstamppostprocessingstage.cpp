#include "renderer/modeling/postprocessingstage/renderstamppostprocessingstage.h"

#include "renderer/modeling/postprocessingstage/postprocessingstage.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/dictionary.h"

using namespace foundation;

namespace renderer
{

namespace
{
    const char* Model = "render_stamp_post_processing_stage";

    const char* DefaultFormatString = "lanterrow {lib-version} | Time: {render-time}";

    //
    // Render stamp stage. For now it only carries its parameters: the drawing of the
    // bar (which needs the library's built-in logo bitmap) is not built yet, so
    // execute() leaves the image as it is.
    //

    class RenderStampPostProcessingStage
      : public PostProcessingStage
    {
      public:
        RenderStampPostProcessingStage(const char* name, const ParamArray& params)
          : PostProcessingStage(name, params)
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

        void execute(const Frame&) const override
        {
        }
    };
}

void RenderStampPostProcessingStageFactory::release()
{
    delete this;
}

const char* RenderStampPostProcessingStageFactory::get_model() const
{
    return Model;
}

Dictionary RenderStampPostProcessingStageFactory::get_model_metadata() const
{
    return
        Dictionary()
            .insert("name", Model)
            .insert("label", "Render Stamp");
}

DictionaryArray RenderStampPostProcessingStageFactory::get_input_metadata() const
{
    DictionaryArray metadata;

    add_common_input_metadata(metadata);

    metadata.push_back(
        Dictionary()
            .insert("name", "format_string")
            .insert("label", "Format String")
            .insert("type", "text")
            .insert("use", "optional")
            .insert("default", DefaultFormatString));

    metadata.push_back(
        Dictionary()
            .insert("name", "scale_factor")
            .insert("label", "Scale Factor")
            .insert("type", "numeric")
            .insert("min",
                Dictionary()
                    .insert("value", "0.1")
                    .insert("type", "hard"))
            .insert("max",
                Dictionary()
                    .insert("value", "20.0")
                    .insert("type", "hard"))
            .insert("use", "optional")
            .insert("default", "1.0"));

    return metadata;
}

auto_release_ptr<PostProcessingStage> RenderStampPostProcessingStageFactory::create(
    const char*         name,
    const ParamArray&   params) const
{
    return auto_release_ptr<PostProcessingStage>(new RenderStampPostProcessingStage(name, params));
}

}   // namespace renderer
