/*
 * Turns the text parameters of a ParamArray into typed render settings, and modes back into their
 * names. Each reader looks up one parameter, checks it and falls back to a default, so callers
 * need no error path of their own. The thread count goes through the same validity test that is
 * offered to callers separately, which keeps the two in agreement. The functions share no state.
 */
#include "renderer/utility/settingsparsing.h"

#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/platform/system.h"
#include "foundation/utility/log/logmessage.h"
#include "foundation/utility/string.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace foundation;

namespace renderer
{

std::string get_render_device(const ParamArray& params)
{
    return params.get_optional<std::string>("device", "cpu", std::vector<std::string>{ "cpu" });
}

SpectrumMode get_spectrum_mode(const ParamArray& params)
{
    const std::string value =
        params.get_required<std::string>("spectrum_mode", "rgb", std::vector<std::string>{ "rgb", "spectral" });

    // Every text but "rgb" selects spectral, so the list of allowed values above decides what can
    // reach this test.
    return value == "rgb" ? DynamicSpectrumMode::RGB : DynamicSpectrumMode::Spectral;
}

std::string get_spectrum_mode_name(const SpectrumMode mode)
{
    switch (mode)
    {
      case DynamicSpectrumMode::RGB: return "rgb";
      case DynamicSpectrumMode::Spectral: return "spectral";
      default: return "unknown";
    }
}

SamplingContextMode get_sampling_context_mode(const ParamArray& params)
{
    const std::string value =
        params.get_required<std::string>("sampling_mode", "qmc", std::vector<std::string>{ "rng", "qmc" });

    typedef QMCSamplingContext<SimdMersenneTwister> SamplingContext;
    return value == "rng" ? SamplingContext::RNGMode : SamplingContext::QMCMode;
}

std::string get_sampling_context_mode_name(const SamplingContextMode mode)
{
    typedef QMCSamplingContext<SimdMersenneTwister> SamplingContext;

    switch (mode)
    {
      case SamplingContext::QMCMode: return "qmc";
      case SamplingContext::RNGMode: return "rng";
      default: return "unknown";
    }
}

std::size_t get_rendering_thread_count(const ParamArray& params)
{
    // Signed, so that a negative setting can be added to it below without wrapping around.
    const std::int32_t core_count = static_cast<std::int32_t>(System::get_logical_cpu_core_count());

    if (!params.strings().exist("rendering_threads"))
        return core_count;

    const std::string value = params.strings().get("rendering_threads");
    // Checked before the conversion below, which throws on text that is not an integer.
    if (!is_valid_rendering_thread_count(value))
    {
        ParamArray::report(
            LogMessage::Error,
            "invalid value \"" + value + "\" for parameter \"rendering_threads\", using default value \"auto\".");
        return core_count;
    }

    if (value == "auto")
        return core_count;

    const std::int32_t count = from_string<std::int32_t>(value);

    // A negative count leaves cores free: with 8 cores, -2 gives 6 threads, while -8 or -20 would
    // give 0 or less and is raised to 1.
    if (count < 0)
        return std::max<std::int32_t>(1, core_count + count);

    // This only warns: 12 threads on a machine with 8 logical cores are still returned as 12.
    if (count > core_count)
    {
        ParamArray::report(
            LogMessage::Warning,
            pretty_int(count) + " rendering threads are more than the " + pretty_int(core_count) +
            " logical cores of this machine: the threads beyond " + pretty_int(core_count) +
            " add no speed and take memory.");
    }

    return count;
}

bool is_valid_rendering_thread_count(const std::string& value)
{
    if (value == "auto")
        return true;

    try
    {
        // 0 converts without error but is refused, being neither a count nor an offset.
        return from_string<std::int32_t>(value) != 0;
    }
    catch (const ExceptionStringConversionError&)
    {
        return false;
    }
}

std::size_t get_max_iterations(const ParamArray& params)
{
    const std::size_t DefaultMaxIterations = 100;

    const std::size_t value = params.get_optional<std::size_t>("max_iterations", DefaultMaxIterations);
    // 0 is a proper std::size_t, so it converts like any other number and needs a test of its own.
    if (value == 0)
    {
        ParamArray::report_invalid_value("0", "max_iterations", to_string(DefaultMaxIterations), MessageContext());
        return DefaultMaxIterations;
    }

    return value;
}

// Searches in order and compares whole texts, so letter case matters and the first of two equal
// entries wins. default_index must be a valid index of values, as it is used before the search.
// With the values "a", "b" and "c", the text "b" gives 1, while "d" is reported and gives
// default_index.
std::size_t get_enumeration_index(
    const ParamArray&               params,
    const char*                     name,
    const std::vector<const char*>& values,
    const std::size_t               default_index)
{
    const std::string value = params.get_optional<std::string>(name, values[default_index]);

    for (std::size_t i = 0, e = values.size(); i < e; ++i)
    {
        if (value == values[i])
            return i;
    }

    ParamArray::report(
        LogMessage::Error,
        "invalid value \"" + value + "\" for parameter \"" + name + "\", using default value \"" +
        values[default_index] + "\".");

    return default_index;
}

}   // namespace renderer
