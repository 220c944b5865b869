#pragma once

#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"

namespace renderer
{

//
// The stage that draws an information bar across the bottom of the main image
// ("render_stamp_post_processing_stage"): a translucent black band, the library's logo
// and a text made from a format string whose variables ("{lib-version}",
// "{render-time}" and others) are replaced by their values.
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
