/*
 * Evaluates and samples statistical models of microfacet orientation for rough surface shading, as
 * stateless inline functions over unit directions. In the Smith-type models lambda() feeds both
 * G1() and G(), so a change to it shifts masking, shadowing and whatever density is built on G1().
 * The Beckmann and GGX samplers stretch the view direction, draw a normal around it and undo the
 * stretch; their pdf() combines G1(), D() and the view cosine, so these functions must change
 * together. The Ward, GTR1 and Student-t samplers ignore the view direction and invert the
 * distribution directly. Helpers in microfacet_impl hold the shared trigonometry, clamps and the
 * density of visible normals.
 */
#pragma once

#include "foundation/math/scalar.h"
#include "foundation/math/specialfunctions.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cmath>

//
// Microfacet normal distributions. Each is a class of static functions:
//
//   D(m, ax, ay)             distribution of microfacet normals
//   G(wi, wo, m, ax, ay)     shadowing-masking
//   G1(v, m, ax, ay)         masking of one direction
//   lambda(v, ax, ay)        Smith's auxiliary function, where the model has one
//   sample(v, s, ax, ay)     a microfacet normal, in the upper hemisphere
//   pdf(v, m, ax, ay)        the density of that sampling
//
// Directions are in the local shading frame whose y axis is the surface normal;
// ax pairs with the x axis, ay with the z axis. Everything is single precision.
//

namespace foundation
{

// Blinn-Phong; the exponent is ax, ay is not used.
class BlinnMDF
{
  public:
    static float D(const Vector3f& m, const float ax, const float ay);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay);
    static float G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay);
    static float pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
};

// Beckmann; sample() draws visible normals by the slope method.
class BeckmannMDF
{
  public:
    static float D(const Vector3f& m, const float ax, const float ay);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay);
    static float G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
    static float lambda(const Vector3f& v, const float ax, const float ay);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay);
    static float pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay);

    // A slope of the distribution of visible slopes for a direction of this cosine.
    static Vector2f sample_slope(const float cos_theta, const Vector2f& s);
};

// GGX (Trowbridge-Reitz); sample() draws visible normals.
class GGXMDF
{
  public:
    static float D(const Vector3f& m, const float ax, const float ay);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay);
    static float G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
    static float lambda(const Vector3f& v, const float ax, const float ay);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay);
    static float pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay);

    // Isotropic forms.
    static float D(const Vector3f& m, const float alpha);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float alpha);
    static float G1(const Vector3f& v, const Vector3f& m, const float alpha);
    static float lambda(const Vector3f& v, const float alpha);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float alpha);
    static float pdf(const Vector3f& v, const Vector3f& m, const float alpha);
};

// Ward; only ax is used, and D is its own sampling density.
class WardMDF
{
  public:
    static float D(const Vector3f& m, const float ax, const float ay);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay);
    static float G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay);
    static float pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
};

// Generalized Trowbridge-Reitz with gamma 1 (Burley); only ax is used, clamped to [0.001, 0.999].
class GTR1MDF
{
  public:
    static float D(const Vector3f& m, const float ax, const float ay);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay);
    static float G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
    static float lambda(const Vector3f& v, const float ax, const float ay);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay);
    static float pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay);
};

// Student-t (Ribardiere et al.) with shape gamma > 1.5; gamma = 2 is GGX.
class StdMDF
{
  public:
    static float D(const Vector3f& m, const float ax, const float ay, const float gamma);
    static float G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay, const float gamma);
    static float G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay, const float gamma);
    static float lambda(const Vector3f& v, const float ax, const float ay, const float gamma);
    static Vector3f sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay, const float gamma);
    static float pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay, const float gamma);

    // Rational fit of the integral in Lambda.
    static float S2(const float a, const float gamma);
};


//
// Implementation.
//

namespace microfacet_impl
{
    const float SqrtPi = 1.7724539f;

    inline float abs(const float x)
    {
        return x < 0.0f ? -x : x;
    }

    inline float sin_theta(const Vector3f& v)
    {
        // The clamp absorbs rounding: a normalized v can have v.y slightly above 1, and the square
        // root of a negative number would be NaN.
        return std::sqrt(std::max(1.0f - v.y * v.y, 0.0f));
    }

