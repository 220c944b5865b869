#pragma once

#include "renderer/kernel/rendering/ipixelrenderer.h"
#include "renderer/utility/paramarray.h"

#include <cstddef>

namespace foundation { class Dictionary; }
namespace renderer { class Frame; }
namespace renderer { class ISampleRendererFactory; }

namespace renderer
{

//
// The pixel renderer that takes the same number of samples ("samples") in every pixel.
// A single sample sits at the pixel centre unless "force_antialiasing" is on. The
// parameters are read when a renderer is made, once per rendering thread. The sample
// renderer factory is not owned and must outlive the factory and its renderers.
//

class UniformPixelRendererFactory
  : public IPixelRendererFactory
{
  public:
    UniformPixelRendererFactory(
        const Frame&                frame,
        ISampleRendererFactory*     sample_renderer_factory,
        const ParamArray&           params);

    void release() override;

    IPixelRenderer* create(const std::size_t thread_index) override;

    // The description of the parameters, for settings editors: one child set per
    // parameter.
    static foundation::Dictionary get_params_metadata();

  private:
    const Frame&                m_frame;
    ISampleRendererFactory*     m_sample_renderer_factory;
    const ParamArray            m_params;
};

}   // namespace renderer
