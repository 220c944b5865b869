#include "renderer/modeling/environmentedf/skymodels.h"

#include "renderer/modeling/environmentedf/hosekwilkiedata.h"

#include "foundation/math/scalar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace foundation;

namespace renderer
{

namespace
{
    // The angle of a cosine that rounding may have pushed out of [-1, 1].
    float safe_acos(const float c)
    {
        return std::acos(std::min(std::max(c, -1.0f), 1.0f));
    }
}

void compute_coefficients(
    const float                 turbidity,
    const float                 albedo,
    const float                 sun_theta,
    HosekWilkieCoefficients&    coefficients)
{
    // A turbidity that is not a number (a texture can hold one) counts as 1, like one
    // below 1: it never reaches the table index.
    const float t = turbidity > 1.0f ? std::min(turbidity, 10.0f) - 1.0f : 0.0f;
    const std::size_t i0 = static_cast<std::size_t>(t);
    const std::size_t i1 = std::min<std::size_t>(i0 + 1, 9);
    const float f = t - static_cast<float>(i0);

    // Quintic Bernstein weights of the cube root of the normalized solar elevation.
    const float e = std::cbrt((HalfPi<float>() - sun_theta) / HalfPi<float>());
    const float ie = 1.0f - e;
    const float b[6] =
    {
        ie * ie * ie * ie * ie,
        5.0f * e * ie * ie * ie * ie,
        10.0f * e * e * ie * ie * ie,
        10.0f * e * e * e * ie * ie,
        5.0f * e * e * e * e * ie,
        e * e * e * e * e
    };

    // The blend over the control points at stride apart from the entry at offset, for
    // both albedos and turbidities.
    const auto blend =
        [&](const float* table, const std::size_t albedo_stride, const std::size_t turbidity_stride,
            const std::size_t point_stride, const std::size_t offset)
        {
            const auto v = [&](const std::size_t a, const std::size_t i)
            {
                const float* p = table + a * albedo_stride + i * turbidity_stride + offset;
                float sum = 0.0f;
                for (std::size_t j = 0; j < 6; ++j)
                    sum += b[j] * p[j * point_stride];
                return sum;
            };

            return
                (1.0f - f) * ((1.0f - albedo) * v(0, i0) + albedo * v(1, i0)) +
                f * ((1.0f - albedo) * v(0, i1) + albedo * v(1, i1));
        };

    for (std::size_t ch = 0; ch < 3; ++ch)
    {
        for (std::size_t k = 0; k < 9; ++k)
            coefficients.m_coefficients[ch][k] = blend(datasetsXYZ[ch], 540, 54, 9, k);

        coefficients.m_radiances[ch] = blend(datasetsXYZRad[ch], 60, 6, 1, 0) * 1000.0f;
    }
}

Color3f compute_sky_ciexyz(
    const HosekWilkieCoefficients& coefficients,
    const float                 cos_theta,
    const float                 cos_gamma)
{
    const float gamma = safe_acos(cos_gamma);
    const float cos2_gamma = cos_gamma * cos_gamma;
    const float sqrt_cos_theta = std::sqrt(cos_theta);

    Color3f result;

    for (std::size_t ch = 0; ch < 3; ++ch)
    {
        // Stored in the order A, B, C, D, E, F, G, I, H.
        const float* c = coefficients.m_coefficients[ch];
        const float a = c[0], b = c[1], cc = c[2], d = c[3], e = c[4], f = c[5], g = c[6], i = c[7], h = c[8];

        const float mie = (1.0f + cos2_gamma) / std::pow(1.0f + h * h - 2.0f * h * cos_gamma, 1.5f);
        const float zenith = 1.0f + a * std::exp(b / (cos_theta + 0.01f));
        const float radiance = cc + d * std::exp(e * gamma) + f * cos2_gamma + g * mie + i * sqrt_cos_theta;

        result[ch] = coefficients.m_radiances[ch] * zenith * radiance;
    }

    return result;
}

namespace
{
    // The Perez function F(theta, gamma) = (1 + A e^(B / cos theta)) (1 + C e^(D gamma)
    // + E cos^2 gamma).
    float perez(const float* c, const float cos_theta, const float gamma, const float cos_gamma)
    {
        return
            (1.0f + c[0] * std::exp(c[1] / cos_theta)) *
            (1.0f + c[2] * std::exp(c[3] * gamma) + c[4] * cos_gamma * cos_gamma);
    }

