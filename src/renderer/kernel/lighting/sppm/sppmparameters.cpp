/*
 * Turns the text parameters into the typed settings that the sppm engine works with, and logs
 * them. The read helpers check each value as it is read, so that members can be set directly in
 * the initializer list; a value they reject is reported and replaced by its default, and rendering
 * goes on. Absent limits and the special values -1 and 0 are mapped to one number for "unlimited",
 * which print turns back into a word. The constructor body sets what needs an intermediate value
 * or a member that is already set.
 */
#include "renderer/kernel/lighting/sppm/sppmparameters.h"

#include "renderer/global/globallogger.h"
#include "renderer/utility/messagecontext.h"
#include "renderer/utility/paramarray.h"

#include "foundation/utility/log/logger.h"
#include "foundation/utility/string.h"

#include <string>
#include <vector>

using namespace foundation;

namespace renderer
{

namespace
{
    // Signed, sign-extended: -1 is unlimited.
    std::size_t read_bounce_limit(const ParamArray& params, const char* name)
    {
        // Widening while still signed copies the sign bit, so -1, also the result for an absent
        // key, ends up as the largest std::size_t. A value of 8 stays 8, and 0 stays 0.
        const int value = params.get_optional<int>(name, -1);
        return static_cast<std::size_t>(static_cast<std::int64_t>(value));
    }

    // 0 means Russian roulette never starts.
    std::size_t read_rr_start(const ParamArray& params, const char* name)
    {
        // Here 0 is the special value, not -1 as for the bounce limits. An absent key gives 6.
        const std::uint64_t value = params.get_optional<std::uint64_t>(name, 6);
        return value == 0 ? SPPMParameters::Unlimited : static_cast<std::size_t>(value);
    }

    // A count that must be at least 1.
    std::uint64_t read_positive_count(const ParamArray& params, const char* name, const std::uint64_t default_value)
    {
        const std::uint64_t value = params.get_optional<std::uint64_t>(name, default_value);
        // Only 0 needs a test, since the type is unsigned.
        if (value == 0)
        {
            ParamArray::report_invalid_value("0", name, to_string(default_value), MessageContext());
            return default_value;
        }
        return value;
    }

    // A float that meets the condition; else the default, with a message. NaN meets none.
    template <typename Condition>
    float read_checked_float(const ParamArray& params, const char* name, const float default_value, Condition condition)
    {
        const float value = params.get_optional<float>(name, default_value);
        // A default must meet its own condition. Then this branch is entered only for a value that
        // was really set, and strings().get finds the key.
        if (!condition(value))
        {
            // Reports the text as it was entered, not the float parsed from it.
            ParamArray::report_invalid_value(params.strings().get(name), name, to_string(default_value), MessageContext());
            return default_value;
        }
        return value;
    }

    bool is_positive(const float value)
    {
        // False for NaN, because comparisons with NaN are false; a test written as !(value <= 0)
        // would let it through.
        return value > 0.0f;
    }

    bool is_non_negative(const float value)
    {
        // Accepts 0, which for dl_light_samples means that no light sample is taken.
        return value >= 0.0f;
    }

