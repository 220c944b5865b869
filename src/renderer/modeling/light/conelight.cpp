/*
 * Emits light from a single point into a cone, with an intensity that can be an image projected
 * through it. Preparing a frame turns the angle parameters into the cosines, screen scale and up
 * vector that sampling reads, so on_frame_begin must succeed before either sample method is
 * called. One sample method aims at a given target, the other draws a direction inside the outer
 * cone; both leave intensity and edge falloff to compute_radiance, so they agree on the light's
 * look.
 */
#include "renderer/modeling/light/conelight.h"

#include "renderer/modeling/entity/entitymessagecontext.h"
#include "renderer/modeling/input/inputmetadata.h"
#include "renderer/utility/paramarray.h"

#include "foundation/math/scalar.h"
#include "foundation/math/transform.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/dictionary.h"
#include "foundation/utility/string.h"

#include <cmath>

using namespace foundation;

namespace renderer
{

namespace
{
    // Full opening angles in degrees, halved where they are used. The input metadata below repeats
    // them as strings; change both together.
    const double DefaultInnerAngle = 20.0;
    const double DefaultOuterAngle = 30.0;
}

bool ConeLight::on_frame_begin(
    const Project&          project,
    const BaseGroup*        parent,
    OnFrameBeginRecorder&   recorder,
    IAbortSwitch*           abort_switch)
{
    if (!Light::on_frame_begin(project, parent, recorder, abort_switch))
        return false;

    check_non_zero_emission("intensity", "intensity_multiplier");

    const ParamArray& params = get_parameters();
    const OnFrameBeginMessageContext context("light", this);

    const double inner_half_angle = deg_to_rad(params.get_optional<double>("inner_angle", DefaultInnerAngle, context)) * 0.5;
    double outer_angle = params.get_optional<double>("outer_angle", DefaultOuterAngle, context);
    const double tilt_angle = deg_to_rad(params.get_optional<double>("tilt_angle", 0.0, context));

    // A cone without extent has no density to sample it by.
    if (std::cos(deg_to_rad(outer_angle) * 0.5) >= 1.0)
    {
        // An outer angle of 0 has a half-angle cosine of 1, which would make the sampling density
        // divide by 0. The default replaces it after the report, and the frame goes on.
        ParamArray::report_invalid_value(
            to_string(outer_angle).c_str(),
            "outer_angle",
            to_string(DefaultOuterAngle),
            context);
        outer_angle = DefaultOuterAngle;
    }

    const double outer_half_angle = deg_to_rad(outer_angle) * 0.5;

    m_cos_inner_half_angle = std::cos(inner_half_angle);
    m_cos_outer_half_angle = std::cos(outer_half_angle);
    // At unit distance the outer cone has radius tan(half angle), so this factor scales that
    // radius to 1: for 30 degrees, 1 / tan(15) is about 3.73.
    m_rcp_screen_half_size = 1.0 / std::tan(outer_half_angle);
    // The up vector turns in the local XY plane, perpendicular to the local -Z direction around
    // which the cone is sampled: a tilt of 0 gives +Y, 90 degrees gives +X.
    m_up = Vector3d(std::sin(tilt_angle), std::cos(tilt_angle), 0.0);

    return true;
}

void ConeLight::sample(
    const ShadingContext&   shading_context,
    const Transformd&       light_transform,
    const Vector3d&         target,
    const Vector2d&         s,
    Vector3d&               position,
    Vector3d&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    const Vector3d axis = -get_light_axis(light_transform);

    position = get_light_position(light_transform);
    outgoing = normalize(target - position);

    if (dot(outgoing, axis) > m_cos_outer_half_angle)
        compute_radiance(shading_context, light_transform, axis, outgoing, value);
    else value.set(0.0f);

    // Position and direction follow entirely from the target, so nothing is drawn at random and s
    // goes unused.
    probability = 1.0f;
}

void ConeLight::sample(
    const ShadingContext&   shading_context,
    const Transformd&       light_transform,
    const Vector2d&         s,
    Vector3d&               position,
    Vector3d&               outgoing,
    DynamicSpectrum31f&     value,
    float&                  probability) const
{
    // Directions are uniform over the cone's solid angle because cos_theta is uniform: s[1] = 0
    // gives 1, the axis, and s[1] = 1 gives the outer edge.
    const double cos_theta = s[1] * m_cos_outer_half_angle + (1.0 - s[1]);
    const double sin_theta = std::sqrt(1.0 - cos_theta * cos_theta);
    const double phi = TwoPi<double>() * s[0];
    const Vector3d local_outgoing(std::cos(phi) * sin_theta, std::sin(phi) * sin_theta, -cos_theta);

    position = get_light_position(light_transform);
    outgoing = light_transform.vector_to_parent(local_outgoing);
    // The inverse of the solid angle 2 pi (1 - cos): for 30 degrees about 1 / 0.214 = 4.67. It
    // must change along with the mapping of s above.
    probability = 1.0f / ((1.0f - static_cast<float>(m_cos_outer_half_angle)) * TwoPi<float>());

    compute_radiance(shading_context, light_transform, -get_light_axis(light_transform), outgoing, value);
}

void ConeLight::compute_radiance(
    const ShadingContext&   shading_context,
    const Transformd&       light_transform,
    const Vector3d&         axis,
    const Vector3d&         outgoing,
    DynamicSpectrum31f&     radiance) const
{
    const double cos_theta = dot(axis, outgoing);

    // Where the direction meets the gobo's screen, at unit distance along the axis;
    // the outer cone maps onto [0, 1]^2 around (0.5, 0.5).
    const Vector3d up = light_transform.vector_to_parent(m_up);
    const Vector3d screen_s = normalize(cross(axis, up));
    const Vector3d screen_t = cross(screen_s, axis);
    // Dividing by cos_theta stretches the direction to the screen plane, and subtracting the axis
    // leaves the offset within it. Along the axis the offset is 0 and uv is (0.5, 0.5).
    const Vector3d p = outgoing / cos_theta - axis;
    const Vector2f uv(
        (static_cast<float>(dot(p, screen_s) * m_rcp_screen_half_size) + 1.0f) * 0.5f,
        (static_cast<float>(dot(p, screen_t) * m_rcp_screen_half_size) + 1.0f) * 0.5f);

    evaluate_intensity(shading_context, uv, radiance);

    if (cos_theta < m_cos_inner_half_angle)
    {
        if (cos_theta <= m_cos_outer_half_angle)
            radiance.set(0.0f);
        else
        {
            // A smoothstep from the outer edge to the inner one: t = 0.25 scales by 0.15625, t =
            // 0.5 by 0.5. The divisor is positive here, as cos_theta lies strictly between the two
            // cosines. If the inner angle is as wide as the outer or wider, this branch is not
            // reached and the edge is hard.
            const double t = (cos_theta - m_cos_outer_half_angle) / (m_cos_inner_half_angle - m_cos_outer_half_angle);
            radiance *= static_cast<float>(t * t * (3.0 - 2.0 * t));
        }
    }
}

void ConeLight::add_intensity_input_metadata(DictionaryArray& metadata)
{
    metadata.push_back(
        make_colormap_input_metadata(
            "intensity", "Intensity", "required", "1.0",
            Dictionary()
                .insert("color", "Colors")
                .insert("texture_instance", "Texture Instances"))
            .insert("help", "Light intensity"));

    // Unlike the intensity, the multiplier lists no colour entities, just texture instances.
    metadata.push_back(
        make_colormap_input_metadata(
            "intensity_multiplier", "Intensity Multiplier", "optional", "1.0",
            Dictionary().insert("texture_instance", "Texture Instances"))
            .insert("help", "Light intensity multiplier"));
}

void ConeLight::add_cone_input_metadata(DictionaryArray& metadata)
{
    // The limits are soft, so the parameter check does not warn about angles beyond them.
    metadata.push_back(
        make_numeric_input_metadata("inner_angle", "Inner Angle", "required", "20.0", "-180.0", "soft", "180.0", "soft")
            .insert("help", "Cone distribution inner angle"));

    metadata.push_back(
        make_numeric_input_metadata("outer_angle", "Outer Angle", "required", "30.0", "-180.0", "soft", "180.0", "soft")
            .insert("help", "Cone distribution outer angle"));

    metadata.push_back(
        make_numeric_input_metadata("tilt_angle", "Tilt Angle", "optional", "0.0", "-360.0", "soft", "360.0", "soft")
            .insert("help", "Rotate the spot light around its axis; only useful when using the light intensity is textured (gobo)"));
}

}   // namespace renderer
