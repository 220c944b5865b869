/*
 * Builds the chain of objects that shading needs over one project and, on top of it, a scene
 * already begun for tests to shade. Building a thread context runs from texture store to shading
 * context, with later members holding references or pointers to earlier ones. A begun scene fills
 * its base first, then begins it, and only then builds its thread context. Destruction runs the
 * other way, so the thread context is gone before the scene context ends the frame and the render.
 */
#include "renderer/meta/tests/shadingcontexttestutils.h"

#include "renderer/kernel/intersection/intersector.h"
#include "renderer/kernel/intersection/tracecontext.h"
#include "renderer/kernel/lighting/tracer.h"
#include "renderer/kernel/rendering/oiioerrorhandler.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/oiiotexturesystem.h"
#include "renderer/kernel/shading/osllibrary.h"
#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/kernel/texturing/texturecache.h"
#include "renderer/kernel/texturing/texturestore.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/modeling/project/project.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/utility/arena.h"

namespace renderer {
namespace shading_context_test {

// The member order is a rule: members are initialised in this order, whatever the initialiser list
// says, and destroyed in reverse. Moving one above something its constructor takes would hand it
// an object that doesn't exist yet.
struct ThreadContext::Impl
{
    // These objects are given back through release() rather than a plain delete, which is what
    // unique_ptr would do by default.
    template <typename T>
    struct Releaser
    {
        void operator()(T* object) const { object->release(); }
    };

    TextureStore                                                    m_texture_store;
    TextureCache                                                    m_texture_cache;
    std::unique_ptr<OIIOTextureSystem, Releaser<OIIOTextureSystem>> m_texture_system;
    // The shading system keeps a pointer to this handler, so it has to be declared before that
    // system and outlive it.
    OIIOErrorHandler                                                m_error_handler;
    std::unique_ptr<RendererServices>                               m_renderer_services;
    std::unique_ptr<OSLShadingSystem, Releaser<OSLShadingSystem>>   m_shading_system;
    TraceContext                                                    m_trace_context;
    Intersector                                                     m_intersector;
    foundation::Arena                                               m_arena;
    OSLShaderGroupExec                                              m_shadergroup_exec;
    Tracer                                                          m_tracer;
    ShadingContext                                                  m_shading_context;

    // The project must have a scene, since get_scene() is dereferenced at once, and both must
    // outlive this object.
    Impl(
        const Project&          project,
        ILightingEngine*        lighting_engine,
        const ParamArray&       texture_store_params)
      : m_texture_store(*project.get_scene(), texture_store_params)
      , m_texture_cache(m_texture_store)
      , m_texture_system(OIIOTextureSystemFactory::create(true))
      , m_renderer_services(osl_library().create_renderer_services(project, m_texture_system->get()))
      , m_shading_system(OSLShadingSystemFactory::create(m_renderer_services.get(), m_texture_system.get(), &m_error_handler))
      , m_trace_context(*project.get_scene())
      , m_intersector(m_trace_context, m_texture_cache, false)
      , m_shadergroup_exec(*m_shading_system, m_arena)
      , m_tracer(*project.get_scene(), m_intersector, m_shadergroup_exec, 0.001f, 1000, false)
      , m_shading_context(
            m_intersector,
            m_tracer,
            m_texture_cache,
            *m_texture_system,
            m_shadergroup_exec,
            m_arena,
            0,
            lighting_engine,
            0.001f,
            1000)
    {
        // Both steps need finished members, and closures must be registered before a shader group
        // that uses them is compiled.
        m_renderer_services->initialize(m_texture_store);
        register_closures(*m_shading_system);
    }
};

ThreadContext::ThreadContext(
    const Project&          project,
    ILightingEngine*        lighting_engine,
    const ParamArray&       texture_store_params)
  : m_impl(new Impl(project, lighting_engine, texture_store_params))
{
}

// Defined here because unique_ptr can destroy Impl only where its type is complete; the header
// merely declares it.
ThreadContext::~ThreadContext() = default;

const ShadingContext& ThreadContext::get() const
{
    return m_impl->m_shading_context;
}

TextureCache& ThreadContext::get_texture_cache()
{
    return m_impl->m_texture_cache;
}

const Intersector& ThreadContext::get_intersector() const
{
    return m_impl->m_intersector;
}

OSLShadingSystem& ThreadContext::get_shading_system()
{
    return *m_impl->m_shading_system;
}

// The shader group executor and the shading contexts share this arena, so clearing it affects them
// all.
foundation::Arena& ThreadContext::get_arena()
{
    return m_impl->m_arena;
}

void ThreadContext::with_fresh_texture_cache(const std::function<void(const ShadingContext&)>& action)
{
    const ShadingContext& shading_context = m_impl->m_shading_context;
    // Declared before the context that refers to it, and gone on return, so the action must not
    // keep the context. The intersector and tracer are reused, and they still go through the
    // long-lived cache.
    TextureCache texture_cache(m_impl->m_texture_store);
    const ShadingContext context(
        m_impl->m_intersector,
        shading_context.get_tracer(),
        texture_cache,
        *m_impl->m_texture_system,
        m_impl->m_shadergroup_exec,
        m_impl->m_arena,
        0,
        shading_context.get_lighting_engine(),
        shading_context.get_transparency_threshold(),
        shading_context.get_max_iterations());
    action(context);
}

void ThreadContext::update_trace_context(const bool use_embree)
{
    // The choice of Embree has to be set before the update that acts on it.
    m_impl->m_trace_context.set_use_embree(use_embree);
    m_impl->m_trace_context.update();
}

BegunScene::BegunScene(const Setup& setup)
{
    setup(m_base);
    // Only the scene context is built under the capture; what the thread context logs afterwards
    // isn't in m_log.
    m_log = global_log_test::logged([this]() { m_context.reset(new TestSceneContext(m_base)); });
    m_thread.reset(new ThreadContext(m_base.m_project));
}

BegunScene::~BegunScene() = default;

TestSceneBase& BegunScene::base()
{
    return m_base;
}

const ShadingContext& BegunScene::shading_context() const
{
    return m_thread->get();
}

void BegunScene::update_trace_context()
{
    m_thread->update_trace_context();
}

const std::string& BegunScene::log() const
{
    return m_log;
}

}   // namespace shading_context_test
}   // namespace renderer
