#pragma once

#include "renderer/modeling/entity/connectableentity.h"

#include "foundation/utility/uid.h"

#include <cstdint>

namespace foundation { class IAbortSwitch; }
namespace foundation { template <typename T> class Transform; }
namespace foundation { using Transformd = Transform<double>; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Base of the non-physical emitters (points, cones, parallel beams, the sun), which no
// ray can hit and which the lighting engines reach only by sampling them. A light has
// one transform from its local space to the space of its assembly, the identity until
// set. Its factory creates it and an assembly's light container owns it.
//
// The flags are refreshed at every frame begin, before any rendering thread reads them.
//

class Light
  : public ConnectableEntity
{
  public:
    enum Flags
    {
        CastIndirectLight   = 1 << 0,   // contributes to indirect lighting
        LightTreeEligible   = 1 << 1    // may be placed in the light tree
    };

    static foundation::UniqueID get_class_uid();

    Light(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    std::uint32_t get_flags() const;

    // Bumps the entity's version.
    void set_transform(const foundation::Transformd& transform);
    const foundation::Transformd& get_transform() const;

    // The "importance_multiplier" parameter, read at each call.
    float get_uncached_importance_multiplier() const;

    // Sets or clears CastIndirectLight from "cast_indirect_light"; a zero or negative
    // importance is a warning only.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

  protected:
    std::uint32_t m_flags;

    ~Light() override;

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
