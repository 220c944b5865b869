/*
 * Runs the photon side of progressive rendering around a pass. The start of a pass traces fresh
 * photons and indexes them in a new map; the end shrinks the lookup radius and advances the pass
 * number. That number seeds the next pass and sets its shrink factor, so the two calls must
 * alternate.
 */
#include "renderer/kernel/lighting/sppm/sppmpasscallback.h"

#include "renderer/global/globallogger.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/modeling/scene/scene.h"

#include "foundation/math/aabb.h"
#include "foundation/math/hash.h"
#include "foundation/utility/job/iabortswitch.h"
#include "foundation/utility/log/logger.h"
#include "foundation/utility/prettytime.h"
#include "foundation/utility/string.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

SPPMPassCallback::SPPMPassCallback(
    const Scene&                    scene,
    const ForwardLightSampler&      light_sampler,
    const TraceContext&             trace_context,
    TextureStore&                   texture_store,
    OIIOTextureSystem&              oiio_texture_system,
    OSLShadingSystem&               shading_system,
    const SPPMParameters&           params)
  : m_params(params)
  , m_photon_tracer(scene, light_sampler, trace_context, texture_store, oiio_texture_system, shading_system, params)
  , m_pass_number(0)
  , m_stopwatch(0)
{
    const AABB3f bbox = scene.compute_bbox();
    const Vector3f extent = bbox.extent();
    const float diagonal = std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
    // The setting is a percentage of the bounding box diagonal: 0.1 with a diagonal of 50 gives a
    // radius of 0.05.
    m_initial_lookup_radius = m_params.m_initial_radius_percents / 100.0f * diagonal;
    m_lookup_radius = m_initial_lookup_radius;
}

void SPPMPassCallback::release()
{
    delete this;
}

void SPPMPassCallback::on_pass_begin(
    const Frame&                    frame,
    JobQueue&                       job_queue,
    IAbortSwitch&                   abort_switch)
{
    // A scene of zero extent has an initial radius of 0, which would make the percentage below a
    // division by zero.
    if (m_initial_lookup_radius > 0.0f)
    {
        LOG_INFO(
            global_logger(),
            "sppm lookup radius is %f (%s of initial radius).",
            static_cast<double>(m_lookup_radius),
            (pretty_scalar(100.0f * m_lookup_radius / m_initial_lookup_radius, 3) + "%").c_str());
    }

    m_stopwatch.start();

    // The seed is hashed before the pass number is added; summed directly, seed 5 in pass 1 and
    // seed 6 in pass 0 would draw the same numbers.
    const std::uint32_t pass_hash =
        hash_uint32(hash_uint32(frame.get_noise_seed()) + static_cast<std::uint32_t>(m_pass_number));

    m_photons.clear_keep_memory();
    m_photon_tracer.trace_photons(m_photons, pass_hash, job_queue, abort_switch);

    // An aborted pass keeps the previous map.
    if (!abort_switch.is_aborted())
        m_photon_map.reset(new SPPMPhotonMap(m_photons));
}

void SPPMPassCallback::on_pass_end(
    const Frame&,
    JobQueue&,
    IAbortSwitch&)
{
    const float n = static_cast<float>(m_pass_number);
    // With an alpha of 0.7 the first factors are sqrt(0.7) = 0.837 and sqrt(1.7 / 2) = 0.922, so
    // the radius shrinks ever more slowly.
    m_lookup_radius *= std::sqrt((n + m_params.m_alpha) / (n + 1.0f));

    m_stopwatch.measure();

    LOG_INFO(
        global_logger(),
        "sppm pass %s completed in %s.",
        pretty_uint(m_pass_number + 1).c_str(),
        pretty_time(m_stopwatch.get_seconds(), 1).c_str());

    ++m_pass_number;
}

}   // namespace renderer
