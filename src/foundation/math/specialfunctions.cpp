/*
 * Evaluates erf and its inverse by fitted polynomials, and the gamma functions by Stirling's form
 * with a shared remainder term. gamma returns the logarithm itself, while gamma_fraction
 * exponentiates a difference of two logarithms.
 */
#include "foundation/math/specialfunctions.h"

#include <algorithm>
#include <cmath>

namespace foundation
{

float erf(const float x)
{
    const float t = 1.0f / (1.0f + 0.3275911f * std::abs(x));
    const float y =
        1.0f - t * (0.2548296f + t * (-0.28449672f + t * (1.4214138f + t * (-1.4531521f + t * 1.0614054f)))) * std::exp(-x * x);

    // The fit uses |x|; oddness, erf(-x) = -erf(x), supplies the negative side.
    return x < 0.0f ? -y : y;
}

float erf_inv(float x)
{
    // NaN fails both comparisons and becomes 0.99999, since std::min then returns its first
    // argument; the argument order matters.
    x = x < -0.99999f ? -0.99999f : std::min(0.99999f, x);

    const float l = std::log((x + 1.0f) * (1.0f - x));
    float p;

    // l falls from 0 at x = 0 to about -10.8 at the clamp; the switch at -5 lies near |x| =
    // 0.9966.
    if (l > -5.0f)
    {
        const float w = -2.5f - l;
        p = 2.81022636e-08f;
        p = 3.43273939e-07f + p * w;
        p = -3.5233877e-06f + p * w;
        p = -4.39150654e-06f + p * w;
        p = 0.00021858087f + p * w;
        p = -0.00125372503f + p * w;
        p = -0.00417768164f + p * w;
        p = 0.246640727f + p * w;
        p = 1.50140941f + p * w;
    }
    else
    {
        // Also taken when l is not a number.
        const float w = std::sqrt(-l) - 3.0f;
        p = -0.000200214257f;
        p = 0.000100950558f + p * w;
        p = 0.00134934322f + p * w;
        p = -0.00367342844f + p * w;
        p = 0.00573950773f + p * w;
        p = -0.0076224613f + p * w;
        p = 0.00943887047f + p * w;
        p = 1.00167406f + p * w;
        p = 2.83297682f + p * w;
    }

    return p * x;
}

namespace
{
    // Continued-fraction remainder of Stirling's series.
    inline float stirling_remainder(const float x)
    {
        return 0.083333336f / (x + 0.033333335f / (x + 0.25238097f / (x + 0.52560645f /
            (x + 1.0115231f / (x + 1.5174737f / (x + 2.269489f / x))))));
    }

    inline float log_gamma(const float x)
    {
        return std::log(x) * (x - 0.5f) + (0.9189385f - x) + stirling_remainder(x);
    }

    // x (x + 1) ... (x + 4): Gamma(x) = Gamma(x + 5) / product.
    inline float rising_product(const float x)
    {
        return (x + 4.0f) * ((x + 3.0f) * ((x + 2.0f) * ((x + 1.0f) * x)));
    }
}

float gamma(const float x)
{
    return log_gamma(x);
}

float gamma_fraction(const float a, const float b)
{
    // The series is accurate away from 0: evaluate at a + 5 and b + 5.
    const float ga = log_gamma(a + 5.0f);
    const float gb = log_gamma(b + 5.0f);

    // Subtracting logarithms first avoids forming gamma values that overflow float, as Gamma(36)
    // does. The products undo the shift by 5: for a = 3, b = 2, 7 * 720 / 2520 = 2.
    return std::exp(ga - gb) * ((1.0f / rising_product(a)) / (1.0f / rising_product(b)));
}

}   // namespace foundation
