#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/entity/connectableentity.h"
#include "renderer/utility/transformsequence.h"

#include "foundation/math/vector.h"
#include "foundation/utility/uid.h"

#include <cstddef>
#include <memory>

namespace foundation { class DictionaryArray; }
namespace foundation { template <typename T> class Dual; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class OnRenderBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingRay; }

namespace renderer
{

// The parameters of a raster camera equivalent to a camera.
struct RasterizationCamera
{
    double  m_aspect_ratio;     // film width / film height
    double  m_hfov;             // horizontal field of view, in radians
    double  m_shift_x;          // lens shift, in film widths
    double  m_shift_y;          // lens shift, in film heights
};


//
// Base of the camera models. A camera owns its camera-to-world transforms keyed by
// time, its four shutter times and the shutter curve that turns a uniform sample into
// a ray time. Camera space is right-handed, +X to the right, +Y up, looking down -Z;
// normalised device coordinates run from (0, 0) at the image's top-left corner to
// (1, 1) at its bottom-right corner. Its factory creates it and the scene's camera
// container owns it.
//
// on_render_begin reads the shutter and the models' parameters, on_frame_begin prepares
// the transform sequence; both run on one thread before rendering. From then on the
// camera is only read: spawning rays and projecting are const and run on every
// rendering thread at once. Invalid parameters are logged, naming the camera, and
// replaced by defaults; they never stop a render.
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

    // Valid from render begin on.
    float get_shutter_open_begin_time() const;
    float get_shutter_open_end_time() const;
    float get_shutter_close_begin_time() const;
    float get_shutter_close_end_time() const;
    float get_shutter_time_interval() const;
    float get_shutter_middle_time() const;

    // Reads the shutter times and builds the shutter curve.
    bool on_render_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnRenderBeginRecorder&      recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Prepares the transform sequence; invalid transforms are a warning only.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    // Logs the camera's settings at info level.
    virtual void print_settings() const = 0;

    // The primary ray through an image point, with differentials when the point carries
    // derivatives (otherwise the ray's differentials are left as they are). False, and
    // the ray left as it is, when the model has no ray for that image point.
    virtual bool spawn_ray(
        SamplingContext&                                sampling_context,
        const foundation::Dual<foundation::Vector2d>&   ndc,
        ShadingRay&                                     ray) const = 0;

    // Where a world-space point seen at that time lands on the film, the vector from the
    // camera to the point (not normalised) and the camera's importance toward it; false
    // when the point is not seen.
    virtual bool connect_vertex(
        SamplingContext&                                sampling_context,
        const float                                     time,
        const foundation::Vector3d&                     point,
        foundation::Vector2d&                           ndc,
        foundation::Vector3d&                           outgoing,
        float&                                          importance) const = 0;

    // False when the camera cannot see the camera-space point; otherwise true, with ndc
    // set to its normalised device coordinates (not limited to the visible image).
    virtual bool project_camera_space_point(
        const foundation::Vector3d&                     point,
        foundation::Vector2d&                           ndc) const = 0;

    // Projects a world-space segment seen at that time, clipped against the near plane;
    // false when none of it is seen.
    virtual bool project_segment(
        const float                                     time,
        const foundation::Vector3d&                     a,
        const foundation::Vector3d&                     b,
        foundation::Vector2d&                           a_ndc,
        foundation::Vector2d&                           b_ndc) const = 0;

    virtual RasterizationCamera get_rasterization_camera() const = 0;

    // The same as project_camera_space_point for a world-space point seen at that time.
    bool project_point(
        const float                                     time,
        const foundation::Vector3d&                     point,
        foundation::Vector2d&                           ndc) const;

  protected:
    ~Camera() override;

    // Warns when the shutter times are not ordered; changes nothing.
    void check_shutter_times_for_consistency() const;

    // Whether the parameters hold the name (top level) or both names.
    bool has_param(const char* name) const;
    bool has_params(const char* name1, const char* name2) const;

