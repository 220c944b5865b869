#pragma once

#include "renderer/modeling/scene/visibilityflags.h"

#include "foundation/math/ray.h"
#include "foundation/math/vector.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace renderer { class Material; }
namespace renderer { class ObjectInstance; }
namespace renderer { class Volume; }

namespace renderer
{

//
// The ray of one sample as it travels its path: an origin, a direction that need not
// have unit length and the interval [tmin, tmax) of the valid ray parameters, then the
// rays through the neighbouring pixels, the ray's instant, the stack of participating
// media it travels in, where its origin lies from the point its distances count from,
// its type (exactly one visibility flag), its depth along the path and the lower bound
// that BSDFs apply to their roughness at its hit.
//
// Its leading part is a foundation::Ray3d, so that it goes wherever such a ray is
// expected. A plain value, copied freely: a copy takes the differential rays only when
// present and the medium entries only up to the count, as nothing reads the others.
// The media point to scene entities that live for the whole render.
//
// The medium stack is sorted by the medium priority of the entries' object instances,
// highest first, the older entry first among equal priorities. The current medium is
// the first entry, the previous medium the second.
//

class ShadingRay
  : public foundation::Ray3d
{
  public:
    using RayType = foundation::Ray3d;
    using DepthType = std::uint16_t;

    static constexpr std::size_t MaxMediumCount = 8;

    // The ray's instant: absolute (within the camera's shutter) and normalized (0 at
    // shutter open, 1 at shutter close).
    struct Time
    {
        float m_absolute;
        float m_normalized;

        // Both zero.
        Time();

        Time(const float absolute, const float normalized);

        // The absolute time of a normalized time within [open, close].
        static Time create_with_normalized_time(
            const float     normalized,
            const float     shutter_open,
            const float     shutter_close);
    };

    // One entry of the medium stack.
    struct Medium
    {
        const ObjectInstance*   m_object_instance;  // whose surface the ray crossed to enter
        const Material*         m_material;         // the material of that crossing
        float                   m_ior;

        // The volume of the entry's material, as resolved when its frame began; null
        // without material or volume.
        const Volume* get_volume() const;
    };

    RayType                 m_rx;                   // through the next pixel in x; origin and direction only
    RayType                 m_ry;                   // through the next pixel in y; origin and direction only
    Time                    m_time;
    Medium                  m_media[MaxMediumCount];
    VisibilityFlags::Type   m_flags;                // the ray's type
    DepthType               m_depth;
    std::uint8_t            m_medium_count;
    bool                    m_has_differentials;
    float                   m_min_roughness;

    // How far the origin lies past the point the ray's distances count from, in units of
    // the ray parameter: 0 but for camera rays, which count from the camera (the plane of
    // an orthographic camera, whose rays start behind it: a negative distance) and keep
    // counting from it when continued past a surface. A float, in the padding after the
    // roughness: the ray keeps its size.
    float                   m_origin_distance;

    // Origin, direction, interval and differential rays are left uninitialized; no
    // medium, no differentials, time zero, a camera ray of depth 0 whose distances count
    // from its origin.
    ShadingRay();

    // Without differentials and media; distances count from the origin.
    ShadingRay(
        const foundation::Vector3d&     org,
        const foundation::Vector3d&     dir,
        const double                    tmin = 0.0,
        const double                    tmax = std::numeric_limits<double>::max(),
        const Time&                     time = Time(),
        const VisibilityFlags::Type     flags = VisibilityFlags::CameraRay,
        const DepthType                 depth = 0);

    // Differential rays and media are copied only when present.
    ShadingRay(const ShadingRay& rhs);
    ShadingRay& operator=(const ShadingRay& rhs);

    // Copies the source's medium stack; nothing else changes.
    void copy_media_from(const ShadingRay& source);

    // This ray's stack becomes the source's with the entry added in priority order. A
    // full stack drops its last entry for a new one of higher priority and keeps its
    // entries otherwise. The source must be another ray.
    void add_medium(
        const ShadingRay&       source,
        const ObjectInstance*   object_instance,
        const Material*         material,
        const float             ior);

    // This ray's stack becomes the source's without the entries of the object instance.
    void remove_medium(
        const ShadingRay&       source,
        const ObjectInstance*   object_instance);

    // Null when the stack holds too few entries.
    const Medium* get_current_medium() const;
    const Medium* get_previous_medium() const;

  private:
    void copy_shading_state(const ShadingRay& rhs);
};


//
// ShadingRay class implementation.
//

inline ShadingRay::Time::Time()
  : m_absolute(0.0f)
  , m_normalized(0.0f)
{
}

inline ShadingRay::Time::Time(const float absolute, const float normalized)
  : m_absolute(absolute)
  , m_normalized(normalized)
{
}

inline ShadingRay::Time ShadingRay::Time::create_with_normalized_time(
    const float     normalized,
    const float     shutter_open,
    const float     shutter_close)
{
    return Time(shutter_open * (1.0f - normalized) + shutter_close * normalized, normalized);
}

inline ShadingRay::ShadingRay()
  : m_flags(VisibilityFlags::CameraRay)
  , m_depth(0)
  , m_medium_count(0)
  , m_has_differentials(false)
  , m_min_roughness(0.0f)
  , m_origin_distance(0.0f)
{
}

inline ShadingRay::ShadingRay(
    const foundation::Vector3d&     org,
    const foundation::Vector3d&     dir,
    const double                    tmin,
    const double                    tmax,
    const Time&                     time,
    const VisibilityFlags::Type     flags,
    const DepthType                 depth)
  : RayType(org, dir, tmin, tmax)
  , m_time(time)
  , m_flags(flags)
  , m_depth(depth)
  , m_medium_count(0)
  , m_has_differentials(false)
  , m_min_roughness(0.0f)
  , m_origin_distance(0.0f)
{
}

inline ShadingRay::ShadingRay(const ShadingRay& rhs)
  : RayType(rhs)
{
    copy_shading_state(rhs);
}

inline ShadingRay& ShadingRay::operator=(const ShadingRay& rhs)
{
    static_cast<RayType&>(*this) = rhs;
    copy_shading_state(rhs);
    return *this;
}

inline void ShadingRay::copy_shading_state(const ShadingRay& rhs)
{
    if (rhs.m_has_differentials)
    {
        m_rx = rhs.m_rx;
        m_ry = rhs.m_ry;
    }

    m_time = rhs.m_time;

    for (std::size_t i = 0; i < rhs.m_medium_count; ++i)
        m_media[i] = rhs.m_media[i];

    m_flags = rhs.m_flags;
    m_depth = rhs.m_depth;
    m_medium_count = rhs.m_medium_count;
    m_has_differentials = rhs.m_has_differentials;
    m_min_roughness = rhs.m_min_roughness;
    m_origin_distance = rhs.m_origin_distance;
}

inline void ShadingRay::copy_media_from(const ShadingRay& source)
{
    m_medium_count = source.m_medium_count;

    for (std::size_t i = 0; i < source.m_medium_count; ++i)
        m_media[i] = source.m_media[i];
}

inline const ShadingRay::Medium* ShadingRay::get_current_medium() const
{
    return m_medium_count > 0 ? &m_media[0] : nullptr;
}

inline const ShadingRay::Medium* ShadingRay::get_previous_medium() const
{
    return m_medium_count > 1 ? &m_media[1] : nullptr;
}

}   // namespace renderer