    // tan^2(theta) of a unit normal of non-zero m.y. Near the pole 1 - m.y^2 keeps few
    // digits (m.y is within a float's spacing of 1 when theta is below 3e-4) and the
    // narrow distributions peak there: the tangential components keep them all.
    inline float tan2_theta(const Vector3f& m)
    {
        return (m.x * m.x + m.z * m.z) / (m.y * m.y);
    }

    // tan^2(theta) (cos^2(phi) / ax^2 + sin^2(phi) / ay^2) of a unit normal of non-zero
    // m.y, from its tangential components as tan2_theta().
    inline float scaled_tan2_theta(const Vector3f& m, const float ax, const float ay)
    {
        // Equal roughness needs no split by azimuth. For m = (0.6, 0.8, 0) and ax = ay = 0.5,
        // tan^2 is 0.5625 and the result is 2.25, the same value the general path gives.
        if (ax == ay)
            return tan2_theta(m) / (ax * ax);

        const float cx = m.x / ax;
        const float cz = m.z / ay;
        return (cx * cx + cz * cz) / (m.y * m.y);
    }

    // The roughness in the plane of a direction of non-zero sine.
    inline float projected_roughness(const Vector3f& v, const float sin_theta_v, const float ax, const float ay)
    {
        // Returning early also skips the division by sin_theta_v, but callers must still exclude a
        // zero sine because the general path divides by it.
        if (ax == ay)
            return ax;

        // v.x / sin_theta_v and v.z / sin_theta_v are the cosine and sine of the azimuth, so a
        // direction along x yields ax and one along z yields ay. Halfway between them, 0.2 and 0.4
        // give sqrt(0.5 * 0.04 + 0.5 * 0.16) = 0.316.
        const float px = ax * v.x / sin_theta_v;
        const float pz = ay * v.z / sin_theta_v;
        return std::sqrt(px * px + pz * pz);
    }

    // phi turns from x towards z, the same convention as atan2(z, x) in BeckmannMDF::sample(). The
    // caller supplies a matching sine and cosine; nothing is normalized here.
    inline Vector3f spherical_normal(const float cos_theta, const float sin_theta, const float phi)
    {
        return Vector3f(std::cos(phi) * sin_theta, cos_theta, std::sin(phi) * sin_theta);
    }

    // The density of visible normals: G1(v) |v . m| D(m) / |v.y|.
    inline float visible_normal_pdf(const Vector3f& v, const Vector3f& m, const float g1, const float d)
    {
        // Divides by v.y, so callers return 0 for a direction in the surface plane before getting
        // here. The absolute values make the result the same for v and -v, provided g1 is.
        return g1 * abs(dot(v, m)) * d / abs(v.y);
    }

    // v reflected into the upper hemisphere and stretched by the roughness.
    inline Vector3f stretch(const Vector3f& v, const float ax, const float ay)
    {
        // Flipping the whole vector, not just y, keeps it on the same line, so a direction from
        // below is handled as its opposite. With ax = 0.5, (0.8, 0.6, 0) becomes (0.4, 0.6, 0) and
        // normalizes to about (0.555, 0.832, 0).
        const float sign = v.y < 0.0f ? -1.0f : 1.0f;
        return normalize(Vector3f(sign * v.x * ax, sign * v.y, sign * v.z * ay));
    }

    // Keeps the roughness strictly between 0 and 1, because GTR1 divides by log(a^2), which is 0
    // at a = 1, and that logarithm diverges at a = 0. D(), lambda() and sample() must share this
    // clamp or the density would no longer describe the samples.
    inline float gtr1_roughness(const float ax)
    {
        return ax < 0.001f ? 0.001f : std::min(0.999f, ax);
    }
}

//
// BlinnMDF.
//

inline float BlinnMDF::D(const Vector3f& m, const float ax, const float ay)
{
    // The factor (ax + 2) / (2 pi) makes D times the cosine integrate to 1 over the hemisphere.
    // With ax = 0 the distribution is the constant 1 / pi.
    return std::pow(microfacet_impl::abs(m.y), ax) * (ax + 2.0f) * RcpTwoPi<float>();
}

