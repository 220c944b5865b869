#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/simdmersennetwister.h"

#include <cstddef>
#include <string>
#include <vector>

namespace renderer { class ParamArray; }

namespace renderer
{

//
// The render settings read in many places, read the same way everywhere. Bad values
// never fail: they are logged and the default is used.
//

typedef DynamicSpectrumMode::Mode SpectrumMode;
typedef foundation::QMCSamplingContext<foundation::SimdMersenneTwister>::Mode SamplingContextMode;

// "device": "cpu", the only device and the default.
std::string get_render_device(const ParamArray& params);

// "spectrum_mode", required: "rgb" (the default) or "spectral".
SpectrumMode get_spectrum_mode(const ParamArray& params);

// "rgb", "spectral", or "unknown" for any other value.
std::string get_spectrum_mode_name(const SpectrumMode mode);

// "sampling_mode", required: "qmc" (the default) or "rng".
SamplingContextMode get_sampling_context_mode(const ParamArray& params);

// "qmc", "rng", or "unknown" for any other value.
std::string get_sampling_context_mode_name(const SamplingContextMode mode);

// "rendering_threads": "auto" or missing for the logical core count, a positive count
// (warned about above the core count), or a negative offset from the core count (at
// least 1).
std::size_t get_rendering_thread_count(const ParamArray& params);

// Whether the text is a value of "rendering_threads": "auto" or a non-zero 32-bit integer.
bool is_valid_rendering_thread_count(const std::string& value);

// "max_iterations": how many times at most a trace loop of a ray steps, 100 by default.
// A ray stepped 0 times finds nothing, so 0 is reported and replaced by the default.
std::size_t get_max_iterations(const ParamArray& params);

// The index in values of the text parameter name: default_index when it is missing, and
// when it is none of the values, after reporting the error that names it and the default
// as ParamArray's reads do.
std::size_t get_enumeration_index(
    const ParamArray&               params,
    const char*                     name,
    const std::vector<const char*>& values,
    const std::size_t               default_index);

}   // namespace renderer
