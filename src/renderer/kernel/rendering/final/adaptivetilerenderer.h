#pragma once

#include "renderer/kernel/rendering/itilerenderer.h"
#include "renderer/utility/paramarray.h"

#include <cstddef>

namespace foundation { class Dictionary; }
namespace renderer { class Frame; }
namespace renderer { class ISampleRendererFactory; }
namespace renderer { class IShadingResultFrameBufferFactory; }

namespace renderer
{

//
// The tile renderer that samples each block of pixels until its noise is low enough.
// The part of the tile inside the crop window is cut into blocks of at most 40 x 40
// pixels; each gets "min_samples" uniform samples per pixel, then batches of
// "batch_size" until its noise estimate after a batch (the difference between the
// mean of all samples and the mean of every second sample, relative to the square
// root of the pixel's brightness) is at most "noise_threshold" or "max_samples" is
// reached: the uniform samples alone never finish a block while budget is left. A block whose noise lies within 256 times the
// threshold is split, so that each half stops on its own. Each pixel's sample count
// and noise go to the frame's "pixel_sample_count" and "pixel_variation" AOVs when it
// has them. An aborted tile with blocks still pending is not developed. The factories
// are not owned and must outlive this factory and its renderers.
//

class AdaptiveTileRendererFactory
  : public ITileRendererFactory
{
  public:
    // The parameters are read when a renderer is created; a "noise_threshold" of 0
    // is refused and replaced by 1.
    AdaptiveTileRendererFactory(
        const Frame&                        frame,
        ISampleRendererFactory*             sample_renderer_factory,
        IShadingResultFrameBufferFactory*   framebuffer_factory,
        const ParamArray&                   params);

    void release() override;

    ITileRenderer* create(const std::size_t thread_index) override;

    // The description of the parameters, for settings editors: one child set per
    // parameter. Its defaults are those offered to users; a block without a value
    // gets "min_samples" 0 and "noise_threshold" 1.
    static foundation::Dictionary get_params_metadata();

  private:
    const Frame&                        m_frame;
    ISampleRendererFactory*             m_sample_renderer_factory;
    IShadingResultFrameBufferFactory*   m_framebuffer_factory;
    const ParamArray                    m_params;
};

}   // namespace renderer
