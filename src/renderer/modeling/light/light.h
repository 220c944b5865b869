#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { template <typename T> class Transform; }
namespace foundation { using Transformd = Transform<double>; }
namespace renderer { class BaseGroup; }
namespace renderer { class LightTargetArray; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Base of the non-physical emitters (points, cones, parallel beams, the sun), which no
// ray can hit and which the lighting engines reach only by sampling them. A light has
// one transform from its local space to the space of its assembly, the identity until
// set. Its factory creates it and an assembly's light container owns it.
//
// The flags and every model's precomputed values are refreshed at every frame begin,
// before any rendering thread reads them. During a frame the sampling operations are
// const, allocate nothing and run on every rendering thread at once; a direction in
// which a model does not emit gives a zero value.
//
// The light transform given to the sampling operations maps light space to world
// space: the light's effective transform composed with its assembly instance's at the
// sample's time. The light's origin is the point (0, 0, 0) of light space and its axis
// the local z axis; directed lights emit toward local -z.
//

class Light
  : public ConnectableEntity
{
  public:
    enum Flags
    {
        CastIndirectLight   = 1 << 0,   // contributes to indirect lighting
        LightTreeEligible   = 1 << 1,   // may be placed in the light tree
        ParallelBeam        = 1 << 2    // parallel light from infinitely far: no point of it can be seen
    };

    static foundation::UniqueID get_class_uid();

    Light(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    std::uint32_t get_flags() const;

    // The light's own transform, as the user set it and projects save it. Setting it
    // bumps the entity's version.
    void set_transform(const foundation::Transformd& transform);
    const foundation::Transformd& get_transform() const;

    // The transform the light is rendered with: its own, unless its model derives
    // another at frame begin (a sun bound to a sky takes the sky's sun direction).
    const foundation::Transformd& get_effective_transform() const;

    // The "importance_multiplier" parameter, read at each call.
    float get_uncached_importance_multiplier() const;

    // Sets or clears CastIndirectLight from "cast_indirect_light"; a zero or negative
    // importance is a warning only.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // A position on the light from which it lights the world-space point target, the
    // unit direction in which light leaves it toward the target, the emitted quantity
    // toward the target before distance attenuation, and the density of the choice.
    virtual void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector3d&     target,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const = 0;

    // A position and a direction from which a light path starts, the emitted quantity
    // along it and the joint density of the choice.
    virtual void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const = 0;

    // The same, aimed at the light targets where the model can; by default the targets
    // are ignored.
    virtual void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        const LightTargetArray&         light_targets,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const;

    // The factor by which the value of a sample toward target is attenuated over the
    // distance from position.
    virtual float compute_distance_attenuation(
        const foundation::Vector3d&     target,
        const foundation::Vector3d&     position) const = 0;

  protected:
    std::uint32_t m_flags;

    ~Light() override;

    // Replaces the effective transform until the next set_transform; the light's own
    // transform and version are left alone.
    void set_effective_transform(const foundation::Transformd& transform);

    // The light's origin in world space (the last column of the light transform's
    // local-to-parent matrix, divided by its last element when that is not 1), and its
    // unit local +z axis in world space.
    static foundation::Vector3d get_light_position(const foundation::Transformd& light_transform);
    static foundation::Vector3d get_light_axis(const foundation::Transformd& light_transform);

  private:
    struct Impl;
    Impl* impl;
};


//
// Light class implementation.
//

inline std::uint32_t Light::get_flags() const
{
    return m_flags;
}

}   // namespace renderer
