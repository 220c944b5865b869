#pragma once

#include "renderer/global/globaltypes.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/color.h"
#include "foundation/math/vector.h"

#include <OSL/oslversion.h>

#include <cstdint>

namespace foundation { class Arena; }
OSL_NAMESPACE_ENTER
class PerThreadInfo;
class ShadingContext;
struct ShaderGlobals;
OSL_NAMESPACE_EXIT
namespace renderer { class OSLShadingSystem; }
namespace renderer { class RendererServices; }
namespace renderer { class ShaderGroup; }
namespace renderer { class ShadingPoint; }

namespace renderer
{

//
// One rendering thread's way of running OSL shader groups: it holds the thread's OSL
// state and context on the render device's shared shading system, and the thread's arena
// for what it builds from closure trees. Made with the thread's shading context and never
// shared; the shading system and the arena must outlive it.
//
// Each operation runs a valid group at a surface point for one purpose, with the ray
// type of that purpose, and leaves the group's closure tree in the point's shader
// globals or reduces it at once.
//

class OSLShaderGroupExec
  : public foundation::NonCopyable
{
  public:
    OSLShaderGroupExec(OSLShadingSystem& shading_system, foundation::Arena& arena);

    ~OSLShaderGroupExec();

    OSLShadingSystem& get_osl_shading_system() const;
    OSL::ShadingContext* get_osl_shading_context() const;

    // With the ray type of the point's ray.
    void execute_shading(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    void execute_subsurface(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    // The opacity of the tree, for transparency and for shadow rays.
    void execute_transparency(
        const ShaderGroup&      shader_group,
        const ShadingPoint&     shading_point,
        Alpha&                  alpha) const;
    void execute_shadow(
        const ShaderGroup&      shader_group,
        const ShadingPoint&     shading_point,
        Alpha&                  alpha) const;

    // For the caller's own transparency and matte reduction of the tree.
    void execute_transparency_and_matte(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    void execute_emission(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    void execute_npr(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    // The bump pass: with s[0] < 0.5 on a group with subsurface closures, runs the
    // subsurface pass and takes the basis of one subsurface closure chosen by s[1] (the
    // basis stays without any); otherwise runs the camera pass and chooses the basis of
    // a BSDF closure as below. Throws what building the closures throws.
    void execute_bump(
        const ShaderGroup&          shader_group,
        const ShadingPoint&         shading_point,
        const foundation::Vector2f& s) const;

    // Replaces the point's shading basis by that of one BSDF closure of the point's
    // current closure tree, chosen by s[1] in proportion to the closures' weights; leaves
    // it as it is without BSDF closures. Throws what building the closures throws.
    void choose_bsdf_closure_shading_basis(const ShadingPoint& shading_point, const foundation::Vector2f& s) const;

    // The linear RGB background colour of the group for a camera ray leaving the scene
    // in that direction; no shading point is involved.
    foundation::Color3f execute_background(
        const ShaderGroup&          shader_group,
        const foundation::Vector3f& direction) const;

    // The group that runs on this thread, null between runs.
    static const ShaderGroup* running_group();

    // Ends the group that runs on this thread with that message: no exception passes
    // through OSL's compiled code, so what the shader calls (the renderer services,
    // the error handler) gives up the call and the shader goes on, and the operation
    // that runs the group throws a foundation::Exception with the first message once
    // OSL returns. False, and nothing kept, outside a run.
    static bool fail_running_group(const char* message);

  private:
    OSLShadingSystem&       m_osl_shading_system;
    foundation::Arena&      m_arena;
    OSL::PerThreadInfo*     m_osl_thread_info;
    OSL::ShadingContext*    m_osl_shading_context;
    RendererServices*       m_renderer_services;    // the system's; null for a system made without any

    // The group that runs, which the services name in refusals of its texture names;
    // null between runs.
    mutable const ShaderGroup*  m_running_group;

    // Throws the failure of the run, if any.
    void run(const ShaderGroup& shader_group, OSL::ShaderGlobals& sg) const;

    void do_execute(
        const ShaderGroup&      shader_group,
        const ShadingPoint&     shading_point,
        const std::uint32_t     ray_type) const;
};


//
// OSLShaderGroupExec class implementation.
//

inline OSLShadingSystem& OSLShaderGroupExec::get_osl_shading_system() const
{
    return m_osl_shading_system;
}

inline OSL::ShadingContext* OSLShaderGroupExec::get_osl_shading_context() const
{
    return m_osl_shading_context;
}

}   // namespace renderer
