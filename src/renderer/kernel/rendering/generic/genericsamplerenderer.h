#pragma once

#include "renderer/kernel/rendering/isamplerenderer.h"
#include "renderer/utility/paramarray.h"

#include <cstddef>

namespace foundation { class Dictionary; }
namespace renderer { class Frame; }
namespace renderer { class ILightingEngineFactory; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Scene; }
namespace renderer { class ShadingEngine; }
namespace renderer { class TextureStore; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// The sample renderer that renders the scene: it spawns the camera ray of a sample,
// traces it and shades what it meets, and behind partly transparent surfaces keeps
// tracing the same ray, compositing front to back until the sample is opaque enough
// or the iteration limit is reached. Each renderer owns its thread's texture cache,
// intersector, tracer, OSL executor, arena and lighting engine.
//
// Everything given to the factory is shared by the renderers it makes and must
// outlive them. The lighting engine factory may be null: surfaces then get no light.
//

class GenericSampleRendererFactory
  : public ISampleRendererFactory
{
  public:
    GenericSampleRendererFactory(
        const Scene&            scene,
        const Frame&            frame,
        const TraceContext&     trace_context,
        TextureStore&           texture_store,
        ILightingEngineFactory* lighting_engine_factory,
        ShadingEngine&          shading_engine,
        OIIOTextureSystem&      oiio_texture_system,
        OSLShadingSystem&       shading_system,
        const ParamArray&       params);

    void release() override;

    ISampleRenderer* create(const std::size_t thread_index) override;

    // The description of the parameters of its block, as Configuration::get_metadata() has it.
    static foundation::Dictionary get_params_metadata();

  private:
    const Scene&                m_scene;
    const Frame&                m_frame;
    const TraceContext&         m_trace_context;
    TextureStore&               m_texture_store;
    ILightingEngineFactory*     m_lighting_engine_factory;
    ShadingEngine&              m_shading_engine;
    OIIOTextureSystem&          m_oiio_texture_system;
    OSLShadingSystem&           m_shading_system;
    const ParamArray            m_params;
};

}   // namespace renderer
