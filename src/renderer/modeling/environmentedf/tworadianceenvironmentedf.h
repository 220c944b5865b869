#pragma once

#include "renderer/modeling/environmentedf/environmentedf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/vector.h"

namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }
namespace renderer { class ShadingContext; }

namespace renderer
{

//
// Base of the environment EDFs made of two uniform radiances blended by the local
// direction, sampled uniformly over the sphere. Both inputs must be bound to uniform
// colours; they are evaluated once per frame. A model gives the radiance of a local
// direction from the two values.
//

class TwoRadianceEnvironmentEDF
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
    // The evaluated inputs, in declaration order.
    struct InputValues
    {
        DynamicSpectrum31f  m_first;
        DynamicSpectrum31f  m_second;
    };

    InputValues m_values;

    // Declares the two inputs in this order.
    TwoRadianceEnvironmentEDF(
        const char*                 name,
        const ParamArray&           params,
        const char*                 first_input_name,
        const char*                 second_input_name);

    virtual void lookup_radiance(
        const foundation::Vector3f& local_outgoing,
        DynamicSpectrum31f&         value) const = 0;
};

}   // namespace renderer