inline float BlinnMDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay)
{
    // Takes the stronger of the two occlusions rather than their product, as in the V-groove model
    // where masking and shadowing come from the same groove.
    return std::min(G1(wo, m, ax, ay), G1(wi, m, ax, ay));
}

inline float BlinnMDF::G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    const float v_dot_m = dot(v, m);

    // A microfacet seen exactly edge-on contributes nothing, and the test keeps the division below
    // from hitting zero.
    if (v_dot_m == 0.0f)
        return 0.0f;

    // For v.y = 0.2, m.y = 0.5 and v . m = 0.8 this gives 2 * 0.1 / 0.8 = 0.25. Near the surface
    // normal the ratio exceeds 1 and is cut to 1, meaning no occlusion.
    return std::min(2.0f * microfacet_impl::abs(v.y * m.y / v_dot_m), 1.0f);
}

inline Vector3f BlinnMDF::sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay)
{
    // Inverts the cumulative distribution of D times the cosine, which is where the 2 in the
    // exponent comes from. s[0] = 0 gives the pole; with ax = 0, s[0] = 0.75 gives a cosine of
    // 0.5.
    const float cos_theta = std::pow(1.0f - s[0], 1.0f / (ax + 2.0f));
    const float sin_theta = std::sqrt(std::max(1.0f - cos_theta * cos_theta, 0.0f));
    const float phi = TwoPi<float>() * s[1];
    return microfacet_impl::spherical_normal(cos_theta, sin_theta, phi);
}

inline float BlinnMDF::pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    if (v.y == 0.0f)
        return 0.0f;

    return microfacet_impl::visible_normal_pdf(v, m, G1(v, m, ax, ay), D(m, ax, ay));
}

//
// BeckmannMDF.
//

inline float BeckmannMDF::D(const Vector3f& m, const float ax, const float ay)
{
    // Must come first, since both the tangent and the cos^4 factor divide by m.y; the exponential
    // tends to 0 faster than cos^4, so 0 is the limit.
    if (m.y == 0.0f)
        return 0.0f;

    const float cos2 = m.y * m.y;
    const float cos4 = cos2 * cos2;

    return std::exp(-microfacet_impl::scaled_tan2_theta(m, ax, ay)) / (ax * Pi<float>() * ay * cos4);
}

// Height-correlated Smith term: adding the two lambdas inside one fraction gives a value no lower
// than G1(wi) * G1(wo). With both lambdas at 1 it is 1/3, where the product would be 1/4.
inline float BeckmannMDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay)
{
    return 1.0f / ((1.0f + lambda(wo, ax, ay)) + lambda(wi, ax, ay));
}

inline float BeckmannMDF::G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    return 1.0f / (1.0f + lambda(v, ax, ay));
}

inline float BeckmannMDF::lambda(const Vector3f& v, const float ax, const float ay)
{
    const float sin_theta_v = microfacet_impl::sin_theta(v);

    if (v.y == 0.0f || sin_theta_v == 0.0f)
        return 0.0f;

    const float alpha = microfacet_impl::projected_roughness(v, sin_theta_v, ax, ay);
    // a is 1 / (alpha * tan(theta)): large for steep views or smooth surfaces, small towards
    // grazing, where lambda grows. The zero sine ruled out above would make this division fail.
    const float a = 1.0f / (microfacet_impl::abs(sin_theta_v / v.y) * alpha);

    // The rational fit below applies only under this bound. At a = 1.6 its numerator is about
    // -0.0006, so switching to 0 leaves almost no step and larger values of a never reach the fit.
    if (a >= 1.6f)
        return 0.0f;

    const float a2 = a * a;
    return (1.0f - 1.259f * a + 0.396f * a2) / (3.535f * a + 2.181f * a2);
}

