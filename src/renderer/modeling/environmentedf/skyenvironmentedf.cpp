/*
 * Turns a sky model's colour into spectral radiance and samples directions towards the sky. At
 * frame begin the inputs are read and checked, the sun direction is derived and, for a uniform
 * turbidity, the model's coefficients are prepared. Each lookup then works in local space: it
 * shifts the horizon, asks the model for a CIE XYZ colour, adjusts the saturation and builds a
 * daylight spectrum. Sampling and density queries share one cosine density, so they agree with
 * each other. Lookups only read the members set by on_frame_begin, which must therefore have
 * succeeded first.
 */
#include "renderer/modeling/environmentedf/skyenvironmentedf.h"

#include "renderer/global/globallogger.h"
#include "renderer/kernel/shading/shadingcontext.h"
#include "renderer/modeling/color/colorspace.h"
#include "renderer/modeling/input/inputarray.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"

#include "foundation/image/colorspace.h"
#include "foundation/image/regularspectrum.h"
#include "foundation/math/fastmath.h"
#include "foundation/math/sampling/mappings.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/log/logger.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // The sky's colour with its saturation multiplied, through HSL over linear RGB.
    Color3f change_saturation(const Color3f& ciexyz, const float multiplier)
    {
        // Colours outside the RGB gamut have negative components, which are cut to 0 because HSL
        // expects none.
        Color3f rgb = ciexyz_to_linear_rgb(ciexyz);
        for (std::size_t i = 0; i < 3; ++i)
            rgb[i] = std::max(rgb[i], 0.0f);

        Color3f hsl = linear_rgb_to_hsl(rgb);
        hsl[1] *= multiplier;

        // A multiplier above 1 can push the saturation past 1 and bring negative components back,
        // hence the second clamp.
        Color3f result = linear_rgb_to_ciexyz(hsl_to_linear_rgb(hsl));
        for (std::size_t i = 0; i < 3; ++i)
            result[i] = std::max(result[i], 0.0f);

        return result;
    }

    // The CIE daylight spectrum of the colour's chromaticity, scaled so that its
    // luminance is the colour's (through the gamma) times the multiplier; black for a
    // colour of no luminance or no chromaticity.
    void ciexyz_to_daylight(
        const Color3f&          ciexyz,
        const float             luminance_gamma,
        const float             luminance_multiplier,
        RegularSpectrum31f&     spectrum)
    {
        const float luminance = ciexyz[1];
        const float sum = ciexyz[0] + ciexyz[1] + ciexyz[2];

        // The negated comparisons also catch NaN, which a plain "<= 0" test would let through to
        // the divisions below.
        if (!(luminance > 0.0f) || !(sum > 0.0f) || !std::isfinite(sum))
        {
            spectrum.set(0.0f);
            return;
        }

        const float x = ciexyz[0] / sum;
        const float y = luminance / sum;

        // These are the CIE daylight weights of the second and third basis spectra. For x = 0.3127
        // and y = 0.3290, m is about -0.137, m1 about -0.29 and m2 about -0.67. If m is 0 the
        // weights are not finite, and the scale test below ends in black.
        const float m = 0.0241f + 0.2562f * x - 0.7341f * y;
        const float m1 = (-1.3515f - 1.7703f * x + 5.9114f * y) / m;
        const float m2 = (0.03f - 31.4424f * x + 30.0717f * y) / m;

        float spectrum_luminance = 0.0f;
        for (std::size_t i = 0; i < 31; ++i)
        {
            // The luminance is summed before negative bands are clamped, so the normalization uses
            // the unclamped spectrum.
            spectrum[i] = DaylightS0[i] + m1 * DaylightS1[i] + m2 * DaylightS2[i];
            spectrum_luminance += spectrum[i] * XYZCMFCIE19312Deg[1][i];
        }

        // The power is computed as 2^(gamma * log2(luminance)): a luminance of 4096 with gamma 0.5
        // gives 2^6, about 64. The exponent is capped at 127 because 2^128 overflows a float. A
        // gamma of 1 skips the approximate functions and keeps the luminance exact.
        const float target_luminance =
            luminance_gamma == 1.0f
                ? luminance
                : fast_pow2(std::min(luminance_gamma * fast_log2(luminance), 127.0f));

        // 1 / 683 and 1 / pi.
        const float scale = target_luminance * luminance_multiplier / spectrum_luminance * 0.0014641288f * 0.31830987f;

        // A zero, negative, infinite or NaN scale gives black, so a multiplier of 0 ends here as
        // well.
        if (!(scale > 0.0f) || !std::isfinite(scale))
        {
            spectrum.set(0.0f);
            return;
        }

        // Far from the daylight locus the basis can give negative bands.
        for (std::size_t i = 0; i < 31; ++i)
            spectrum[i] = std::max(spectrum[i] * scale, 0.0f);
    }
}

