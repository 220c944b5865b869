#pragma once

#include "renderer/modeling/light/light.h"
#include "renderer/utility/dynamicspectrum.h"

namespace foundation { class DictionaryArray; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class InputArray; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

//
// The inputs of the lights that emit one uniform quantity (an intensity or an
// irradiance) scaled by a multiplier and, for most models, an exposure.
//

// The evaluated inputs, in the layout of the input array.
struct UniformEmissionInputValues
{
    DynamicSpectrum31f  m_value;
    float               m_multiplier;
    float               m_exposure;
};

// Declares the quantity (required), its multiplier (1.0) and, when asked, "exposure" (0.0).
void declare_uniform_emission_inputs(
    InputArray&                     inputs,
    const char*                     value_name,
    const char*                     multiplier_name,
    const bool                      with_exposure = true);

// Their input metadata, in the same order.
void add_uniform_emission_input_metadata(
    foundation::DictionaryArray&    metadata,
    const char*                     value_name,
    const char*                     value_label,
    const char*                     multiplier_name,
    const char*                     multiplier_label,
    const bool                      with_exposure = true);

//
// Base of the lights whose inputs are these alone. At frame begin it requires them to
// be uniform (failing, with the error, at the first that is not), warns when nothing
// is emitted, and evaluates them into m_values with the quantity multiplied out:
// value x multiplier x 2^exposure, the exposure being 0 without its input.
//

class UniformEmissionLight
  : public Light
{
  public:
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch) override;

  protected:
    UniformEmissionInputValues m_values;

    UniformEmissionLight(
        const char*                 name,
        const ParamArray&           params,
        const char*                 value_name,
        const char*                 multiplier_name,
        const bool                  with_exposure = true);

  private:
    const char* const m_value_name;
    const char* const m_multiplier_name;
};

}   // namespace renderer