    // A required double; a value that is not a positive number is an error and yields
    // the default.
    double get_greater_than_zero(const char* name, const double default_value) const;

    // The film width and height from "film_width", "film_height", "aspect_ratio" or
    // "film_dimensions".
    foundation::Vector2d extract_film_dimensions() const;

    // "near_z" (at most 0) and "shift_x", "shift_y".
    double extract_near_z() const;
    foundation::Vector2d extract_shift() const;

    // The canvas width and height of the project's frame image; 1 x 1 without a frame
    // (a camera prepared on its own).
    static foundation::Vector<std::size_t, 2> get_frame_resolution(const Project& project);

    // Whether an image point lies on the visible image, [0, 1) on both axes.
    static bool is_on_image(const foundation::Vector2d& ndc);

    // The camera position of a camera-to-world transform.
    static foundation::Vector3d get_camera_position(const foundation::Transformd& transform);

    // The two endpoints of a world-space segment seen at that time, in camera space,
    // clipped against the plane z = near_z: an endpoint strictly behind the plane moves
    // onto it. False when the whole segment lies behind the plane.
    bool clip_segment_to_near_plane(
        const float                 time,
        const foundation::Vector3d& a,
        const foundation::Vector3d& b,
        const double                near_z,
        foundation::Vector3d&       local_a,
        foundation::Vector3d&       local_b) const;

    // Sets what a primary ray holds whatever the model: its extent, type, depth and time.
    // Draws one sample dimension for the time only when the shutter is open for a while.
    void initialize_ray(SamplingContext& sampling_context, ShadingRay& ray) const;

    // The normalised ray time in [0, 1] of a uniform number u in [0, 1).
    float map_to_shutter_curve(const float u) const;

  private:
    struct ShutterCurve;

    std::unique_ptr<ShutterCurve>   m_shutter_curve;
    TransformSequence               m_transform_sequence;
    float                           m_shutter_open_begin_time;
    float                           m_shutter_open_end_time;
    float                           m_shutter_close_begin_time;
    float                           m_shutter_close_end_time;
    float                           m_shutter_interval;
    bool                            m_motion_blur_enabled;

    void read_shutter_times();
    void reset_shutter_times();

    void initialize_shutter_curve_linear();
    bool initialize_shutter_curve_bezier();

    float map_to_shutter_curve_impl_linear(const float u) const;
    float map_to_shutter_curve_impl_bezier(const float u) const;
};


//
// The input metadata shared by the camera factories. A model's metadata is the shutter
// group, then the groups the model uses, in the order film, lens, clipping, shift.
//

class CameraFactory
{
  public:
    // The shutter group.
    static foundation::DictionaryArray get_input_metadata();

    static void add_film_metadata(foundation::DictionaryArray& metadata);
    static void add_lens_metadata(foundation::DictionaryArray& metadata);
    static void add_clipping_metadata(foundation::DictionaryArray& metadata);
    static void add_shift_metadata(foundation::DictionaryArray& metadata);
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

inline float Camera::get_shutter_open_begin_time() const
{
    return m_shutter_open_begin_time;
}

inline float Camera::get_shutter_open_end_time() const
{
    return m_shutter_open_end_time;
}

inline float Camera::get_shutter_close_begin_time() const
{
    return m_shutter_close_begin_time;
}

inline float Camera::get_shutter_close_end_time() const
{
    return m_shutter_close_end_time;
}

inline float Camera::get_shutter_time_interval() const
{
    return m_shutter_interval;
}

inline bool Camera::is_on_image(const foundation::Vector2d& ndc)
{
    return ndc[0] >= 0.0 && ndc[0] < 1.0 && ndc[1] >= 0.0 && ndc[1] < 1.0;
}

inline float Camera::get_shutter_middle_time() const
{
    return (m_shutter_open_begin_time + m_shutter_close_end_time) * 0.5f;
}

}   // namespace renderer
