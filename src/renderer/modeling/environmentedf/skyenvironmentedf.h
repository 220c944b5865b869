#pragma once

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/image/color.h"
#include "foundation/math/vector.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }
namespace renderer { class Source; }

namespace renderer
{

//
// Base of the analytic models of a clear daytime sky. A model gives the sky's CIE XYZ
// colour for a direction; the base turns it into a daylight spectrum whose luminance
// follows the model, with a saturation change, a gamma and a multiplier, and samples
// directions with the cosine distribution over the upper local hemisphere.
//
// The horizon is shifted by "horizon_shift": a local direction (x, y, z) is seen as
// normalize(x, y - shift, z), and below the shifted horizon the sky is black. The
// densities are those of the cosine sampling of the unshifted hemisphere, so that they
// are the true densities of the drawn directions whatever the shift.
//
// The turbidity alone may be a texture, looked up per evaluation in the calling
// thread's texture cache; otherwise the model's coefficients are computed once per
// frame. The sky draws no sun disc: a sun light can be bound to it for that.
//

class SkyEnvironmentEDF
  : public EnvironmentEDF
{
  public:
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch = nullptr) override;

    void sample(
        const ShadingContext&       shading_context,
        const foundation::Vector2f& s,
        foundation::Vector3f&       outgoing,
        DynamicSpectrum31f&         value,
        float&                      probability) const override;

    void evaluate(
        const ShadingContext&       shading_context,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value) const override;

    void evaluate(
        const ShadingContext&       shading_context,
        const foundation::Vector3f& outgoing,
        DynamicSpectrum31f&         value,
        float&                      probability) const override;

    float evaluate_pdf(const foundation::Vector3f& outgoing) const override;

  protected:
    // Declares the inputs, "ground_albedo" only when asked.
    SkyEnvironmentEDF(const char* name, const ParamArray& params, const bool with_ground_albedo);

    // Valid from frame begin on.
    float                   m_sun_theta = 0.0f;         // radians
    foundation::Vector3f    m_sun_direction = foundation::Vector3f(0.0f, 1.0f, 0.0f);   // local
    float                   m_ground_albedo = 0.0f;

    // Computes the coefficients for a uniform effective turbidity, at frame begin.
    virtual void prepare_coefficients(const float turbidity) = 0;

    // The sky's colour in a local direction above the horizon (cos theta > 0), with the
    // coefficients of prepare_coefficients, or for the given effective turbidity.
    virtual foundation::Color3f compute_sky_ciexyz(
        const foundation::Vector3f& direction,
        const float*                turbidity) const = 0;

  private:
    const bool              m_with_ground_albedo;
    float                   m_turbidity_multiplier = 0.0f;
    float                   m_luminance_multiplier = 0.0f;
    float                   m_luminance_gamma = 1.0f;
    float                   m_saturation_multiplier = 1.0f;
    float                   m_horizon_shift = 0.0f;
    const Source*           m_turbidity_source = nullptr;   // when it varies

    // The radiance and the density of a local direction.
    void compute_radiance(
        const ShadingContext&       shading_context,
        const foundation::Vector3f& local_outgoing,
        DynamicSpectrum31f&         value) const;
    static float compute_pdf(const foundation::Vector3f& local_outgoing);
};

}   // namespace renderer
