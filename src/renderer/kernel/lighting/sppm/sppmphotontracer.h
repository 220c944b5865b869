#pragma once

#include "renderer/kernel/lighting/sppm/sppmparameters.h"

#include "foundation/core/concepts/noncopyable.h"

#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { class JobQueue; }
namespace renderer { class ForwardLightSampler; }
namespace renderer { class LightTargetArray; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Scene; }
namespace renderer { class SPPMPhotonVector; }
namespace renderer { class TextureStore; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// Traces the photons of one SPPM pass from the lights, the emitting shapes and the
// environment, as jobs of a fixed number of photons on the given job queue, and stores
// them where they land on a surface that is not purely specular. Each job collects its
// photons privately and merges them once. The references must outlive the tracer;
// trace_photons() runs on one thread at a time.
//

class SPPMPhotonTracer
  : public foundation::NonCopyable
{
  public:
    SPPMPhotonTracer(
        const Scene&                    scene,
        const ForwardLightSampler&      light_sampler,
        const TraceContext&             trace_context,
        TextureStore&                   texture_store,
        OIIOTextureSystem&              oiio_texture_system,
        OSLShadingSystem&               shading_system,
        const SPPMParameters&           params);

    // Fills the empty store and returns once every job has run.
    void trace_photons(
        SPPMPhotonVector&               photons,
        const std::uint32_t             pass_hash,
        foundation::JobQueue&           job_queue,
        foundation::IAbortSwitch&       abort_switch);

  private:
    const SPPMParameters                m_params;
    const Scene&                        m_scene;
    const ForwardLightSampler&          m_light_sampler;
    const TraceContext&                 m_trace_context;
    TextureStore&                       m_texture_store;
    OIIOTextureSystem&                  m_oiio_texture_system;
    OSLShadingSystem&                   m_shading_system;
    std::uint64_t                       m_total_emitted_photon_count;
    std::uint64_t                       m_total_stored_photon_count;

    void schedule_photon_tracing_jobs(
        const bool                      environment,
        const LightTargetArray&         targets,
        SPPMPhotonVector&               photons,
        const std::uint32_t             pass_hash,
        foundation::JobQueue&           job_queue,
        std::size_t&                    job_count,
        std::uint64_t&                  emitted_photon_count,
        foundation::IAbortSwitch&       abort_switch);
};

}   // namespace renderer