    // The zenith chromaticity: [T^2 T 1] M [theta_s^3 theta_s^2 theta_s 1]^T.
    float zenith_chromaticity(const float m[3][4], const float turbidity, const float sun_theta)
    {
        const float t[3] = { turbidity * turbidity, turbidity, 1.0f };
        const float s[4] = { sun_theta * sun_theta * sun_theta, sun_theta * sun_theta, sun_theta, 1.0f };

        float result = 0.0f;
        for (std::size_t i = 0; i < 3; ++i)
        {
            for (std::size_t j = 0; j < 4; ++j)
                result += t[i] * m[i][j] * s[j];
        }

        return result;
    }

    // Appendix A.2 of the publication: the Perez coefficients as linear functions of
    // the turbidity, a T + b, in the order A to E, and the zenith chromaticity matrices.
    const float PerezX[5][2] =
    {
        { -0.0193f, -0.2592f }, { -0.0665f, 0.0008f }, { -0.0004f, 0.2125f }, { -0.0641f, -0.8989f }, { -0.0033f, 0.0452f }
    };

    const float PerezY[5][2] =
    {
        { -0.0167f, -0.2608f }, { -0.0950f, 0.0092f }, { -0.0079f, 0.2102f }, { -0.0441f, -1.6537f }, { -0.0109f, 0.0529f }
    };

    const float PerezLuminance[5][2] =
    {
        { 0.1787f, -1.4630f }, { -0.3554f, 0.4275f }, { -0.0227f, 5.3251f }, { 0.1206f, -2.5771f }, { -0.0670f, 0.3703f }
    };

    const float ZenithX[3][4] =
    {
        { 0.00166f, -0.00375f, 0.00209f, 0.0f },
        { -0.02903f, 0.06377f, -0.03202f, 0.00394f },
        { 0.11693f, -0.21196f, 0.06052f, 0.25886f }
    };

    const float ZenithY[3][4] =
    {
        { 0.00275f, -0.00610f, 0.00317f, 0.0f },
        { -0.04214f, 0.08970f, -0.04153f, 0.00516f },
        { 0.15346f, -0.26756f, 0.06670f, 0.26688f }
    };
}

void compute_coefficients(
    const float                 turbidity,
    const float                 sun_theta,
    PreethamCoefficients&       coefficients)
{
    const float (*perez_tables[3])[2] = { PerezX, PerezY, PerezLuminance };

    for (std::size_t v = 0; v < 3; ++v)
    {
        for (std::size_t k = 0; k < 5; ++k)
            coefficients.m_perez[v][k] = perez_tables[v][k][0] * turbidity + perez_tables[v][k][1];
    }

    // The zenith luminance is given in kilocandelas per square metre.
    const float chi = (4.0f / 9.0f - turbidity / 120.0f) * (Pi<float>() - 2.0f * sun_theta);
    coefficients.m_zenith[0] = zenith_chromaticity(ZenithX, turbidity, sun_theta);
    coefficients.m_zenith[1] = zenith_chromaticity(ZenithY, turbidity, sun_theta);
    coefficients.m_zenith[2] = ((4.0453f * turbidity - 4.9710f) * std::tan(chi) - 0.2155f * turbidity + 2.4192f) * 1000.0f;

    const float cos_sun_theta = std::cos(sun_theta);
    for (std::size_t v = 0; v < 3; ++v)
        coefficients.m_scale[v] = coefficients.m_zenith[v] / perez(coefficients.m_perez[v], 1.0f, sun_theta, cos_sun_theta);
}

Color3f compute_sky_ciexyz(
    const PreethamCoefficients& coefficients,
    const float                 cos_theta,
    const float                 cos_gamma)
{
    const float clamped_cos_gamma = std::min(std::max(cos_gamma, -1.0f), 1.0f);
    const float gamma = std::acos(clamped_cos_gamma);

    const float x = coefficients.m_scale[0] * perez(coefficients.m_perez[0], cos_theta, gamma, clamped_cos_gamma);
    const float y = coefficients.m_scale[1] * perez(coefficients.m_perez[1], cos_theta, gamma, clamped_cos_gamma);
    const float luminance = coefficients.m_scale[2] * perez(coefficients.m_perez[2], cos_theta, gamma, clamped_cos_gamma);

    return Color3f(x * luminance / y, luminance, (1.0f - x - y) * luminance / y);
}

}   // namespace renderer
