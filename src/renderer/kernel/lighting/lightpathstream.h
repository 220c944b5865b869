#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/color.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace renderer { class Camera; }
namespace renderer { class EmittingShape; }
namespace renderer { class Entity; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class Light; }
namespace renderer { class PathVertex; }
namespace renderer { class PixelContext; }
namespace renderer { class Scene; }

namespace renderer
{

//
// The light paths of one rendering thread: the events of the camera path in progress,
// turned at its end into stored paths that run from an emitter to the camera. Written
// by one thread without locks; owned by the light path recorder.
//

class LightPathStream
  : public foundation::NonCopyable
{
  public:
    struct StoredPath
    {
        std::uint16_t           m_pixel_coords[2];
        float                   m_sample_position[2];
        std::uint32_t           m_vertex_begin_index;
        std::uint32_t           m_vertex_end_index;
    };

    struct StoredPathVertex
    {
        const Entity*           m_entity;
        foundation::Vector3f    m_position;
        foundation::Color3f     m_radiance;     // arriving from the emitter side
    };

    // The scene must outlive the stream.
    explicit LightPathStream(const Scene& scene);

    void begin_path(
        const PixelContext&             pixel_context,
        const Camera*                   camera,
        const foundation::Vector3d&     camera_vertex_position);

    void hit_reflector(const PathVertex& vertex);

    void hit_emitter(const PathVertex& vertex, const DynamicSpectrum31f& emitted_radiance);

    void sampled_emitting_shape(
        const EmittingShape&            shape,
        const foundation::Vector3d&     position,
        const DynamicSpectrum31f&       material_value,
        const DynamicSpectrum31f&       emitted_radiance);

    void sampled_non_physical_light(
        const Light&                    light,
        const foundation::Vector3d&     position,
        const DynamicSpectrum31f&       material_value,
        const DynamicSpectrum31f&       emitted_radiance);

    void sampled_environment(
        const EnvironmentEDF&           environment_edf,
        const foundation::Vector3f&     direction,
        const DynamicSpectrum31f&       material_value,
        const DynamicSpectrum31f&       emitted_radiance);

    // Stores one path per way light reached the camera, then forgets the events.
    void end_path();

    // Releases everything the stream holds.
    void clear();

    const std::vector<StoredPath>& get_paths() const          { return m_paths; }
    const std::vector<StoredPathVertex>& get_vertices() const { return m_vertices; }

    // Paths that met more than 256 records of one kind, of which only the first 256
    // were kept.
    std::uint64_t get_truncated_path_count() const            { return m_truncated_path_count; }

  private:
    friend class LightPathRecorder;

    enum EventType : std::uint8_t
    {
        HitReflector,
        HitEmitter,
        SampledEmitter,
        SampledEnvironment
    };

    struct HitReflectorData
    {
        const Entity*           m_entity;
        foundation::Vector3f    m_position;
        foundation::Color3f     m_path_throughput;
    };

    struct HitEmitterData
      : public HitReflectorData
    {
        foundation::Color3f     m_emitted_radiance;
    };

    struct SampledEmitterData
    {
        const Entity*           m_entity;
        foundation::Vector3f    m_position;
        foundation::Color3f     m_material_value;
        foundation::Color3f     m_emitted_radiance;
    };

    const Scene&                        m_scene;
    float                               m_env_distance;
    const Camera*                       m_camera;
    int                                 m_pixel_coords[2];
    float                               m_sample_position[2];
    foundation::Vector3f                m_camera_vertex_position;
    bool                                m_path_truncated;
    std::uint64_t                       m_truncated_path_count;

    std::vector<std::uint16_t>          m_events;
    std::vector<HitReflectorData>       m_hit_reflector_data;
    std::vector<HitEmitterData>         m_hit_emitter_data;
    std::vector<SampledEmitterData>     m_sampled_emitter_data;
    std::vector<SampledEmitterData>     m_sampled_env_data;

    std::vector<StoredPath>             m_paths;
    std::vector<StoredPathVertex>       m_vertices;

    const HitReflectorData& get_reflector_data(const std::size_t event_index) const;

    void push_event(const EventType type, const std::size_t record_index);
    void create_path_from_hit_emitter(const std::size_t emitter_event_index);
    void create_path_from_sampled_light(const std::size_t event_index, const SampledEmitterData& sample, const bool environment);

    // Appends the vertices of the hits from that event down to the first, then the camera.
    void append_hits_and_camera(
        std::size_t             event_index,
        foundation::Color3f     radiance,
        foundation::Color3f     throughput,
        const std::uint32_t     vertex_begin_index);
};

}   // namespace renderer
