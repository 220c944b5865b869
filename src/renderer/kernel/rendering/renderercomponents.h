#pragma once

#include "renderer/kernel/shading/shadingengine.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"

#include <memory>

namespace foundation { class IAbortSwitch; }
namespace renderer { class BackwardLightSampler; }
namespace renderer { class ForwardLightSampler; }
namespace renderer { class Frame; }
namespace renderer { class IFrameRenderer; }
namespace renderer { class ILightingEngineFactory; }
namespace renderer { class IPassCallback; }
namespace renderer { class IPixelRendererFactory; }
namespace renderer { class ISampleGeneratorFactory; }
namespace renderer { class ISampleRendererFactory; }
namespace renderer { class IShadingResultFrameBufferFactory; }
namespace renderer { class ITileCallbackFactory; }
namespace renderer { class ITileRendererFactory; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class Scene; }
namespace renderer { class TextureStore; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// The renderer chain of one rendering cycle, built from the render parameters: the
// lighting engine factory with its light samplers, the shading engine, the sample
// renderer, sample generator, pixel renderer, framebuffer and tile renderer factories
// and the frame renderer. It owns everything it makes and destroys the frame renderer
// first. The project, the parameters, the texture store and the texture and shading
// systems must outlive it. Built and used on the thread that runs the render.
//

class RendererComponents
  : public foundation::NonCopyable
{
  public:
    // Creates the project's trace context when it has none. The tile callback factory
    // may be null.
    RendererComponents(
        const Project&          project,
        const ParamArray&       params,
        ITileCallbackFactory*   tile_callback_factory,
        TextureStore&           texture_store,
        OIIOTextureSystem&      oiio_texture_system,
        OSLShadingSystem&       shading_system);

    ~RendererComponents();

    // Builds the chain; false, after logging why, at the first part that cannot be
    // made. What was made before stays until destruction.
    bool create();

    bool on_render_begin(OnRenderBeginRecorder& recorder, foundation::IAbortSwitch* abort_switch);
    bool on_frame_begin(OnFrameBeginRecorder& recorder, foundation::IAbortSwitch* abort_switch);

    void print_settings() const;

    // Null until created.
    IShadingResultFrameBufferFactory* get_shading_result_framebuffer_factory() const;
    IFrameRenderer* get_frame_renderer() const;

  private:
    const Project&                                                  m_project;
    const ParamArray&                                               m_params;
    ITileCallbackFactory*                                           m_tile_callback_factory;
    const Scene&                                                    m_scene;
    const Frame&                                                    m_frame;
    const TraceContext&                                             m_trace_context;
    ShadingEngine                                                   m_shading_engine;
    TextureStore&                                                   m_texture_store;
    OIIOTextureSystem&                                              m_oiio_texture_system;
    OSLShadingSystem&                                               m_shading_system;
    std::unique_ptr<BackwardLightSampler>                           m_backward_light_sampler;
    std::unique_ptr<ForwardLightSampler>                            m_forward_light_sampler;
    foundation::auto_release_ptr<ILightingEngineFactory>            m_lighting_engine_factory;
    foundation::auto_release_ptr<ISampleRendererFactory>            m_sample_renderer_factory;
    foundation::auto_release_ptr<ISampleGeneratorFactory>           m_sample_generator_factory;
    foundation::auto_release_ptr<IPixelRendererFactory>             m_pixel_renderer_factory;
    foundation::auto_release_ptr<IShadingResultFrameBufferFactory>  m_framebuffer_factory;
    foundation::auto_release_ptr<ITileRendererFactory>              m_tile_renderer_factory;
    foundation::auto_release_ptr<IPassCallback>                     m_pass_callback;
    foundation::auto_release_ptr<IFrameRenderer>                    m_frame_renderer;

    bool create_lighting_engine_factory();
    bool create_sample_renderer_factory();
    bool create_sample_generator_factory();

    // "frame_renderer": "progressive" over the sample generator factory, any other
    // value as the tiled chain reads it.
    bool create_frame_renderer();
};

}   // namespace renderer
