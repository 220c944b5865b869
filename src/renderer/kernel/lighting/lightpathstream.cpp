/*
 * Records what happens along one camera path as a compact list of events, then turns it into light
 * paths that run from an emitter to the camera. Between begin_path() and end_path(), the hit and
 * sample methods each append a record to a table and an event that points to it. At end_path(),
 * each emitter hit and each light or environment sample becomes one path by walking the events
 * backwards and deriving the radiance at each vertex from the stored throughputs. Finished paths
 * and vertices accumulate until clear(), while the events last for a single camera path.
 */
#include "renderer/kernel/lighting/lightpathstream.h"

#include "renderer/kernel/lighting/emittingshape.h"
#include "renderer/kernel/lighting/pathvertex.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/modeling/camera/camera.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/modeling/light/light.h"
#include "renderer/modeling/scene/assembly.h"
#include "renderer/modeling/scene/assemblyinstance.h"
#include "renderer/modeling/scene/objectinstance.h"
#include "renderer/modeling/scene/scene.h"

#include <cassert>

using namespace foundation;

namespace renderer
{

namespace
{
    // A path holds at most this many records of each kind, so that a record index
    // fits in the upper byte of an event; later events are not recorded, and the path
    // is counted as truncated.
    const std::size_t MaxRecordsPerKind = 256;
}

LightPathStream::LightPathStream(const Scene& scene)
  : m_scene(scene)
  , m_env_distance(0.0f)
  , m_camera(nullptr)
  , m_pixel_coords{ 0, 0 }
  , m_sample_position{ 0.0f, 0.0f }
  , m_camera_vertex_position(0.0f)
  , m_path_truncated(false)
  , m_truncated_path_count(0)
{
}

// Does not empty the event list, which end_path() does, so each path must be ended before the next
// begins or their events would mix.
void LightPathStream::begin_path(
    const PixelContext&     pixel_context,
    const Camera*           camera,
    const Vector3d&         camera_vertex_position)
{
    // Puts environment vertices beyond the scene's extent: a safe diameter of 10 gives a distance
    // of 12. It is read for each path and so follows the scene's current render data.
    m_env_distance = 1.2f * m_scene.get_render_data().m_safe_diameter;
    m_camera = camera;
    m_pixel_coords[0] = pixel_context.get_pixel_coords().x;
    m_pixel_coords[1] = pixel_context.get_pixel_coords().y;
    m_sample_position[0] = static_cast<float>(pixel_context.get_sample_position().x);
    m_sample_position[1] = static_cast<float>(pixel_context.get_sample_position().y);
    m_camera_vertex_position = Vector3f(camera_vertex_position);
}

// Packs the type into the low byte and the record index into the high byte: record 5 is stored as
// 1280 plus the type. The last allowed index, 255, still fits in 16 bits.
void LightPathStream::push_event(const EventType type, const std::size_t record_index)
{
    assert(record_index < MaxRecordsPerKind);
    m_events.push_back(static_cast<std::uint16_t>(type | (record_index << 8)));
}

// Must be called before the samples taken at this vertex are recorded, because a sample is later
// attached to the nearest hit that precedes it.
void LightPathStream::hit_reflector(const PathVertex& vertex)
{
    if (m_hit_reflector_data.size() >= MaxRecordsPerKind)
    {
        m_path_truncated = true;
        return;
    }

    HitReflectorData data;
    data.m_entity = &vertex.m_shading_point->get_object_instance();
    data.m_position = Vector3f(vertex.m_shading_point->get_point());
    data.m_path_throughput = to_linear_rgb(vertex.m_throughput);
    // The table's size before the push is the index the new record is about to get.
    push_event(HitReflector, m_hit_reflector_data.size());
    m_hit_reflector_data.push_back(data);
}

// The event can end a light path as its emitter, and it also acts as a scattering vertex for
// events recorded after it.
void LightPathStream::hit_emitter(const PathVertex& vertex, const DynamicSpectrum31f& emitted_radiance)
{
    if (m_hit_emitter_data.size() >= MaxRecordsPerKind)
    {
        m_path_truncated = true;
        return;
    }

    HitEmitterData data;
    data.m_entity = &vertex.m_shading_point->get_object_instance();
    data.m_position = Vector3f(vertex.m_shading_point->get_point());
    data.m_path_throughput = to_linear_rgb(vertex.m_throughput);
    data.m_emitted_radiance = to_linear_rgb(emitted_radiance);
    push_event(HitEmitter, m_hit_emitter_data.size());
    m_hit_emitter_data.push_back(data);
}

namespace
{
    // Shared by the light and environment tables. It returns false on a full table, so that the
    // caller adds no event for a missing record and marks the path as truncated instead.
    template <typename Table>
    bool append_sample(
        Table&                      table,
        const Entity*               entity,
        const Vector3f&             position,
        const DynamicSpectrum31f&   material_value,
        const DynamicSpectrum31f&   emitted_radiance)
    {
        if (table.size() >= MaxRecordsPerKind)
            return false;

        typename Table::value_type data;
        data.m_entity = entity;
        data.m_position = position;
        data.m_material_value = to_linear_rgb(material_value);
        data.m_emitted_radiance = to_linear_rgb(emitted_radiance);
        table.push_back(data);
        return true;
    }
}

void LightPathStream::sampled_emitting_shape(
    const EmittingShape&        shape,
    const Vector3d&             position,
    const DynamicSpectrum31f&   material_value,
    const DynamicSpectrum31f&   emitted_radiance)
{
    // Resolves the shape to its object instance, the same kind of entity that hit_emitter()
    // stores, so a light is named alike whether it was hit or sampled.
    const Entity* entity =
        shape.get_assembly_instance()->get_assembly()->object_instances().get_by_index(shape.get_object_instance_index());

    if (append_sample(m_sampled_emitter_data, entity, Vector3f(position), material_value, emitted_radiance))
        push_event(SampledEmitter, m_sampled_emitter_data.size() - 1);
    else
        m_path_truncated = true;
}

// Uses the same table as the emitting shapes, so the limit of 256 records applies to both kinds
// together.
void LightPathStream::sampled_non_physical_light(
    const Light&                light,
    const Vector3d&             position,
    const DynamicSpectrum31f&   material_value,
    const DynamicSpectrum31f&   emitted_radiance)
{
    if (append_sample(m_sampled_emitter_data, &light, Vector3f(position), material_value, emitted_radiance))
        push_event(SampledEmitter, m_sampled_emitter_data.size() - 1);
    else
        m_path_truncated = true;
}

void LightPathStream::sampled_environment(
    const EnvironmentEDF&       environment_edf,
    const Vector3f&             direction,
    const DynamicSpectrum31f&   material_value,
    const DynamicSpectrum31f&   emitted_radiance)
{
    // The direction is kept in the position field.
    if (append_sample(m_sampled_env_data, &environment_edf, direction, material_value, emitted_radiance))
        push_event(SampledEnvironment, m_sampled_env_data.size() - 1);
    else
        m_path_truncated = true;
}

// Gives the part that both kinds of hit share. Valid only for hit events, since any type other
// than HitReflector is looked up in the emitter table; callers test the type first.
const LightPathStream::HitReflectorData& LightPathStream::get_reflector_data(const std::size_t event_index) const
{
    const std::uint16_t event = m_events[event_index];
    const std::size_t record = event >> 8;

    return (event & 0xFF) != HitReflector
        ? static_cast<const HitReflectorData&>(m_hit_emitter_data[record])
        : m_hit_reflector_data[record];
}

void LightPathStream::end_path()
{
    // Pixel coordinates are stored in 16 bits. Without this test a pixel at -1 would wrap around
    // to 65535 and be filed under the wrong place.
    if (m_pixel_coords[0] >= 0 && m_pixel_coords[0] <= 65535 &&
        m_pixel_coords[1] >= 0 && m_pixel_coords[1] <= 65535)
    {
        for (std::size_t i = 0, e = m_events.size(); i < e; ++i)
        {
            const std::size_t type = m_events[i] & 0xFF;
            const std::size_t record = m_events[i] >> 8;

            // Reflector hits start no path of their own and serve only as intermediate vertices of
            // the others.
            switch (type)
            {
              case HitEmitter:
                create_path_from_hit_emitter(i);
                break;

              case SampledEmitter:
                create_path_from_sampled_light(i, m_sampled_emitter_data[record], false);
                break;

              case SampledEnvironment:
                create_path_from_sampled_light(i, m_sampled_env_data[record], true);
                break;
            }
        }
    }

    if (m_path_truncated)
    {
        ++m_truncated_path_count;
        m_path_truncated = false;
    }

    // These calls keep the capacity, so the next camera path reuses the memory. The stream's
    // clear() releases it.
    m_events.clear();
    m_hit_reflector_data.clear();
    m_hit_emitter_data.clear();
    m_sampled_emitter_data.clear();
    m_sampled_env_data.clear();
}

void LightPathStream::create_path_from_hit_emitter(const std::size_t emitter_event_index)
{
    const HitEmitterData& emitter = m_hit_emitter_data[m_events[emitter_event_index] >> 8];
    const std::uint32_t vertex_begin_index = static_cast<std::uint32_t>(m_vertices.size());

    // The first vertex has nothing arriving from before it, so it carries the emitted radiance.
    // The next vertex receives that same value.
    m_vertices.push_back(StoredPathVertex{ emitter.m_entity, emitter.m_position, emitter.m_emitted_radiance });

    append_hits_and_camera(
        emitter_event_index,
        emitter.m_emitted_radiance,
        emitter.m_path_throughput,
        vertex_begin_index);
}

void LightPathStream::create_path_from_sampled_light(
    const std::size_t           event_index,
    const SampledEmitterData&   sample,
    const bool                  environment)
{
    // The vertex at which the light was sampled.
    std::size_t v = event_index;
    // Steps back over other samples to the nearest hit. With events hit, sample, sample, the last
    // one starts at v = 2, skips the sample at 1 and stops at v = 1, so the hit is event v - 1 =
    // 0.
    while (v > 0)
    {
        const std::size_t type = m_events[v - 1] & 0xFF;
        if (type == HitReflector || type == HitEmitter)
            break;
        --v;
    }
    // A sample with no hit before it has no vertex to light and yields no path.
    if (v == 0)
        return;

    const HitReflectorData& vertex = get_reflector_data(v - 1);
    const std::uint32_t vertex_begin_index = static_cast<std::uint32_t>(m_vertices.size());

    // For the environment the stored position is a direction, which is turned into a point far out
    // from the vertex. For a light it is already a point.
    const Vector3f position =
        environment
            ? vertex.m_position + m_env_distance * sample.m_position
            : sample.m_position;
    m_vertices.push_back(StoredPathVertex{ sample.m_entity, position, sample.m_emitted_radiance });

    // Passing v makes the vertex where the light was sampled the first one appended. The material
    // value extends that vertex's throughput by the step to the light.
    append_hits_and_camera(
        v,
        sample.m_emitted_radiance,
        vertex.m_path_throughput * sample.m_material_value,
        vertex_begin_index);
}

// Appends the hits before event_index, nearest first, then the camera, and stores the path. The
// radiance is what arrives at the next vertex, and the throughput is the cumulative one from the
// camera to the point just left.
void LightPathStream::append_hits_and_camera(
    std::size_t                 event_index,
    Color3f                     radiance,
    Color3f                     throughput,
    const std::uint32_t         vertex_begin_index)
{
    while (event_index > 0)
    {
        --event_index;

        const std::size_t type = m_events[event_index] & 0xFF;
        if (type != HitReflector && type != HitEmitter)
            continue;

        const HitReflectorData& data = get_reflector_data(event_index);
        m_vertices.push_back(StoredPathVertex{ data.m_entity, data.m_position, radiance });

        // The ratio of two cumulative throughputs is what this vertex alone contributes. With an
        // emission of 10, a material value of 0.2 and throughputs of 0.5 and 1, the radiances
        // arriving are 10, then 10 * 0.1 / 0.5 = 2, then 2 * 0.5 / 1 = 1 at the camera.
        for (std::size_t c = 0; c < 3; ++c)
        {
            // Guard the division: a zero throughput carries nothing further.
            radiance[c] =
                data.m_path_throughput[c] != 0.0f
                    ? radiance[c] * throughput[c] / data.m_path_throughput[c]
                    : 0.0f;
        }
        // Replaced only after the division above, which needs the previous value.
        throughput = data.m_path_throughput;

        // Added after the vertex was stored, so the emission shows up in what the next vertex
        // towards the camera receives and not in what arrives here.
        if (type == HitEmitter)
            radiance += m_hit_emitter_data[m_events[event_index] >> 8].m_emitted_radiance;
    }

    m_vertices.push_back(StoredPathVertex{ m_camera, m_camera_vertex_position, radiance });

    StoredPath path;
    path.m_pixel_coords[0] = static_cast<std::uint16_t>(m_pixel_coords[0]);
    path.m_pixel_coords[1] = static_cast<std::uint16_t>(m_pixel_coords[1]);
    path.m_sample_position[0] = m_sample_position[0];
    path.m_sample_position[1] = m_sample_position[1];
    path.m_vertex_begin_index = vertex_begin_index;
    // Taken after the camera vertex was appended, so the half-open range includes it.
    path.m_vertex_end_index = static_cast<std::uint32_t>(m_vertices.size());
    m_paths.push_back(path);
}

// Also discards a camera path still in progress. Swapping with temporaries frees the memory,
// unlike the clearing at the end of each path.
void LightPathStream::clear()
{
    std::vector<std::uint16_t>().swap(m_events);
    std::vector<HitReflectorData>().swap(m_hit_reflector_data);
    std::vector<HitEmitterData>().swap(m_hit_emitter_data);
    std::vector<SampledEmitterData>().swap(m_sampled_emitter_data);
    std::vector<SampledEmitterData>().swap(m_sampled_env_data);
    std::vector<StoredPath>().swap(m_paths);
    std::vector<StoredPathVertex>().swap(m_vertices);
    m_path_truncated = false;
    m_truncated_path_count = 0;
}

}   // namespace renderer
