#pragma once

#include "renderer/modeling/light/light.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"

#include <utility>

namespace renderer { class LightTargetArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// The geometry shared by the lights that emit parallel light along w = -n, n being
// the light's +z axis in world space (the directional and sun lights). Light paths
// start on a disk perpendicular to the beam, pushed out of the scene on the side the
// light comes from, over the scene's bounding sphere or over one light target.
//

// The scene's bounding sphere as the scene computed it at render begin, and the safe
// diameter by which the disks are pushed out of the scene.
struct SceneSphere
{
    foundation::Vector3d    m_center = foundation::Vector3d(0.0);
    double                  m_radius = 0.0;
    double                  m_safe_diameter = 0.0;

    // At frame begin; a project without scene leaves the sphere at the origin, empty.
    void read(const Project& project);
};

// The disk of an emission sample: the scene's sphere without targets, else the target
// chosen by the first coordinate of s, whose fraction is reused for the disk.
void choose_emission_disk(
    const SceneSphere&          scene_sphere,
    const LightTargetArray&     light_targets,
    const foundation::Vector2d& s,
    foundation::Vector3d&       center,
    double&                     radius,
    foundation::Vector2d&       disk_s);

// The point of the disk of that radius around the origin, perpendicular to w, for s:
// (r sin phi) b1 + (r cos phi) b2 scaled by the radius, from the concentric mapping
// and the orthonormal basis (b1, b2) around w.
foundation::Vector3d sample_disk_offset(
    const foundation::Vector3d& w,
    const foundation::Vector2d& s,
    const double                radius);

// A ray of the beam through the disk of that centre and radius, pushed out by the safe
// diameter: its origin, its direction w and its density per unit area of the disk.
void sample_parallel_disk(
    const foundation::Vector3d& n,
    const foundation::Vector2d& s,
    const foundation::Vector3d& center,
    const double                radius,
    const double                safe_diameter,
    foundation::Vector3d&       position,
    foundation::Vector3d&       outgoing,
    float&                      probability);

//
// The emission of a parallel light over its base class Base: rays of the beam over the
// scene's sphere or over one light target, carrying
// Derived::compute_beam_value(outgoing, value), and no attenuation with distance.
// Derived reads m_scene_sphere when a frame begins. The light is flagged ParallelBeam:
// the disks that its light paths start from are not part of it.
//

template <typename Base, typename Derived>
class ParallelLight
  : public Base
{
  public:
    template <typename... Args>
    explicit ParallelLight(Args&&... args)
      : Base(std::forward<Args>(args)...)
    {
        this->m_flags |= Light::ParallelBeam;
    }

    using Base::sample;

    void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const override
    {
        sample_beam(
            light_transform, s, m_scene_sphere.m_center, m_scene_sphere.m_radius, position, outgoing, value, probability);
    }

    void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        const LightTargetArray&         light_targets,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const override
    {
        foundation::Vector3d center;
        double radius;
        foundation::Vector2d disk_s;
        choose_emission_disk(m_scene_sphere, light_targets, s, center, radius, disk_s);

        sample_beam(light_transform, disk_s, center, radius, position, outgoing, value, probability);
    }

    float compute_distance_attenuation(
        const foundation::Vector3d&     target,
        const foundation::Vector3d&     position) const override
    {
        return 1.0f;
    }

  protected:
    SceneSphere m_scene_sphere;

  private:
    void sample_beam(
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        const foundation::Vector3d&     center,
        const double                    radius,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const
    {
        sample_parallel_disk(
            Light::get_light_axis(light_transform), s, center, radius, m_scene_sphere.m_safe_diameter,
            position, outgoing, probability);
        static_cast<const Derived*>(this)->compute_beam_value(outgoing, value);
    }
};

}   // namespace renderer
