/*
 * Gathers one thread's rendering services behind a single object and passes OSL work on to the
 * executor it was given. The execute methods keep no state and make no checks of their own: the
 * shader group and the shading point go straight through. Two calls do more: the inputs of an EDF
 * are evaluated after its emitter's group has run, and the background result is turned into a
 * spectrum. The methods are const, yet they reach the tracer, the caches, the arena and the
 * executor through non-const references, so calling one may change those.
 */
#include "renderer/kernel/shading/shadingcontext.h"

#include "renderer/kernel/shading/oslshadergroupexec.h"
#include "renderer/modeling/edf/edf.h"

using namespace foundation;

namespace renderer
{

// Only references, pointers and three plain values are stored. The list follows the order in which
// the class declares its members, which is the order they are initialized in whatever is written
// here.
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

void ShadingContext::execute_osl_shading(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    m_shadergroup_exec.execute_shading(shader_group, shading_point);
}

void ShadingContext::execute_osl_subsurface(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    m_shadergroup_exec.execute_subsurface(shader_group, shading_point);
}

void ShadingContext::execute_osl_transparency(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point,
    Alpha&                  transparency) const
{
    m_shadergroup_exec.execute_transparency(shader_group, shading_point, transparency);
}

void ShadingContext::execute_osl_emission(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    m_shadergroup_exec.execute_emission(shader_group, shading_point);
}

const void* ShadingContext::evaluate_edf_inputs(
    const EDF&              edf,
    const ShaderGroup*      shader_group,
    const ShadingPoint&     shading_point) const
{
    // The group has to run before the inputs are evaluated: both steps work on the same shading
    // point, and an EDF that reads the emission set by OSL would otherwise meet the state of an
    // earlier execution. A null group skips straight to the EDF.
    if (shader_group != nullptr)
        execute_osl_emission(*shader_group, shading_point);

    return edf.evaluate_inputs(*this, shading_point);
}

void ShadingContext::execute_osl_npr(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    m_shadergroup_exec.execute_npr(shader_group, shading_point);
}

void ShadingContext::execute_osl_bump(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point,
    const Vector2f&         s) const
{
    m_shadergroup_exec.execute_bump(shader_group, shading_point, s);
}

void ShadingContext::choose_bsdf_closure_shading_basis(const ShadingPoint& shading_point, const Vector2f& s) const
{
    m_shadergroup_exec.choose_bsdf_closure_shading_basis(shading_point, s);
}

void ShadingContext::execute_osl_transparency_and_matte(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point) const
{
    m_shadergroup_exec.execute_transparency_and_matte(shader_group, shading_point);
}

void ShadingContext::execute_osl_background(
    const ShaderGroup&      shader_group,
    const Vector3f&         outgoing,
    DynamicSpectrum31f&     value) const
{
    // The caller's spectrum is replaced, not added to, so whatever it held before the call is
    // lost. The conversion happens here, hence in the spectrum mode of the thread that calls.
    value = DynamicSpectrum31f(m_shadergroup_exec.execute_background(shader_group, outgoing));
}

}   // namespace renderer
