#pragma once

#include "renderer/global/globaltypes.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class AOVAccumulatorContainer; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class PixelContext; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }
namespace renderer { class ShadingPoint; }
namespace renderer { class ShadingResult; }
namespace renderer { class SurfaceShader; }

namespace renderer
{

//
// Turns what a camera ray meets into a shading result: for a hit, the surface's alpha,
// the matte and transparency closures of its material's OSL shader group, then its
// surface shader, or in place of every material's the diagnostic surface shader that
// the parameters' "override_shading" block describes; for a miss, the environment shader. The AOV accumulators record every
// layer shaded, and the colours come out premultiplied by their alpha. One engine per
// set of renderer components; its shading operations are const and run on every
// rendering thread at once.
//

class ShadingEngine
  : public foundation::NonCopyable
{
  public:
    explicit ShadingEngine(const ParamArray& params);

    ~ShadingEngine();

    // Replaces the override by the diagnostic surface shader of the parameters'
    // "override_shading" block, when they have one.
    void create_diagnostic_surface_shader(const ParamArray& params);

    // The description of the parameters of its block, as Configuration::get_metadata() has it.
    static foundation::Dictionary get_params_metadata();

    bool on_render_begin(
        const Project&              project,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    // Also finds out whether anything in the project's scene reads ray differentials.
    bool on_frame_begin(
        const Project&              project,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr);

    // Whether camera rays must carry differentials: true until a frame begins, then
    // whether an OSL shader or a surface shader of the scene, or the override, reads
    // them. Nothing else does; a ray without them shades to the same values.
    bool reads_ray_differentials() const;

    // True when the result is final: the caller must composite no further hit along the
    // camera ray. A fully transparent hit leaves the result's colour as it came.
    bool shade_hit_point(
        SamplingContext&            sampling_context,
        const PixelContext&         pixel_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        AOVAccumulatorContainer&    aov_accumulators,
        ShadingResult&              shading_result) const;

    // Leaves the result as it came when the scene has no environment shader.
    void shade_environment(
        SamplingContext&            sampling_context,
        const PixelContext&         pixel_context,
        const ShadingContext&       shading_context,
        const ShadingPoint&         shading_point,
        AOVAccumulatorContainer&    aov_accumulators,
        ShadingResult&              shading_result) const;

  private:
    foundation::auto_release_ptr<SurfaceShader> m_diagnostic_surface_shader;
    bool                                        m_reads_ray_differentials;
};


//
// ShadingEngine class implementation.
//

inline bool ShadingEngine::reads_ray_differentials() const
{
    return m_reads_ray_differentials;
}

}   // namespace renderer
