/*
 * Runs shader groups through OSL for one thread and hands on or reduces the closure trees they
 * produce. The surface operations go through do_execute(), which prepares the point's shader
 * globals for a ray type and then calls run(); the background operation fills globals of its own
 * and calls run() directly. After a run the tree is in the globals' Ci, from which alpha, a
 * shading basis or a background colour is derived. Failures reported while a shader runs are kept
 * in thread-local state, and run() throws them once OSL has returned.
 */
#include "renderer/kernel/shading/oslshadergroupexec.h"

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/rendering/rendererservices.h"
#include "renderer/kernel/shading/closures.h"
#include "renderer/kernel/shading/oslshadingsystem.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/scene/visibilityflags.h"
#include "renderer/modeling/shadergroup/shadergroup.h"

#include "foundation/core/exceptions/exception.h"
#include "foundation/math/basis.h"

#include <OSL/oslexec.h>

#include <cassert>
#include <cstddef>
#include <string>

using namespace foundation;

namespace renderer
{

namespace
{
    // The group that runs on this thread, and whether its run failed.
    struct RunningGroup
    {
        const ShaderGroup*  m_group;
        bool                m_failed;
    };

    // Thread-local, so that the static functions below find the current run from inside a shader's
    // callbacks without being given an OSLShaderGroupExec.
    thread_local RunningGroup t_running = { nullptr, false };