inline Vector3f BeckmannMDF::sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay)
{
    // Stretching reduces the problem to an isotropic surface of roughness 1, so sample_slope()
    // needs only a cosine; ax and ay come back when the slopes are scaled below.
    const Vector3f stretched = microfacet_impl::stretch(v, ax, ay);
    // Close to the pole the azimuth is mostly rounding noise and the slope distribution is almost
    // symmetric around the normal, so a fixed angle serves.
    const float phi = stretched.y < 0.99999f ? std::atan2(stretched.z, stretched.x) : 0.0f;
    const Vector2f slope = sample_slope(stretched.y, s);

    const float cos_phi = std::cos(phi);
    const float sin_phi = std::sin(phi);
    // Rotates the slope from the plane of the stretched direction back to the x and z axes, then
    // undoes the stretch. The rotation has to come before the scaling, as ax and ay belong to the
    // fixed axes.
    const float sx = (cos_phi * slope[0] - sin_phi * slope[1]) * ax;
    const float sy = (sin_phi * slope[0] + cos_phi * slope[1]) * ay;

    // A surface of slopes (sx, sy) has the normal (-sx, 1, -sy) before normalization, so y is
    // positive and the sample lies in the upper hemisphere.
    return Vector3f(-sx, 1.0f, -sy) / std::sqrt(sx * sx + 1.0f + sy * sy);
}

inline float BeckmannMDF::pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    if (v.y == 0.0f)
        return 0.0f;

    return microfacet_impl::visible_normal_pdf(v, m, G1(v, m, ax, ay), D(m, ax, ay));
}

inline Vector2f BeckmannMDF::sample_slope(const float cos_theta, const Vector2f& s)
{
    // Across the plane of incidence, visibility does not alter the slopes. They keep the density
    // exp(-y^2) / sqrt(pi), which erf_inv inverts directly; s[1] = 0.5 gives slope 0.
    const float slope_y = erf_inv(2.0f * s[1] - 1.0f);

    // Near the normal the visible slopes are the slopes themselves.
    if (cos_theta > 0.999999f)
        return Vector2f(erf_inv(2.0f * s[0] - 1.0f), slope_y);

    // The lower bound keeps the tangent finite at grazing angles; the early return above keeps
    // sin_t from being 0, which would make cot_t infinite.
    const float ct = std::max(1.0e-6f, cos_theta);
    const float sin_t = std::sqrt(1.0f - ct * ct);
    const float tan_t = sin_t / ct;
    const float cot_t = 1.0f / tan_t;
    const float e = erf(cot_t);
    const float k = tan_t / microfacet_impl::SqrtPi;

    // Target of the inversion under exp(-erf_inv(b)^2) ~ 1 - b^2, and the exact one.
    const float a_target = s[0] * (1.0f + e + k * (1.0f - e * e));
    // The cumulative distribution of visible slopes, left unnormalized, is 1 + b + k * exp(-z^2)
    // with b = erf(z). Multiplying s[0] by its value at the largest visible slope, cot_t, replaces
    // the normalization.
    const float b_target = s[0] * (1.0f + e + k * std::exp(-cot_t * cot_t));

    // Smaller root of k b^2 - b + (A - 1 - k) = 0.
    float b = (0.5f - std::sqrt(k * (1.0f + k - a_target) + 0.25f)) / k;

    // The unknown is b = erf(z) rather than the slope z itself, which confines the search to a
    // bounded range. The quadratic's root is only a starting guess.
    float z = erf_inv(b);
    // Residual of the exact equation at b. Its derivative in b is 1 - z * tan_t, because the
    // derivative of erf_inv cancels the exponential and k * sqrt(pi) equals tan_t; that is the
    // divisor of the Newton steps.
    float r = (1.0f + b + k * std::exp(-z * z)) - b_target;

    // When the guess already solves the equation, z matches b and can be returned without
    // refinement.
    if (microfacet_impl::abs(r) <= 1.0e-6f)
        return Vector2f(z, slope_y);

    // Two Newton steps.
    b = b - r / (1.0f - z * tan_t);
    // z and r must be recomputed from the updated b before the second step; reusing the old ones
    // would repeat the first correction.
    z = erf_inv(b);
    r = (1.0f + b + k * std::exp(-z * z)) - b_target;
    b = b - r / (1.0f - tan_t * z);

    return Vector2f(erf_inv(b), slope_y);
}

//
// GGXMDF.
//

inline float GGXMDF::D(const Vector3f& m, const float ax, const float ay)
{
    if (m.y == 0.0f)
        return ax * ax * RcpPi<float>();

    const float cos2 = m.y * m.y;
    const float cos4 = cos2 * cos2;
    const float t = 1.0f + microfacet_impl::scaled_tan2_theta(m, ax, ay);

    return 1.0f / (t * t * (ax * Pi<float>() * ay * cos4));
}

