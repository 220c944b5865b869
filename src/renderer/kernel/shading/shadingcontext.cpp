#include "renderer/kernel/shading/shadingcontext.h"

#include "renderer/kernel/shading/oslshadergroupexec.h"

using namespace foundation;

namespace renderer
{

ShadingContext::ShadingContext(
    const Intersector&      intersector,
    Tracer&                 tracer,
    TextureCache&           texture_cache,
    OIIOTextureSystem&      oiio_texture_system,
    OSLShaderGroupExec&     osl_shadergroup_exec,
    Arena&                  arena,
    const std::size_t       thread_index,
    ILightingEngine*        lighting_engine,
    const float             transparency_threshold,
    const std::size_t       max_iterations)
  : m_intersector(intersector)
  , m_tracer(tracer)
  , m_texture_cache(texture_cache)
  , m_oiio_texture_system(oiio_texture_system)
  , m_shadergroup_exec(osl_shadergroup_exec)
  , m_arena(arena)
  , m_thread_index(thread_index)
  , m_lighting_engine(lighting_engine)
  , m_transparency_threshold(transparency_threshold)
  , m_max_iterations(max_iterations)
{
}

OSLShadingSystem& ShadingContext::get_osl_shading_system() const
{
    return m_shadergroup_exec.get_osl_shading_system();
}

OSL::ShadingContext* ShadingContext::get_osl_shading_context() const
{
    return m_shadergroup_exec.get_osl_shading_context();
}

}   // namespace renderer