    // The counterpart of the two limit readers: the special number would otherwise be printed as a
    // meaningless string of digits.
    std::string limit(const std::size_t value)
    {
        return value == SPPMParameters::Unlimited ? "unlimited" : pretty_uint(value);
    }
}

// Reads each parameter once, with its default, so the object is complete and checked when the
// constructor returns. Engines copy it and do not go back to the ParamArray.
SPPMParameters::SPPMParameters(const ParamArray& params)
  : m_spectrum_mode(get_spectrum_mode(params))
  , m_sampling_mode(get_sampling_context_mode(params))
  , m_photon_type(
        params.get_optional<std::string>("photon_type", "poly", std::vector<std::string>{ "mono", "poly" }) == "mono"
            ? Mono
            : Poly)
  , m_enable_ibl(params.get_optional<bool>("enable_ibl", true))
  , m_enable_caustics(params.get_optional<bool>("enable_caustics", true))
  , m_light_photon_count(params.get_optional<std::uint64_t>("light_photons_per_pass", 1000000))
  , m_env_photon_count(params.get_optional<std::uint64_t>("env_photons_per_pass", 1000000))
  , m_photon_packet_size(read_positive_count(params, "photon_packet_size", 100000))
  , m_photon_tracing_max_bounces(read_bounce_limit(params, "photon_tracing_max_bounces"))
  , m_photon_tracing_rr_min_path_length(read_rr_start(params, "photon_tracing_rr_min_path_length"))
  , m_path_tracing_max_bounces(read_bounce_limit(params, "path_tracing_max_bounces"))
  , m_path_tracing_rr_min_path_length(read_rr_start(params, "path_tracing_rr_min_path_length"))
  // A negative limit would turn every clamped contribution negative.
  , m_max_ray_intensity(read_checked_float(params, "path_tracing_max_ray_intensity", 0.0f, is_non_negative))
  , m_has_max_ray_intensity(params.strings().exist("path_tracing_max_ray_intensity"))
  , m_transparency_threshold(params.get_optional<float>("transparency_threshold", 0.001f))
  , m_max_iterations(get_max_iterations(params))
  // A radius of 0 would make every density estimate divide 0 by 0; so would an alpha of
  // 0 or less from the second pass on, which leaves the radius 0 or NaN.
  , m_initial_radius_percents(read_checked_float(params, "initial_radius", 0.1f, is_positive))
  , m_alpha(read_checked_float(params, "alpha", 0.7f, is_positive))
  , m_max_photons_per_estimate(static_cast<std::size_t>(read_positive_count(params, "max_photons_per_estimate", 100)))
  // A negative count would become a huge number of light samples per vertex.
  , m_dl_light_sample_count(read_checked_float(params, "dl_light_samples", 1.0f, is_non_negative))
  , m_dl_low_light_threshold(params.get_optional<float>("dl_low_light_threshold", 0.0f))
  , m_view_photons(params.get_optional<bool>("view_photons", false))
  , m_view_photons_radius(params.get_optional<float>("view_photons_radius", 0.001f))
{
    const std::string dl_mode =
        params.get_optional<std::string>("dl_mode", "rt", std::vector<std::string>{ "sppm", "rt", "off" });
    // Off is what remains after the other two names, so a new mode needs a test of its own here as
    // well as a place in the list above.
    m_dl_mode = dl_mode == "sppm" ? SPPM : dl_mode == "rt" ? RayTraced : Off;

    // Below one sample, some vertices take none and the others are scaled up: 0.25 gives a factor
    // of 4. From 1 upwards each vertex takes at least one sample and nothing has to be made up
    // for. The 0 stands for "no scaling" and also avoids dividing by a count of 0.
    m_rcp_dl_light_sample_count =
        m_dl_light_sample_count > 0.0f && m_dl_light_sample_count < 1.0f
            ? 1.0f / m_dl_light_sample_count
            : 0.0f;
}

// Writes three messages. In each, the order of the arguments must follow the order of the
// placeholders.
void SPPMParameters::print() const
{
    LOG_INFO(
        global_logger(),
        "sppm settings:\n"
        "  photon type                   %s\n"
        "  dl                            %s\n"
        "  ibl                           %s",
        m_photon_type == Mono ? "monochromatic" : "polychromatic",
        m_dl_mode == RayTraced ? "ray traced" : m_dl_mode == SPPM ? "sppm" : "off",
        m_enable_ibl ? "on" : "off");

    LOG_INFO(
        global_logger(),
        "sppm photon tracing settings:\n"
        "  light photons                 %s\n"
        "  environment photons           %s\n"
        "  max bounces                   %s\n"
        "  russian roulette start bounce %s",
        pretty_uint(m_light_photon_count).c_str(),
        pretty_uint(m_env_photon_count).c_str(),
        limit(m_photon_tracing_max_bounces).c_str(),
        limit(m_photon_tracing_rr_min_path_length).c_str());

    // The strings behind the c_str calls are temporaries that live until the end of the full
    // expression, long enough for the formatting but not for keeping the pointers. The doubled
    // percent sign prints a single one after the radius.
    LOG_INFO(
        global_logger(),
        "sppm path tracing settings:\n"
        "  max bounces                   %s\n"
        "  max ray intensity             %s\n"
        "  russian roulette start bounce %s\n"
        "  initial radius                %s%%\n"
        "  alpha                         %s\n"
        "  max photons per estimate      %s\n"
        "  dl light samples              %s\n"
        "  dl light threshold            %s",
        limit(m_path_tracing_max_bounces).c_str(),
        m_has_max_ray_intensity ? pretty_scalar(m_max_ray_intensity, 1).c_str() : "unlimited",
        limit(m_path_tracing_rr_min_path_length).c_str(),
        pretty_scalar(m_initial_radius_percents, 3).c_str(),
        pretty_scalar(m_alpha, 1).c_str(),
        pretty_uint(m_max_photons_per_estimate).c_str(),
        pretty_scalar(m_dl_light_sample_count, 1).c_str(),
        pretty_scalar(m_dl_low_light_threshold, 3).c_str());
}

}   // namespace renderer