inline float GGXMDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay)
{
    return 1.0f / ((1.0f + lambda(wo, ax, ay)) + lambda(wi, ax, ay));
}

inline float GGXMDF::G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    if (v.y == 0.0f)
        return 1.0f;

    return 1.0f / (1.0f + lambda(v, ax, ay));
}

inline float GGXMDF::lambda(const Vector3f& v, const float ax, const float ay)
{
    if (v.y == 0.0f)
        return 0.0f;

    const float sin_theta_v = microfacet_impl::sin_theta(v);
    const float tan2 = (sin_theta_v * sin_theta_v) / (v.y * v.y);
    // At normal incidence there is no azimuth to project on and projected_roughness() would divide
    // by zero. Any finite alpha works there because tan2 is 0, giving lambda 0.
    const float alpha = sin_theta_v == 0.0f ? ax : microfacet_impl::projected_roughness(v, sin_theta_v, ax, ay);

    // With alpha * tan(theta) = 1 this is (sqrt(2) - 1) / 2 = 0.207, so G1 is about 0.83.
    return (std::sqrt(alpha * alpha * tan2 + 1.0f) - 1.0f) * 0.5f;
}

inline Vector3f GGXMDF::sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay)
{
    // In the stretched space the GGX surface becomes a hemisphere of unit radius, so drawing a
    // visible normal amounts to picking a point on that hemisphere's projection along the view.
    const Vector3f stretched = microfacet_impl::stretch(v, ax, ay);

    // Orthonormal basis around the stretched direction.
    const Vector3f t1 =
        stretched.y < 0.9999f
            ? normalize(Vector3f(-stretched.z, 0.0f, stretched.x))
            : Vector3f(1.0f, 0.0f, 0.0f);
    // With this operand order t2 leans towards the surface normal, so positive p2 is the half of
    // the disk that is entirely visible. Swapping the operands would flatten the wrong half.
    const Vector3f t2 = cross(t1, stretched);

    // A point of the projected hemisphere, split at a = 1 / (1 + V.y).
    const float a = 1.0f / (1.0f + stretched.y);
    // The square root spreads points evenly over the disk area instead of crowding them at the
    // centre.
    const float r = std::sqrt(s[0]);
    // The projection is a full half disk plus a half disk squashed by V.y, with areas in the ratio
    // 1 : V.y. For V.y = 0.5, a is 2/3, so two thirds of the samples take the full half. At
    // grazing a reaches 1, and s[1] must then stay below 1 to avoid 0 / 0 in the second branch.
    const bool first_part = s[1] < a;
    const float phi =
        first_part
            ? (s[1] / a) * Pi<float>()
            : Pi<float>() + ((s[1] - a) / (1.0f - a)) * Pi<float>();
    const float p1 = r * std::cos(phi);
    const float p2 = r * std::sin(phi) * (first_part ? 1.0f : stretched.y);

    // Lifts the disk point back onto the unit hemisphere; the clamp covers points on the rim,
    // where rounding can push the remainder below zero. Clamping n.y in the return statement
    // likewise keeps the normal from dipping under the surface.
    const Vector3f n = p1 * t1 + p2 * t2 + std::sqrt(std::max(1.0f - p1 * p1 - p2 * p2, 0.0f)) * stretched;

    // Unstretch.
    return normalize(Vector3f(n.x * ax, std::max(n.y, 0.0f), n.z * ay));
}

inline float GGXMDF::pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    // The density divides by v.y, so a view in the surface plane gets 0 instead of an infinite or
    // NaN value.
    if (v.y == 0.0f)
        return 0.0f;

    return microfacet_impl::visible_normal_pdf(v, m, G1(v, m, ax, ay), D(m, ax, ay));
}

inline float GGXMDF::D(const Vector3f& m, const float alpha)
{
    const float alpha2 = alpha * alpha;

    // The limit as m.y tends to 0: cos^4 in the divisor cancels against the growing tan^4. For
    // alpha = 0.5 it is about 0.08, against 1.27 at the pole. Evaluating the general formula here
    // would divide by zero.
    if (m.y == 0.0f)
        return alpha2 * RcpPi<float>();

    const float cos2 = m.y * m.y;
    const float cos4 = cos2 * cos2;
    const float t = 1.0f + microfacet_impl::tan2_theta(m) * (1.0f / alpha2);

    return 1.0f / (t * t * (alpha2 * Pi<float>() * cos4));
}