SkyEnvironmentEDF::SkyEnvironmentEDF(const char* name, const ParamArray& params, const bool with_ground_albedo)
  : EnvironmentEDF(name, params)
  , m_with_ground_albedo(with_ground_albedo)
{
    // The declaration order is a contract with on_frame_begin, which reads the values back by
    // position. An input added here needs a matching read there and room in its array of nine
    // floats, which "ground_albedo" already fills.
    InputArray& inputs = get_inputs();
    inputs.declare("sun_theta", InputFormatScalar);
    inputs.declare("sun_phi", InputFormatScalar);
    inputs.declare("turbidity", InputFormatScalar);
    inputs.declare("turbidity_multiplier", InputFormatScalar, "2.0");

    if (with_ground_albedo)
        inputs.declare("ground_albedo", InputFormatScalar, "0.3");

    inputs.declare("luminance_multiplier", InputFormatScalar, "1.0");
    inputs.declare("luminance_gamma", InputFormatScalar, "1.0");
    inputs.declare("saturation_multiplier", InputFormatScalar, "1.0");
    inputs.declare("horizon_shift", InputFormatScalar, "0.0");
}

bool SkyEnvironmentEDF::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!EnvironmentEDF::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    // One float per input, in declaration order.
    alignas(16) float values[9];
    const InputArray& inputs = get_inputs();
    inputs.evaluate_uniforms(values);

    // A value that is not a finite number would reach the models' tables and exponentials.
    std::size_t k = 0;
    for (const auto& input : inputs)
    {
        const Source* source = input.source();

        // A textured turbidity has no uniform value to test, so it is skipped, but k still
        // advances to stay aligned with the inputs.
        if (source != nullptr && source->is_uniform() && !std::isfinite(values[k]))
        {
            LOG_ERROR(
                global_logger(),
                "input \"%s\" of environment edf \"%s\" is not a finite number; the environment edf is not used.",
                input.name(),
                get_path().c_str());
            return false;
        }

        ++k;
    }

    std::size_t i = 0;
    // The reads must follow the constructor's declarations exactly; the albedo takes a slot only
    // when it was declared.
    const float sun_theta = values[i++];
    const float sun_phi = values[i++];
    const float turbidity = values[i++];
    m_turbidity_multiplier = values[i++];
    m_ground_albedo = m_with_ground_albedo ? values[i++] : 0.0f;
    m_luminance_multiplier = values[i++];
    m_luminance_gamma = values[i++];
    m_saturation_multiplier = values[i++];
    m_horizon_shift = values[i++];

    // Degrees become radians. The y axis points up and phi turns from x towards z: theta 0 gives
    // (0, 1, 0), while theta 90 with phi 0 gives (1, 0, 0). This has to precede
    // prepare_coefficients, which may read m_sun_theta.
    m_sun_theta = sun_theta * 0.017453292f;
    const float phi = sun_phi * 0.017453292f;
    m_sun_direction = Vector3f(std::sin(m_sun_theta) * std::cos(phi), std::cos(m_sun_theta), std::sin(m_sun_theta) * std::sin(phi));

    const Source* turbidity_source = inputs.source("turbidity");
    // Null means that the turbidity is uniform; compute_radiance relies on this to choose between
    // the prepared coefficients and a texture lookup.
    m_turbidity_source = turbidity_source != nullptr && !turbidity_source->is_uniform() ? turbidity_source : nullptr;

    // The effective turbidity is the input times the multiplier plus 2, so 0.5 with the default
    // multiplier gives 3. The textured path in compute_radiance must use the same mapping.
    if (m_turbidity_source == nullptr)
        prepare_coefficients(turbidity * m_turbidity_multiplier + 2.0f);

    return true;
}

