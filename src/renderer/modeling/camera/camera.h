#pragma once

#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Base of the camera models. A camera owns its camera-to-world transforms keyed by
// time; camera space is right-handed, +X to the right, +Y up, looking down -Z.
// Normalised device coordinates run from (0, 0) at the image's top-left corner to
// (1, 1) at its bottom-right corner. Its factory creates it and the scene's camera
// container owns it.
//
// The projections are const and may run on every rendering thread at once, once the
// camera has begun the frame (which prepares the transform sequence).
//

class Camera
  : public ConnectableEntity
{
  public:
    static foundation::UniqueID get_class_uid();

    Camera(const char* name, const ParamArray& params);

    virtual const char* get_model() const = 0;

    TransformSequence& get_transform_sequence();
    const TransformSequence& get_transform_sequence() const;

    // Prepares the transform sequence; invalid transforms are a warning only.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // False when the camera cannot see the camera-space point; otherwise true, with ndc
    // set to its normalised device coordinates.
    virtual bool project_camera_space_point(
        const foundation::Vector3d& point,
        foundation::Vector2d&       ndc) const = 0;

    // The same for a world-space point seen at that time.
    bool project_point(
        const float                 time,
        const foundation::Vector3d& point,
        foundation::Vector2d&       ndc) const;

  protected:
    ~Camera() override;

  private:
    TransformSequence m_transform_sequence;
};


//
// Camera class implementation.
//

inline TransformSequence& Camera::get_transform_sequence()
{
    return m_transform_sequence;
}

inline const TransformSequence& Camera::get_transform_sequence() const
{
    return m_transform_sequence;
}

}   // namespace renderer