inline float GGXMDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float alpha)
{
    return 1.0f / ((1.0f + lambda(wo, alpha)) + lambda(wi, alpha));
}

inline float GGXMDF::G1(const Vector3f& v, const Vector3f& m, const float alpha)
{
    if (v.y == 0.0f)
        return 1.0f;

    return 1.0f / (1.0f + lambda(v, alpha));
}

inline float GGXMDF::lambda(const Vector3f& v, const float alpha)
{
    if (v.y == 0.0f)
        return 0.0f;

    const float sin_theta_v = microfacet_impl::sin_theta(v);
    const float tan2 = (sin_theta_v * sin_theta_v) / (v.y * v.y);

    // Same expression as the anisotropic form, but alpha applies at every azimuth, so nothing is
    // projected and normal incidence needs no special case: tan2 is simply 0.
    return (std::sqrt(alpha * alpha * tan2 + 1.0f) - 1.0f) * 0.5f;
}

inline Vector3f GGXMDF::sample(const Vector3f& v, const Vector2f& s, const float alpha)
{
    return sample(v, s, alpha, alpha);
}

inline float GGXMDF::pdf(const Vector3f& v, const Vector3f& m, const float alpha)
{
    if (v.y == 0.0f)
        return 0.0f;

    // Passing a single alpha selects the isotropic overloads of G1() and D(). Keep them equivalent
    // to the two-roughness versions, since sample() forwards to the anisotropic sampler.
    return microfacet_impl::visible_normal_pdf(v, m, G1(v, m, alpha), D(m, alpha));
}

//
// WardMDF.
//

inline float WardMDF::D(const Vector3f& m, const float ax, const float ay)
{
    if (m.y == 0.0f)
        return 0.0f;

    const float ax2 = ax * ax;
    const float cos2 = m.y * m.y;
    // The power is 3, not the 4 of Beckmann: the cosine that turns a normal distribution into a
    // density over solid angle is already included, which lets pdf() return D() unchanged.
    const float cos3 = cos2 * m.y;

    return std::exp(-microfacet_impl::tan2_theta(m) / ax2) / (ax2 * Pi<float>() * cos3);
}

inline float WardMDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay)
{
    return std::min(G1(wo, m, ax, ay), G1(wi, m, ax, ay));
}

inline float WardMDF::G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    const float v_dot_m = dot(v, m);

    // Unlike BlinnMDF::G1(), this is one-sided: directions below the surface or behind the
    // microfacet are fully masked. It also rules out a zero divisor.
    if (v.y <= 0.0f || v_dot_m <= 0.0f)
        return 0.0f;

    return std::min(2.0f * microfacet_impl::abs(v.y * m.y) / microfacet_impl::abs(v_dot_m), 1.0f);
}

inline Vector3f WardMDF::sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay)
{
    const float ax2 = ax * ax;
    // l is zero or negative, so -ax2 * l is tan^2(theta) and both square roots get valid
    // arguments. s[0] must be below 1, as log(0) is infinite. For ax = 0.5 and l = -1, the cosine
    // is 0.894 and the sine 0.447.
    const float l = std::log(1.0f - s[0]);
    const float cos_theta = 1.0f / std::sqrt(1.0f - ax2 * l);
    const float sin_theta = std::sqrt(-ax2 * l) * cos_theta;
    const float phi = TwoPi<float>() * s[1];
    return microfacet_impl::spherical_normal(cos_theta, sin_theta, phi);
}

inline float WardMDF::pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    return D(m, ax, ay);
}

//
// GTR1MDF.
//

inline float GTR1MDF::D(const Vector3f& m, const float ax, const float ay)
{
    const float a = microfacet_impl::gtr1_roughness(ax);
    const float a2 = a * a;

    // a2 - 1 and log(a2) are both negative, so the leading factor is positive. For a = 0.5 it is
    // 0.172, which is D at the horizon; at the pole the second factor multiplies it by 1 / a2 = 4.
    return ((a2 - 1.0f) / (Pi<float>() * std::log(a2))) * (1.0f / (1.0f + (a2 - 1.0f) * m.y * m.y));
}

