#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/dynamicspectrum.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/transform.h"
#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Base of the models of light arriving from infinitely far away. An environment EDF
// owns its transforms keyed by time; its local frame has +Y up (the zenith), a local
// direction of polar angle theta (from +Y) and azimuth phi being (sin theta cos phi,
// cos theta, sin theta sin phi). Its factory creates it and the scene's environment
// EDF container owns it; the scene's environment names the one in use.
//
// Directions are unit world-space vectors pointing from the scene toward the
// environment; densities are per solid angle, and the densities of sample, evaluate and
// evaluate_pdf are one function of the direction within each model.
//
// The EDF does not move during the shutter: it is seen through its transform at time
// 0, reduced to its rotation and flips. Frame begin derives that transform from the
// user's keys, which it never changes. Frame begin runs on one thread; during a frame
// the emission operations are const, allocate nothing and run on every rendering
// thread at once.
//

class EnvironmentEDF
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    EnvironmentEDF(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    TransformSequence& get_transform_sequence();
    const TransformSequence& get_transform_sequence() const;
    void set_transform_sequence(const TransformSequence& transform_sequence);

    // The transform at time 0 of the keys, each reduced to its rotation and flips: what
    // frame begin derives, computed anew at each call (for entities that begin before
    // the EDF, such as a sun bound to it).
    foundation::Transformd compute_derived_transform() const;

    // Derives the transform at time 0, warning once when a key has scaling or
    // translation, which are dropped.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // A direction for the uniform sample s in [0, 1)^2, its radiance and its density. A
    // model that cannot emit in the drawn direction gives a zero value and density.
    virtual void sample(
        const ShadingContext&       shading_context,
        const foundation::Vector2f& s,
        foundation::Vector3f&       outgoing,
        DynamicSpectrum31f&         value,
        float&                      probability) const = 0;

    // The radiance arriving from the direction.
    virtual void evaluate(
        const ShadingContext&       shading_context,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value) const = 0;

    // The same and the density with which sample draws the direction.
    virtual void evaluate(
        const ShadingContext&       shading_context,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value,
        float&                      probability) const = 0;

    virtual float evaluate_pdf(const foundation::Vector3f& outgoing) const = 0;

  protected:
    ~EnvironmentEDF() override;

    // The transform from the local frame to world space, valid from frame begin on.
    const foundation::Transformd& get_transform() const;

    foundation::Vector3f local_to_world(const foundation::Vector3f& local) const;
    foundation::Vector3f world_to_local(const foundation::Vector3f& world) const;

  private:
    TransformSequence       m_transform_sequence;
    foundation::Transformd  m_transform;

    // Sets pure when no key has scaling or translation.
    foundation::Transformd derive_transform(bool& pure) const;
};


//
// EnvironmentEDF class implementation.
//

inline TransformSequence& EnvironmentEDF::get_transform_sequence()
{
    return m_transform_sequence;
}

inline const TransformSequence& EnvironmentEDF::get_transform_sequence() const
{
    return m_transform_sequence;
}

inline void EnvironmentEDF::set_transform_sequence(const TransformSequence& transform_sequence)
{
    m_transform_sequence = transform_sequence;
}

inline const foundation::Transformd& EnvironmentEDF::get_transform() const
{
    return m_transform;
}

// The products in double precision.
inline foundation::Vector3f EnvironmentEDF::local_to_world(const foundation::Vector3f& local) const
{
    return foundation::Vector3f(m_transform.vector_to_parent(foundation::Vector3d(local)));
}

inline foundation::Vector3f EnvironmentEDF::world_to_local(const foundation::Vector3f& world) const
{
    return foundation::Vector3f(m_transform.vector_to_local(foundation::Vector3d(world)));
}

}   // namespace renderer
