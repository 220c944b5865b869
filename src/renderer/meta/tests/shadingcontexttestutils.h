#pragma once

#include "renderer/utility/paramarray.h"
#include "renderer/utility/testutils.h"

#include "foundation/core/concepts/noncopyable.h"

#include <functional>
#include <memory>
#include <string>

namespace foundation { class Arena; }
namespace renderer { class ILightingEngine; }
namespace renderer { class Intersector; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }
namespace renderer { class TextureCache; }

namespace renderer {
namespace shading_context_test {

//
// What one rendering thread holds to shade a project whose scene has begun, built in
// the order a render builds it, and the shading context that hands it down: texture
// store and cache, the shared OpenImageIO texture system, renderer services, an OSL
// shading system and its per-thread executor, an intersector, the arena.
//
// The tracer is built over the same intersector, so that shading can trace shadow and
// transparency rays.
//

class ThreadContext
  : public foundation::NonCopyable
{
  public:
    // The lighting engine may be null; the texture store reads its parameters.
    explicit ThreadContext(
        const Project&          project,
        ILightingEngine*        lighting_engine = nullptr,
        const ParamArray&       texture_store_params = ParamArray());

    ~ThreadContext();

    const ShadingContext& get() const;

    TextureCache& get_texture_cache();

    const Intersector& get_intersector() const;

    // Its messages go to the global logger.
    OSLShadingSystem& get_shading_system();

    foundation::Arena& get_arena();

    // Runs the action with a context like get() but for a texture cache of its own,
    // which holds nothing when the action starts and releases what it read when it ends.
    void with_fresh_texture_cache(const std::function<void(const ShadingContext&)>& action);

    // Builds the ray tracing structures, for tests that trace rays, on Embree when asked.
    void update_trace_context(const bool use_embree = false);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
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

    explicit BegunScene(const Setup& setup);

    ~BegunScene();

    TestSceneBase& base();

    const ShadingContext& shading_context() const;

    void update_trace_context();

    const std::string& log() const;

  private:
    TestSceneBase                       m_base;
    std::unique_ptr<TestSceneContext>   m_context;
    std::unique_ptr<ThreadContext>      m_thread;
    std::string                         m_log;
};

}   // namespace shading_context_test
}   // namespace renderer
