#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cstddef>

namespace renderer { class Camera; }

namespace renderer
{

//
// Projects points onto the image plane of one camera. The camera is placed alone in a
// throw-away project, with a frame of the given resolution, and begun for a render and
// a frame as a render would do it, without binding its inputs; the destructor ends the
// frame and the render and destroys the project with the camera.
//
// A camera that refuses to begin leaves the projector uninitialized; projections are
// then not allowed. Once built, projections only read the camera.
//

class ProjectPoints
  : public foundation::NonCopyable
{
  public:
    ProjectPoints(
        foundation::auto_release_ptr<Camera>        camera,
        const foundation::Vector<std::size_t, 2>&   resolution);

    ~ProjectPoints();

    bool is_initialized() const;

    // The camera's projection of a world-space point seen at that time into normalised
    // device coordinates; false when the camera cannot see the point.
    bool project_point(
        const float                                 time,
        const foundation::Vector3d&                 point,
        foundation::Vector2d&                       ndc) const;

    bool project_camera_space_point(
        const foundation::Vector3d&                 point,
        foundation::Vector2d&                       ndc) const;

  private:
    struct Impl;
    Impl* impl;
};

}   // namespace renderer
