#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/camera/camera.h"

#include "foundation/math/dual.h"
#include "foundation/math/transform.h"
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

    // Whether a camera-space point lies in front of the near plane; with the near plane
    // at 0, a point on it has no image point.
    bool is_in_front(const foundation::Vector3d& point) const;

    // The endpoints of a world-space segment seen at that time, in camera space, clipped
    // against the near plane; false when no part of it has an image.
    bool clip_segment(
        const float                 time,
        const foundation::Vector3d& a,
        const foundation::Vector3d& b,
        foundation::Vector3d&       local_a,
        foundation::Vector3d&       local_b) const;

    // The film point of an image point.
    foundation::Vector3d ndc_to_camera(const foundation::Vector2d& ndc) const;

    // The image point of a camera-space point, without visibility test; the inverse of
    // ndc_to_camera along the ray through the film point.
    foundation::Vector2d camera_to_ndc(const foundation::Vector3d& point) const;

    // The primary ray from the camera position along the negated film point of an image
    // point, with differentials through the film points of its neighbours when the image
    // point carries derivatives. FilmPoint is a function
    // bool (const foundation::Vector2d& ndc, foundation::Vector3d& film_point); an image
    // point without film point has no ray, and neighbours without one leave the ray
    // without differentials.
    template <typename FilmPoint>
    bool spawn_ray_through_film(
        SamplingContext&                                sampling_context,
        const foundation::Dual<foundation::Vector2d>&   ndc,
        ShadingRay&                                     ray,
        const FilmPoint&                                film_point) const;

    // The importance toward a point at that vector from the projection centre, whose
    // ray runs through that film point: 1 / (squared distance x the solid angle of a
    // pixel of the film there, seen from the centre).
    float compute_film_importance(
        const foundation::Vector3d&                     outgoing,
        const foundation::Vector3d&                     film_point) const;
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

inline bool PerspectiveCamera::is_in_front(const foundation::Vector3d& point) const
{
    return point.z <= m_near_z && point.z != 0.0;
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

template <typename FilmPoint>
bool PerspectiveCamera::spawn_ray_through_film(
    SamplingContext&                                sampling_context,
    const foundation::Dual<foundation::Vector2d>&   ndc,
    ShadingRay&                                     ray,
    const FilmPoint&                                film_point) const
{
    foundation::Vector3d q;
    if (!film_point(ndc.get_value(), q))
        return false;

    initialize_ray(sampling_context, ray);

    foundation::Transformd scratch;
    const foundation::Transformd& transform = get_transform_sequence().evaluate(ray.m_time.m_absolute, scratch);

    ray.m_org = get_camera_position(transform);
    ray.m_dir = foundation::normalize(transform.vector_to_parent(-q));

    if (ndc.has_derivatives())
    {
        foundation::Vector3d qx, qy;
        ray.m_has_differentials =
            film_point(ndc.get_value() + ndc.get_dx(), qx) &&
            film_point(ndc.get_value() + ndc.get_dy(), qy);

        if (ray.m_has_differentials)
        {
            ray.m_rx.m_org = ray.m_org;
            ray.m_ry.m_org = ray.m_org;
            ray.m_rx.m_dir = foundation::normalize(transform.vector_to_parent(-qx));
            ray.m_ry.m_dir = foundation::normalize(transform.vector_to_parent(-qy));
        }
    }

    return true;
}

}   // namespace renderer
