#pragma once

#include "renderer/modeling/light/light.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"

namespace foundation { class DictionaryArray; }
namespace foundation { class IAbortSwitch; }
namespace foundation { template <typename T> class Transform; }
namespace foundation { using Transformd = Transform<double>; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Base of the delta lights whose intensity fills a cone around the light's -z axis,
// full inside the inner angle and falling smoothly to zero at the outer angle, from
// the parameters "inner_angle" and "outer_angle" (full cone angles in degrees). The
// intensity inputs may be textures laid over the outer cone like a projected slide
// (gobo), rotated about the axis by "tilt_angle". A model declares the inputs
// "intensity" and "intensity_multiplier" first, and evaluates its intensity at a
// point of the gobo.
//

class ConeLight
  : public Light
{
  public:
    // Warns when nothing is emitted and reads the angles.
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch) override;

    // From the light's position toward the target; zero outside the outer cone.
    void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector3d&     target,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const override;

    // A direction uniform in the outer cone.
    void sample(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector2d&     s,
        foundation::Vector3d&           position,
        foundation::Vector3d&           outgoing,
        DynamicSpectrum31f&             value,
        float&                          probability) const override;

    // Append the metadata of "intensity" and "intensity_multiplier", and of the angles.
    static void add_intensity_input_metadata(foundation::DictionaryArray& metadata);
    static void add_cone_input_metadata(foundation::DictionaryArray& metadata);

  protected:
    using Light::Light;

    // The intensity before the cone falloff at the gobo's texture coordinates.
    virtual void evaluate_intensity(
        const ShadingContext&           shading_context,
        const foundation::Vector2f&     uv,
        DynamicSpectrum31f&             intensity) const = 0;

  private:
    double                  m_cos_inner_half_angle = 0.0;
    double                  m_cos_outer_half_angle = 0.0;
    double                  m_rcp_screen_half_size = 0.0;   // 1 / tan(outer angle / 2)
    foundation::Vector3d    m_up = foundation::Vector3d(0.0);  // in light space

    void compute_radiance(
        const ShadingContext&           shading_context,
        const foundation::Transformd&   light_transform,
        const foundation::Vector3d&     axis,
        const foundation::Vector3d&     outgoing,
        DynamicSpectrum31f&             radiance) const;
};

}   // namespace renderer