inline float GTR1MDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay)
{
    return 1.0f / ((1.0f + lambda(wo, ax, ay)) + lambda(wi, ax, ay));
}

inline float GTR1MDF::G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    return 1.0f / (1.0f + lambda(v, ax, ay));
}

inline float GTR1MDF::lambda(const Vector3f& v, const float ax, const float ay)
{
    const float sin_theta_v = microfacet_impl::sin_theta(v);

    // A zero sine would make the cotangent below infinite; looking straight along the normal
    // nothing is masked, hence 0.
    if (v.y == 0.0f || sin_theta_v == 0.0f)
        return 0.0f;

    const float a = microfacet_impl::gtr1_roughness(ax);
    const float a2 = a * a;

    const float cot = std::sqrt((v.y * v.y) / (sin_theta_v * sin_theta_v));
    const float cot2 = cot * cot;
    const float p = std::sqrt(a2 + cot2);
    const float q = std::sqrt(1.0f + cot2);

    // The numerator is negative because p < q whenever a < 1, and log(a2) is negative too, so
    // lambda comes out positive. This sign argument depends on the roughness clamp.
    return ((std::log(cot + q) - std::log(cot + p)) * cot + (p - q)) / (std::log(a2) * cot);
}

inline Vector3f GTR1MDF::sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay)
{
    const float a = microfacet_impl::gtr1_roughness(ax);
    const float a2 = a * a;

    const float t = std::pow(a2, 1.0f - s[0]);
    // Solves the cumulative distribution of D times the cosine for cos^2(theta). s[0] = 0 gives t
    // = a2 and the pole; s[0] = 1 gives t = 1 and the horizon.
    const float cos2 = (1.0f - t) / (1.0f - a2);
    const float cos_theta = std::sqrt(cos2);
    const float sin_theta = std::sqrt(std::max(1.0f - cos2, 0.0f));
    const float phi = TwoPi<float>() * s[1];
    return microfacet_impl::spherical_normal(cos_theta, sin_theta, phi);
}

inline float GTR1MDF::pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay)
{
    // The sampler draws from D weighted by the cosine, so the density carries the same weight; v
    // plays no part.
    return microfacet_impl::abs(m.y) * D(m, ax, ay);
}

//
// StdMDF.
//

inline float StdMDF::D(const Vector3f& m, const float ax, const float ay, const float gamma)
{
    if (m.y == 0.0f)
        return 0.0f;

    const float cos2 = m.y * m.y;
    const float cos4 = cos2 * cos2;
    // gamma must exceed 1 here. With gamma = 2 the divisor is 1 and base^gamma is the squared term
    // of GGXMDF::D().
    const float base = 1.0f + microfacet_impl::scaled_tan2_theta(m, ax, ay) / (gamma - 1.0f);

    // Four factors of base^(gamma / 4) keep the products in range for large gamma.
    const float p = std::pow(base, gamma * 0.25f);

    // The product equals pi * ax * ay * cos^4 * base^gamma. Each small factor is paired with one
    // p, so keep the parentheses: regrouping could overflow or underflow midway.
    return 1.0f / ((cos4 * p) * ((ay * p) * ((ax * p) * (Pi<float>() * p))));
}

inline float StdMDF::G(const Vector3f& wi, const Vector3f& wo, const Vector3f& m, const float ax, const float ay, const float gamma)
{
    return 1.0f / (lambda(wi, ax, ay, gamma) + (1.0f + lambda(wo, ax, ay, gamma)));
}

inline float StdMDF::G1(const Vector3f& v, const Vector3f& m, const float ax, const float ay, const float gamma)
{
    return 1.0f / (1.0f + lambda(v, ax, ay, gamma));
}