void SkyEnvironmentEDF::sample(
    const ShadingContext&   shading_context,
    const Vector2f&         s,
    Vector3f&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    const Vector3f local_outgoing = sample_hemisphere_cosine(s);

    // Only the returned direction is in world space; radiance and density both take the local one,
    // before any horizon shift.
    outgoing = local_to_world(local_outgoing);
    compute_radiance(shading_context, local_outgoing, value);
    probability = compute_pdf(local_outgoing);
}

void SkyEnvironmentEDF::evaluate(
    const ShadingContext&   shading_context,
    const Vector3f&         outgoing,
    DynamicSpectrum31f&     value) const
{
    compute_radiance(shading_context, world_to_local(outgoing), value);
}

void SkyEnvironmentEDF::evaluate(
    const ShadingContext&   shading_context,
    const Vector3f&         outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    const Vector3f local_outgoing = world_to_local(outgoing);
    compute_radiance(shading_context, local_outgoing, value);
    probability = compute_pdf(local_outgoing);
}

float SkyEnvironmentEDF::evaluate_pdf(const Vector3f& outgoing) const
{
    return compute_pdf(world_to_local(outgoing));
}

void SkyEnvironmentEDF::compute_radiance(
    const ShadingContext&   shading_context,
    const Vector3f&         local_outgoing,
    DynamicSpectrum31f&     value) const
{
    // With a shift of 0.2, a direction with y = 0.1 gets a negative height and is black, though
    // compute_pdf still gives it a density of 0.1 / pi.
    const Vector3f d = normalize(Vector3f(local_outgoing.x, local_outgoing.y - m_horizon_shift, local_outgoing.z));

    // The strict test keeps a zero cosine away from the models, and its negated form also sends
    // NaN to black.
    if (!(d.y > 0.0f) || m_luminance_multiplier == 0.0f)
    {
        value.set(0.0f);
        return;
    }

    Color3f ciexyz;

    if (m_turbidity_source == nullptr)
        ciexyz = compute_sky_ciexyz(d, nullptr);
    else
    {
        // v is 0 at the zenith and 0.5 on the horizon.
        const Vector2f uv(
            (std::atan2(d.z, d.x) + Pi<float>()) * RcpTwoPi<float>(),
            std::acos(std::min(d.y, 1.0f)) * RcpPi<float>());

        // Texture values bypass the finiteness check of on_frame_begin; a NaN luminance reaching
        // ciexyz_to_daylight gives black.
        float turbidity;
        m_turbidity_source->evaluate(shading_context.get_texture_cache(), SourceInputs(uv), turbidity);
        turbidity = turbidity * m_turbidity_multiplier + 2.0f;

        ciexyz = compute_sky_ciexyz(d, &turbidity);
    }

    // Skipping the neutral case saves the conversions and leaves out-of-gamut colours unclipped.
    if (m_saturation_multiplier != 1.0f)
        ciexyz = change_saturation(ciexyz, m_saturation_multiplier);

    RegularSpectrum31f spectrum;
    ciexyz_to_daylight(ciexyz, m_luminance_gamma, m_luminance_multiplier, spectrum);

    value.set(spectrum, g_std_lighting_conditions, DynamicSpectrum31f::Illuminance);
}

float SkyEnvironmentEDF::compute_pdf(const Vector3f& local_outgoing)
{
    // Cosine over pi integrates to 1 over the upper hemisphere; y = 0.5 gives about 0.159. This
    // must stay the density of sample_hemisphere_cosine.
    return local_outgoing.y > 0.0f ? local_outgoing.y * RcpPi<float>() : 0.0f;
}

}   // namespace renderer
