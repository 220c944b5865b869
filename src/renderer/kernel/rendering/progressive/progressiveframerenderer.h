#pragma once

#include "renderer/kernel/rendering/iframerenderer.h"
#include "renderer/utility/paramarray.h"

namespace foundation { class Dictionary; }
namespace renderer { class ISampleGeneratorFactory; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class Project; }

namespace renderer
{

//
// The frame renderer of progressive rendering. It refines the whole crop window at
// once: one sample generator job per worker thread draws samples scattered over it
// into one accumulation buffer until the sample budget ("max_average_spp" per pixel of
// the crop window) is spent, the time limit of its controller is reached or it is
// stopped. A "display" thread develops the buffer into the frame and hands the frame
// to the tile callback at most "max_fps" times a second; a "statistics" thread logs the
// sample rate every second.
//
// A job that fails ends the render: the renderer keeps reporting that it renders, and
// its controller reports AbortRendering, until it is stopped or terminated.
//
// The project, the sample generator factory and the tile callback factory are not
// owned and must outlive the frame renderers made over them.
//

class ProgressiveFrameRendererFactory
  : public IFrameRendererFactory
{
  public:
    // The tile callback factory may be null: then nothing is displayed while rendering.
    ProgressiveFrameRendererFactory(
        const Project&              project,
        ISampleGeneratorFactory*    generator_factory,
        ITileCallbackFactory*       callback_factory,
        const ParamArray&           params);

    void release() override;

    IFrameRenderer* create() override;

    static IFrameRenderer* create(
        const Project&              project,
        ISampleGeneratorFactory*    generator_factory,
        ITileCallbackFactory*       callback_factory,
        const ParamArray&           params);

    // The description of the parameters, for settings editors: one child set per
    // parameter. Its defaults are the editors' suggestions; without the parameters,
    // the renderer has neither a sample nor a time limit.
    static foundation::Dictionary get_params_metadata();

  private:
    const Project&                  m_project;
    ISampleGeneratorFactory*        m_generator_factory;
    ITileCallbackFactory*           m_callback_factory;
    const ParamArray                m_params;
};

}   // namespace renderer