// f1 and f4 depend on a alone, f2 and f3 on gamma alone. At gamma = 2 the exact integral is a /
// sqrt(1 + a^2): for a = 1 that is 0.707, and the fit gives 0.719, so lambda matches GGX closely
// but not bit for bit.
inline float StdMDF::S2(const float a, const float gamma)
{
    const float a2 = a * a;
    const float a3 = a2 * a;
    const float g2 = gamma * gamma;
    const float g3 = g2 * gamma;

    const float f1 = (1.066f * a + 2.655f * a2 + 4.892f * a3) / (1.038f + 2.969f * a + 4.305f * a2 + 4.418f * a3);
    const float f2 = (14.402f - 27.145f * gamma + 20.574f * g2 - 2.745f * g3) / (-30.612f + 86.567f * gamma - 84.341f * g2 + 29.938f * g3);
    const float f3 = (-129.404f + 324.987f * gamma - 299.305f * g2 + 93.268f * g3) / (-92.609f + 256.006f * gamma - 245.663f * g2 + 86.064f * g3);
    const float f4 = (6.537f + 6.074f * a - 0.623f * a2 + 5.223f * a3) / (6.538f + 6.103f * a - 3.218f * a2 + 6.347f * a3);

    return f1 * (f2 + f3 * f4);
}

inline float StdMDF::lambda(const Vector3f& v, const float ax, const float ay, const float gamma)
{
    const float mu = microfacet_impl::abs(v.y);
    const float sin_theta_v = microfacet_impl::sin_theta(v);

    if (mu == 0.0f || sin_theta_v == 0.0f)
        return 0.0f;

    const float alpha = microfacet_impl::projected_roughness(v, sin_theta_v, ax, ay);
    const float a = mu / (sin_theta_v * alpha);
    const float a2 = a * a;
    const float k = a2 + gamma - 1.0f;

    // The part of lambda with a closed form. The divisor 2 * gamma - 3 vanishes at gamma = 1.5 and
    // is negative below it, hence the lower limit on the shape. Raising a ratio to gamma, rather
    // than its two terms separately, keeps the powers moderate.
    const float tail =
        std::pow((gamma - 1.0f) / k, gamma) * std::pow(k, 1.5f) / ((2.0f * gamma - 3.0f) * a);

    return gamma_fraction(gamma - 0.5f, gamma) / microfacet_impl::SqrtPi
        * (std::sqrt(gamma - 1.0f) * S2(a, gamma) + tail) - 0.5f;
}

inline Vector3f StdMDF::sample(const Vector3f& v, const Vector2f& s, const float ax, const float ay, const float gamma)
{
    // Here s[1] drives the angle from the normal and s[0] the azimuth, the reverse of the Blinn,
    // Ward and GTR1 samplers. For gamma = 2 and s[1] = 0.5, t is 2 and the isotropic tangent
    // equals ax.
    const float t = std::pow(1.0f - s[1], 1.0f / (1.0f - gamma));

    float phi, theta;

    if (ax == ay)
    {
        phi = TwoPi<float>() * s[0];
        theta = std::atan(std::sqrt((gamma - 1.0f) * (t - 1.0f)) * ax);
    }
    else
    {
        // atan() covers only half a turn, so the floor term adds 0, 1 or 2 half turns as s[0]
        // passes 0.25 and 0.75. For s[0] = 0.5 the arctangent is about 0 and the floor adds pi,
        // giving the opposite side.
        phi = std::atan(std::tan(TwoPi<float>() * s[0] + Pi<float>()) * (ay / ax))
            + std::floor(2.0f * s[0] + 0.5f) * Pi<float>();
        const float cos_phi = std::cos(phi);
        const float cos2_phi = cos_phi * cos_phi;
        // The azimuth must be drawn first, since the spread of theta depends on it. This is the
        // factor that multiplies tan^2(theta) in D(), so the tangent follows from base = t.
        const float a = (cos2_phi / (ax * ax) + (1.0f - cos2_phi) / (ay * ay)) / (gamma - 1.0f);
        theta = std::atan(std::sqrt((t - 1.0f) / a));
    }

    return microfacet_impl::spherical_normal(std::cos(theta), std::sin(theta), phi);
}

inline float StdMDF::pdf(const Vector3f& v, const Vector3f& m, const float ax, const float ay, const float gamma)
{
    // Matches the cosine-weighted sampling of D() above, with the same ax, ay and gamma; it does
    // not depend on v.
    return microfacet_impl::abs(m.y) * D(m, ax, ay, gamma);
}

}   // namespace foundation
