/*
 * Evaluates and samples two phase functions, where the value returned for a sampled direction is
 * also its density. The Henyey-Greenstein code needs only the cosine between unit vectors wo and
 * wi, which sampling draws first and then turns around wo. The isotropic code ignores wo.
 */
#include "foundation/math/phasefunction.h"

#include "foundation/math/scalar.h"

#include <algorithm>
#include <cmath>

namespace foundation
{

HenyeyPhaseFunction::HenyeyPhaseFunction(const float g)
  : m_g(g)
{
}

float HenyeyPhaseFunction::evaluate(const float cos_theta) const
{
    const float g2 = m_g * m_g;
    return (1.0f - g2) * RcpFourPi<float>() * std::pow(m_g * -2.0f * cos_theta + (g2 + 1.0f), -1.5f);
}

float HenyeyPhaseFunction::evaluate(const Vector3f& wo, const Vector3f& wi) const
{
    return evaluate(dot(wo, wi));
}

float HenyeyPhaseFunction::sample(const Vector3f& wo, const Vector2f& s, Vector3f& wi) const
{
    const float g2 = m_g * m_g;

    // The inversion divides by g, so near zero a uniform cosine replaces it.
    float cos_theta;

    if (std::abs(m_g) < 1.0e-5f)
        cos_theta = 2.0f * s[0] - 1.0f;
    else
    {
        // Inverts the cumulative distribution: g = 0.5 and s[0] = 0.5 give d = 0.75 and cos_theta
        // = 0.6875.
        const float d = (1.0f - g2) / (m_g * (2.0f * s[0] - 1.0f) + 1.0f);
        cos_theta = (g2 + 1.0f - d * d) * (0.5f / m_g);
    }

    const float phi = TwoPi<float>() * s[1];
    // Rounding can push cos_theta past 1, and the clamp keeps the root from giving NaN.
    const float sin_theta = std::sqrt(std::max(0.0f, 1.0f - cos_theta * cos_theta));

    // Branch-free orthonormal basis around wo.
    const float sign = wo.z < 0.0f ? -1.0f : 1.0f;
    // Taking the sign of wo.z keeps the divisor's magnitude at least 1.
    const float a = -1.0f / (wo.z + sign);
    const Vector3f b1(1.0f + sign * wo.x * wo.x * a, sign * wo.x * wo.y * a, -sign * wo.x);
    const Vector3f b2(wo.x * wo.y * a, sign + wo.y * wo.y * a, -wo.y);

    wi = wo * cos_theta + b1 * (std::sin(phi) * sin_theta) + b2 * (std::cos(phi) * sin_theta);

    return evaluate(cos_theta);
}

float IsotropicPhaseFunction::evaluate(const Vector3f& wo, const Vector3f& wi) const
{
    return RcpFourPi<float>();
}

float IsotropicPhaseFunction::sample(const Vector3f& wo, const Vector2f& s, Vector3f& wi) const
{
    const float cos_theta = 1.0f - 2.0f * s[1];
    const float sin_theta = std::sqrt(1.0f - cos_theta * cos_theta);
    const float phi = TwoPi<float>() * s[0];

    wi = Vector3f(std::cos(phi) * sin_theta, cos_theta, std::sin(phi) * sin_theta);

    return RcpFourPi<float>();
}

}   // namespace foundation
