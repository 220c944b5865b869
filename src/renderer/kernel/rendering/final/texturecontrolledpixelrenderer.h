#pragma once

#include "renderer/kernel/rendering/ipixelrenderer.h"
#include "renderer/utility/paramarray.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace foundation { class Dictionary; }
namespace renderer { class Frame; }
namespace renderer { class ISampleRendererFactory; }

namespace renderer
{

//
// The pixel renderer that takes its sample count per pixel from a grey-scale image
// resized to the frame: a texel value v in [0, 1] gives round(max * v + (1 - v) * min)
// samples, "min_samples" and "max_samples" being the counts at black and white. The
// image is loaded once by load_texture() and shared, read-only, by every renderer of
// the factory. The sample renderer factory is not owned and must outlive the factory
// and its renderers.
//

class TextureControlledPixelRendererFactory
  : public IPixelRendererFactory
{
  public:
    TextureControlledPixelRendererFactory(
        const Frame&                frame,
        ISampleRendererFactory*     sample_renderer_factory,
        const ParamArray&           params);

    void release() override;

    // Reads the image file and resizes it to the frame's resolution; false when the
    // file cannot be read. Must succeed before create() is called.
    bool load_texture(const char* file_path);

    IPixelRenderer* create(const std::size_t thread_index) override;

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  private:
    const Frame&                                m_frame;
    std::shared_ptr<const std::vector<float>>   m_texture;      // first channel, row by row
    ISampleRendererFactory*                     m_sample_renderer_factory;
    const ParamArray                            m_params;
};

}   // namespace renderer
