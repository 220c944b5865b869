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

//
// Base of the diffuse and cone EDFs: declares those three inputs first, warns at frame begin
// when they emit nothing, and bounds the emitted value by them. The emitted value of the
// uniform block is computed once at frame begin, on the frame's thread, and dropped at
// frame end.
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

    void on_frame_end(
        const Project&              project,
        const BaseGroup*            parent) override;

    float get_uncached_max_contribution() const override;

  protected:
    RadianceEDF(const char* name, const ParamArray& params);

    // The emitted value radiance x (radiance multiplier x 2^exposure) of a block of
    // evaluated inputs.
    void compute_emitted_radiance(const void* data, DynamicSpectrum31f& value) const;

    // For models that emit that value in every direction above the shading normal and
    // nothing in the others: called after this class's frame begin, it offers the value
    // of the uniform block, if any, until frame end.
    void offer_uniform_hemisphere_radiance();

  private:
    // The leading slots of the block, in declaration order.
    struct InputValues
    {
        DynamicSpectrum31f  m_radiance;
        float               m_radiance_multiplier;
        float               m_exposure;
    };

    static void compute_emitted_radiance(const InputValues& values, DynamicSpectrum31f& value);

    // The uniform block kept by the input array, null when none, and its emitted value.
    const void*             m_uniform_values;
    DynamicSpectrum31f      m_uniform_radiance;
};


//
// RadianceEDF class implementation.
//

inline void RadianceEDF::compute_emitted_radiance(const InputValues& values, DynamicSpectrum31f& value)
{
    value = values.m_radiance;
    value *= values.m_radiance_multiplier * std::exp2(values.m_exposure);
}

inline void RadianceEDF::compute_emitted_radiance(const void* data, DynamicSpectrum31f& value) const
{
    // The block is uniform only on threads of the spectrum mode it was made in: the
    // frame's, which made the kept value too.
    if (data == m_uniform_values)
        value = m_uniform_radiance;
    else compute_emitted_radiance(*static_cast<const InputValues*>(data), value);
}

}   // namespace renderer
