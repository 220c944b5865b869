#pragma once

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"
#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/arena.h"

#include <functional>
#include <memory>
#include <string>

namespace renderer { class ILightingEngine; }
namespace renderer { class Tracer; }

namespace renderer {
namespace shading_context_test {

//
// What one rendering thread holds to shade a project whose scene has begun, built in
// the order a render builds it, and the shading context that hands it down: texture
// store and cache, the shared OpenImageIO texture system, renderer services, an OSL
// shading system and its per-thread executor, an intersector, the arena.
//
// The tracer of the context is not built here: the entities these tests shade never
// trace rays, and the context's reference to a tracer is never followed.
//

class ThreadContext
  : public foundation::NonCopyable
{
  public:
    // The lighting engine may be null; the texture store reads its parameters.
    explicit ThreadContext(
        const Project&          project,
        ILightingEngine*        lighting_engine = nullptr,
        const ParamArray&       texture_store_params = ParamArray())
      : m_texture_store(*project.get_scene(), texture_store_params)
      , m_texture_cache(m_texture_store)
      , m_texture_system(OIIOTextureSystemFactory::create(true))
      , m_renderer_services(project, m_texture_system->get())
      , m_shading_system(OSLShadingSystemFactory::create(&m_renderer_services, m_texture_system.get(), &m_error_handler))
      , m_trace_context(*project.get_scene())
      , m_intersector(m_trace_context, m_texture_cache, false)
      , m_shadergroup_exec(*m_shading_system, m_arena)
      , m_shading_context(
            m_intersector,
            *reinterpret_cast<Tracer*>(&m_unused_tracer),
            m_texture_cache,
            *m_texture_system,
            m_shadergroup_exec,
            m_arena,
            0,
            lighting_engine,
            0.001f,
            1000)
    {
    }

    const ShadingContext& get() const
    {
        return m_shading_context;
    }

    TextureCache& get_texture_cache()
    {
        return m_texture_cache;
    }

    const Intersector& get_intersector() const
    {
        return m_intersector;
    }

    // Its messages go to the global logger.
    OSLShadingSystem& get_shading_system()
    {
        return *m_shading_system;
    }

    foundation::Arena& get_arena()
    {
        return m_arena;
    }

    // Runs the action with a context like get() but for a texture cache of its own,
    // which holds nothing when the action starts and releases what it read when it ends.
    template <typename Action>
    void with_fresh_texture_cache(const Action& action)
    {
        TextureCache texture_cache(m_texture_store);
        const ShadingContext context(
            m_intersector,
            m_shading_context.get_tracer(),
            texture_cache,
            *m_texture_system,
            m_shadergroup_exec,
            m_arena,
            0,
            m_shading_context.get_lighting_engine(),
            m_shading_context.get_transparency_threshold(),
            m_shading_context.get_max_iterations());
        action(context);
    }

  private:
    template <typename T>
    struct Releaser
    {
        void operator()(T* object) const { object->release(); }
    };

    TextureStore                                                    m_texture_store;
    TextureCache                                                    m_texture_cache;
    std::unique_ptr<OIIOTextureSystem, Releaser<OIIOTextureSystem>> m_texture_system;
    OIIOErrorHandler                                                m_error_handler;
    RendererServices                                                m_renderer_services;
    std::unique_ptr<OSLShadingSystem, Releaser<OSLShadingSystem>>   m_shading_system;
    TraceContext                                                    m_trace_context;
    Intersector                                                     m_intersector;
    foundation::Arena                                               m_arena;
    OSLShaderGroupExec                                              m_shadergroup_exec;
    alignas(16) unsigned char                                       m_unused_tracer[16];
    ShadingContext                                                  m_shading_context;
};

//
// A test scene filled by the setup, then bound and begun for a render and a frame,
// with one rendering thread's context over it. The log of the binding and the begin
// steps is kept. The destructor ends the frame and the render.
//

class BegunScene
  : public foundation::NonCopyable
{
  public:
    using Setup = std::function<void(TestSceneBase&)>;

    explicit BegunScene(const Setup& setup)
    {
        setup(m_base);
        m_log = global_log_test::logged([this]() { m_context.reset(new TestSceneContext(m_base)); });
        m_thread.reset(new ThreadContext(m_base.m_project));
    }

    TestSceneBase& base()
    {
        return m_base;
    }

    const ShadingContext& shading_context() const
    {
        return m_thread->get();
    }

    const std::string& log() const
    {
        return m_log;
    }

  private:
    TestSceneBase                       m_base;
    std::unique_ptr<TestSceneContext>   m_context;
    std::unique_ptr<ThreadContext>      m_thread;
    std::string                         m_log;
};

}   // namespace shading_context_test
}   // namespace renderer
