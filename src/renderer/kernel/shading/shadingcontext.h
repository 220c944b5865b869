#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"

#include <OSL/oslversion.h>

#include <cstddef>

namespace foundation { class Arena; }
OSL_NAMESPACE_ENTER
class ShadingContext;
OSL_NAMESPACE_EXIT
namespace renderer { class EDF; }
namespace renderer { class ILightingEngine; }
namespace renderer { class Intersector; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShaderGroupExec; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class ShaderGroup; }
namespace renderer { class ShadingPoint; }
namespace renderer { class TextureCache; }
namespace renderer { class Tracer; }

namespace renderer
{

//
// The per-thread services that travel with every shading call: the intersector, the
// tracer, the texture cache, the OpenImageIO texture system, the OSL executor, the arena
// (rewound before each hit is shaded), the thread index, the lighting engine and the
// transparency settings of the tracer. Each rendering thread's sample renderer builds one
// and passes it down to the shading engine, surface shaders, lighting engines and
// scattering models. It owns nothing; everything it refers to must outlive it. Used by
// its thread only.
//

class ShadingContext
  : public foundation::NonCopyable
{
  public:
    // The lighting engine may be null.
    ShadingContext(
        const Intersector&      intersector,
        Tracer&                 tracer,
        TextureCache&           texture_cache,
        OIIOTextureSystem&      oiio_texture_system,
        OSLShaderGroupExec&     osl_shadergroup_exec,
        foundation::Arena&      arena,
        const std::size_t       thread_index,
        ILightingEngine*        lighting_engine,
        const float             transparency_threshold,
        const std::size_t       max_iterations);

    const Intersector& get_intersector() const;
    Tracer& get_tracer() const;
    TextureCache& get_texture_cache() const;
    OIIOTextureSystem& get_oiio_texture_system() const;
    OSLShaderGroupExec& get_osl_shader_group_exec() const;
    foundation::Arena& get_arena() const;
    std::size_t get_thread_index() const;
    ILightingEngine* get_lighting_engine() const;
    float get_transparency_threshold() const;
    std::size_t get_max_iterations() const;

    // The executor's shading system and its OSL context for this thread.
    OSLShadingSystem& get_osl_shading_system() const;
    OSL::ShadingContext* get_osl_shading_context() const;

    // The executor's operations (see OSLShaderGroupExec).
    void execute_osl_shading(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;
    void execute_osl_subsurface(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;
    void execute_osl_transparency(
        const ShaderGroup&          shader_group,
        const ShadingPoint&         shading_point,
        Alpha&                      transparency) const;
    void execute_osl_emission(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    // The EDF's inputs at a point of its emitter, once the emitter's shader group, if
    // any, has set the emission there.
    const void* evaluate_edf_inputs(
        const EDF&                  edf,
        const ShaderGroup*          shader_group,
        const ShadingPoint&         shading_point) const;
    void execute_osl_npr(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;
    void execute_osl_transparency_and_matte(const ShaderGroup& shader_group, const ShadingPoint& shading_point) const;

    // The group's bump pass, which may replace the point's shading basis by that of one
    // of its subsurface or BSDF closures, chosen by s.
    void execute_osl_bump(
        const ShaderGroup&          shader_group,
        const ShadingPoint&         shading_point,
        const foundation::Vector2f& s) const;

    // Replaces the point's shading basis by that of one BSDF closure of the point's
    // closure tree, chosen by s[1] in proportion to the closures' weights.
    void choose_bsdf_closure_shading_basis(const ShadingPoint& shading_point, const foundation::Vector2f& s) const;

    // The group's background colour in that direction, as a reflectance in the calling
    // thread's spectrum mode (negative bands raised to 0 in spectral mode).
    void execute_osl_background(
        const ShaderGroup&          shader_group,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value) const;

  private:
    const Intersector&          m_intersector;
    Tracer&                     m_tracer;
    TextureCache&               m_texture_cache;
    OIIOTextureSystem&          m_oiio_texture_system;
    OSLShaderGroupExec&         m_shadergroup_exec;
    foundation::Arena&          m_arena;
    const std::size_t           m_thread_index;
    ILightingEngine*            m_lighting_engine;
    const float                 m_transparency_threshold;
    const std::size_t           m_max_iterations;
};


//
// ShadingContext class implementation.
//

inline const Intersector& ShadingContext::get_intersector() const
{
    return m_intersector;
}

inline Tracer& ShadingContext::get_tracer() const
{
    return m_tracer;
}

inline TextureCache& ShadingContext::get_texture_cache() const
{
    return m_texture_cache;
}

inline OIIOTextureSystem& ShadingContext::get_oiio_texture_system() const
{
    return m_oiio_texture_system;
}

inline OSLShaderGroupExec& ShadingContext::get_osl_shader_group_exec() const
{
    return m_shadergroup_exec;
}

inline foundation::Arena& ShadingContext::get_arena() const
{
    return m_arena;
}

inline std::size_t ShadingContext::get_thread_index() const
{
    return m_thread_index;
}

inline ILightingEngine* ShadingContext::get_lighting_engine() const
{
    return m_lighting_engine;
}

inline float ShadingContext::get_transparency_threshold() const
{
    return m_transparency_threshold;
}

inline std::size_t ShadingContext::get_max_iterations() const
{
    return m_max_iterations;
}

}   // namespace renderer
