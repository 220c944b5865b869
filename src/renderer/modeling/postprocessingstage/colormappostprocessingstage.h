#pragma once

#include "renderer/modeling/postprocessingstage/ipostprocessingstagefactory.h"

namespace renderer
{

//
// The stage that shows the relative luminance of the main image in false colours
// ("color_map_post_processing_stage"): every pixel of the crop window takes the colour
// a palette gives for its luminance within a range, found in the image or set by the
// user, optionally with white isolines of luminance and a legend bar at the right edge.
//

class ColorMapPostProcessingStageFactory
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
