#pragma once

#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class ParamArray; }
namespace renderer { class PostProcessingStage; }

namespace renderer
{

//
// The stage that stamps an information bar (library version, render time...) at the
// bottom of the frame's main image ("render_stamp_post_processing_stage"). Its
// parameters are "order", "format_string" and "scale_factor".
//

class RenderStampPostProcessingStageFactory
  : public IPostProcessingStageFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<PostProcessingStage> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
