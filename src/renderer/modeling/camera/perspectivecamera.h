#pragma once

#include "renderer/modeling/camera/camera.h"

#include "foundation/math/vector.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// Base of the cameras that look through a film plane at a focal distance (pinhole,
// thin lens, fisheye lens). The film lies behind the projection centre, mirrored, on
// the plane z = +focal length; the ray through an image point runs from the centre
// along the negated film point. This class owns the perspective projection of all of
// them; the film, lens, near plane and shift are read at every render begin.
//

class PerspectiveCamera
  : public Camera
{
  public:
    PerspectiveCamera(const char* name, const ParamArray& params);

    // Valid from render begin on.
    const foundation::Vector2d& get_film_dimensions() const;
    double get_focal_length() const;
    const foundation::Vector2d& get_shift() const;

    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Points on or behind the near plane are not seen, nor points on the plane of the
    // projection centre.
    bool project_camera_space_point(
        const foundation::Vector3d& point,
        foundation::Vector2d&       ndc) const override;

    bool project_segment(
        const float                 time,
        const foundation::Vector3d& a,
        const foundation::Vector3d& b,
        foundation::Vector2d&       a_ndc,
        foundation::Vector2d&       b_ndc) const override;

    RasterizationCamera get_rasterization_camera() const override;

    // Angles in radians.
    static double focal_length_to_hfov(const double film_width, const double focal_length);
    static double hfov_to_focal_length(const double film_width, const double hfov);

  protected:
    foundation::Vector2d    m_film_dimensions;
    double                  m_focal_length;
    double                  m_near_z;
    foundation::Vector2d    m_shift;
    foundation::Vector2d    m_rcp_film_dimensions;
    double                  m_pixel_area;           // film area / pixel count of the frame

    // "focal_length" or "horizontal_fov" (which wins when both are given).
    double extract_focal_length(const double film_width) const;

    // The film point of an image point.
    foundation::Vector3d ndc_to_camera(const foundation::Vector2d& ndc) const;

    // The image point of a camera-space point, without visibility test; the inverse of
    // ndc_to_camera along the ray through the film point.
    foundation::Vector2d camera_to_ndc(const foundation::Vector3d& point) const;
};


//
// PerspectiveCamera class implementation.
//

inline const foundation::Vector2d& PerspectiveCamera::get_film_dimensions() const
{
    return m_film_dimensions;
}

inline double PerspectiveCamera::get_focal_length() const
{
    return m_focal_length;
}

inline const foundation::Vector2d& PerspectiveCamera::get_shift() const
{
    return m_shift;
}

inline foundation::Vector3d PerspectiveCamera::ndc_to_camera(const foundation::Vector2d& ndc) const
{
    return
        foundation::Vector3d(
            (0.5 - ndc[0]) * m_film_dimensions[0] - m_shift[0],
            (ndc[1] - 0.5) * m_film_dimensions[1] - m_shift[1],
            m_focal_length);
}

inline foundation::Vector2d PerspectiveCamera::camera_to_ndc(const foundation::Vector3d& point) const
{
    const double k = m_focal_length / point.z;

    return
        foundation::Vector2d(
            0.5 - (point.x * k + m_shift[0]) * m_rcp_film_dimensions[0],
            0.5 + (point.y * k + m_shift[1]) * m_rcp_film_dimensions[1]);
}

}   // namespace renderer
