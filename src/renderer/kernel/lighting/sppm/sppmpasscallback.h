#pragma once

#include "renderer/kernel/lighting/sppm/sppmparameters.h"
#include "renderer/kernel/lighting/sppm/sppmphoton.h"
#include "renderer/kernel/lighting/sppm/sppmphotonmap.h"
#include "renderer/kernel/lighting/sppm/sppmphotontracer.h"
#include "renderer/kernel/rendering/ipasscallback.h"

#include "foundation/platform/timers.h"
#include "foundation/utility/stopwatch.h"

#include <cstdint>
#include <memory>

namespace renderer { class ForwardLightSampler; }
namespace renderer { class OIIOTextureSystem; }
namespace renderer { class OSLShadingSystem; }
namespace renderer { class Scene; }
namespace renderer { class TextureStore; }
namespace renderer { class TraceContext; }

namespace renderer
{

//
// The work between SPPM passes: before a pass it traces the pass's photons and builds
// the photon map; after it, it shrinks the lookup radius. Called on the frame
// renderer's pass manager thread while no tile job runs; during a pass the rendering
// threads read the map, the photon records and the radius without locks.
//

class SPPMPassCallback
  : public IPassCallback
{
  public:
    SPPMPassCallback(
        const Scene&                    scene,
        const ForwardLightSampler&      light_sampler,
        const TraceContext&             trace_context,
        TextureStore&                   texture_store,
        OIIOTextureSystem&              oiio_texture_system,
        OSLShadingSystem&               shading_system,
        const SPPMParameters&           params);

    void release() override;

    void on_pass_begin(
        const Frame&                    frame,
        foundation::JobQueue&           job_queue,
        foundation::IAbortSwitch&       abort_switch) override;

    void on_pass_end(
        const Frame&                    frame,
        foundation::JobQueue&           job_queue,
        foundation::IAbortSwitch&       abort_switch) override;

    // Null before the first pass.
    const SPPMPhotonMap* get_photon_map() const         { return m_photon_map.get(); }
    const SPPMPhotonVector& get_photons() const         { return m_photons; }
    float get_lookup_radius() const                     { return m_lookup_radius; }

  private:
    const SPPMParameters                                m_params;
    SPPMPhotonTracer                                    m_photon_tracer;
    std::uint64_t                                       m_pass_number;
    SPPMPhotonVector                                    m_photons;
    std::unique_ptr<SPPMPhotonMap>                      m_photon_map;
    float                                               m_initial_lookup_radius;
    float                                               m_lookup_radius;
    foundation::Stopwatch<foundation::DefaultWallclockTimer> m_stopwatch;
};

}   // namespace renderer