    // The first failure of the run; only a failed run fills it.
    thread_local std::string t_run_failure;
}

// The initialisation order matters: get_context() uses the thread info created just before it.
OSLShaderGroupExec::OSLShaderGroupExec(OSLShadingSystem& shading_system, Arena& arena)
  : m_osl_shading_system(shading_system)
  , m_arena(arena)
  , m_osl_thread_info(shading_system.create_thread_info())
  , m_osl_shading_context(shading_system.get_context(m_osl_thread_info))
  , m_renderer_services(static_cast<RendererServices*>(shading_system.renderer()))
  , m_running_group(nullptr)
{
    // The services receive the address of m_running_group, not its value, so they see each change
    // run() makes without registering again.
    if (m_renderer_services != nullptr)
        m_renderer_services->register_shading_context(m_osl_shading_context, &m_running_group);
}

// Undoes the constructor in reverse: the services first forget the context and the pointer into
// this object, then the context goes, then the thread info it was obtained with.
OSLShaderGroupExec::~OSLShaderGroupExec()
{
    if (m_renderer_services != nullptr)
        m_renderer_services->unregister_shading_context(m_osl_shading_context);

    if (m_osl_shading_context != nullptr)
        m_osl_shading_system.release_context(m_osl_shading_context);

    if (m_osl_thread_info != nullptr)
        m_osl_shading_system.destroy_thread_info(m_osl_thread_info);
}

void OSLShaderGroupExec::execute_shading(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    do_execute(shader_group, shading_point, shading_point.get_ray().m_flags);
}

void OSLShaderGroupExec::execute_subsurface(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    do_execute(shader_group, shading_point, VisibilityFlags::SubsurfaceRay);
}

void OSLShaderGroupExec::execute_transparency(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point,
    Alpha&                  alpha) const
{
    do_execute(shader_group, shading_point, VisibilityFlags::TransparencyRay);
    process_transparency_tree(shading_point.get_osl_shader_globals().Ci, alpha);
}

// Reduces the tree as execute_transparency() does; only the ray type given to the shader differs.
void OSLShaderGroupExec::execute_shadow(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point,
    Alpha&                  alpha) const
{
    do_execute(shader_group, shading_point, VisibilityFlags::ShadowRay);
    process_transparency_tree(shading_point.get_osl_shader_globals().Ci, alpha);
}

void OSLShaderGroupExec::execute_transparency_and_matte(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point) const
{
    do_execute(shader_group, shading_point, VisibilityFlags::TransparencyRay);
}

void OSLShaderGroupExec::execute_emission(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    do_execute(shader_group, shading_point, VisibilityFlags::LightRay);
}

void OSLShaderGroupExec::execute_npr(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const
{
    do_execute(shader_group, shading_point, VisibilityFlags::NPRRay);
}

namespace
{
    // The closures work in single precision while the point keeps its basis in double precision,
    // hence the conversion here and its reverse below.
    Basis3f float_shading_basis(const ShadingPoint& shading_point)
    {
        const Basis3d& basis = shading_point.get_shading_basis();
        return Basis3f(Vector3f(basis.get_normal()), Vector3f(basis.get_tangent_u()), Vector3f(basis.get_tangent_v()));
    }

    // index must be that of a closure in c, so callers first make sure that there is one to
    // choose.
    void set_closure_shading_basis(const ShadingPoint& shading_point, const CompositeClosure& c, const std::size_t index)
    {
        const Basis3f& chosen = c.get_closure_shading_basis(index);
        shading_point.set_shading_basis(
            Basis3d(Vector3d(chosen.get_normal()), Vector3d(chosen.get_tangent_u()), Vector3d(chosen.get_tangent_v())));
    }
}

void OSLShaderGroupExec::execute_bump(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point,
    const Vector2f&         s) const
{
    // With subsurface closures, s[0] = 0.3 takes the subsurface pass and s[0] = 0.7 the camera
    // pass; without them, both values take the camera pass.
    if (shader_group.has_subsurface_closures() && s[0] < 0.5f)
    {
        do_execute(shader_group, shading_point, VisibilityFlags::SubsurfaceRay);

        const CompositeSubsurfaceClosure c(
            float_shading_basis(shading_point),
            shading_point.get_osl_shader_globals().Ci,
            m_arena);

        // The test above concerns the group as a whole; the tree of this particular run may still
        // hold no subsurface closure, and then there is nothing to choose.
        if (c.get_closure_count() > 0)
            set_closure_shading_basis(shading_point, c, c.choose_closure(s[1]));
    }
    else
    {
        do_execute(shader_group, shading_point, VisibilityFlags::CameraRay);
        choose_bsdf_closure_shading_basis(shading_point, s);
    }
}

void OSLShaderGroupExec::choose_bsdf_closure_shading_basis(const ShadingPoint& shading_point, const Vector2f& s) const
{
    const CompositeSurfaceClosure c(
        float_shading_basis(shading_point),
        shading_point.get_osl_shader_globals().Ci,
        m_arena);

    // Sized for the largest number of closures a composite can hold, so no allocation is needed.
    float pdfs[CompositeClosure::MaxClosures];
    if (c.compute_pdfs(ScatteringMode::All, pdfs) == 0)
        return;

    // Only s[1] is used, as execute_bump() has already spent s[0] on choosing the pass.
    set_closure_shading_basis(shading_point, c, c.choose_closure(s[1], c.get_closure_count(), pdfs));
}

Color3f OSLShaderGroupExec::execute_background(
    const ShaderGroup&      shader_group,
    const Vector3f&         direction) const
{
    assert(shader_group.is_valid());

    // A direction and nothing else: no point, normal, time or derivative.
    OSL::ShaderGlobals sg = OSL::ShaderGlobals();
    sg.I = OSL::Vec3(direction[0], direction[1], direction[2]);
    // Null when the shading system was made without services.
    sg.renderer = m_renderer_services;
    sg.raytype = VisibilityFlags::CameraRay;

    run(shader_group, sg);

    return process_background_tree(sg.Ci);
}

void OSLShaderGroupExec::do_execute(
    const ShaderGroup&      shader_group,
    const ShadingPoint&     shading_point,
    const std::uint32_t     ray_type) const
{
    assert(shader_group.is_valid());

    // Has to precede run(), which hands these globals to OSL; the ray type is how the shader can
    // tell one purpose from another.
    shading_point.initialize_osl_shader_globals(shader_group, ray_type, m_renderer_services);

    run(shader_group, shading_point.get_osl_shader_globals());
}

const ShaderGroup* OSLShaderGroupExec::running_group()
{
    return t_running.m_group;
}

bool OSLShaderGroupExec::fail_running_group(const char* message)
{
    RunningGroup& running = t_running;
    if (running.m_group == nullptr)
        return false;

    // The shader goes on after a failure and may report more: if "a" is followed by "b", "a" is
    // kept, and the second call still returns true.
    if (!running.m_failed)
    {
        running.m_failed = true;
        // Copies the text, so the caller's buffer need not last until run() throws.
        t_run_failure = message;
    }

    return true;
}

void OSLShaderGroupExec::run(const ShaderGroup& shader_group, OSL::ShaderGlobals& sg) const
{
    // Looked up once: the thread stays the same.
    RunningGroup& running = t_running;

    // What OSL answers is not used: the closure tree is the globals' Ci.
    m_running_group = &shader_group;
    // The group is recorded twice, for two readers: the member for the services, through the
    // address registered in the constructor, and the thread-local for the static functions. Both
    // are cleared before any failure is thrown, so no group appears to be running afterwards.
    running.m_group = &shader_group;
    m_osl_shading_system.execute(*m_osl_shading_context, shader_group.osl_shader_group(), sg);
    m_running_group = nullptr;
    running.m_group = nullptr;

    if (running.m_failed)
    {
        // Cleared before the throw; otherwise the next run on this thread would throw this message
        // again even if it succeeded.
        running.m_failed = false;
        throw Exception(t_run_failure.c_str());
    }
}

}   // namespace renderer
