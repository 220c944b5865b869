#pragma once

#include "renderer/modeling/edf/edf.h"
#include "renderer/utility/dynamicspectrum.h"

#include <cmath>

namespace foundation { class DictionaryArray; }
namespace foundation { class IAbortSwitch; }
namespace renderer { class BaseGroup; }
namespace renderer { class OnFrameBeginRecorder; }
namespace renderer { class ParamArray; }
namespace renderer { class Project; }

namespace renderer
{

// The inputs that lead the input arrays of the diffuse and cone EDFs, in this order:
// "radiance" (required), "radiance_multiplier" (1.0) and "exposure" (0.0); their input
// metadata.
void add_radiance_input_metadata(foundation::DictionaryArray& metadata);

// The emitted value radiance x (radiance multiplier x 2^exposure) of an input record
// that leads with those three inputs.
template <typename InputValues>
void compute_emitted_radiance(const InputValues& values, DynamicSpectrum31f& value)
{
    value = values.m_radiance;
    value *= values.m_radiance_multiplier * std::exp2(values.m_exposure);
}

//
// Base of the diffuse and cone EDFs: declares those three inputs first, warns at frame begin
// when they emit nothing, and bounds the emitted value by them.
//

class RadianceEDF
  : public EDF
{
  public:
    bool on_frame_begin(
        const Project&              project,
        const BaseGroup*            parent,
        OnFrameBeginRecorder&       recorder,
        foundation::IAbortSwitch*   abort_switch) override;

    float get_uncached_max_contribution() const override;

  protected:
    RadianceEDF(const char* name, const ParamArray& params);
};

}   // namespace renderer
