#pragma once

namespace foundation
{

//
// Single-precision approximations of special functions.
//

// Error function (Abramowitz and Stegun 7.1.26, absolute error about 1.5e-7).
float erf(const float x);

// Inverse error function (Giles' single-precision approximation); the argument
// is clamped to [-0.99999, 0.99999], so +-1 give finite values.
float erf_inv(const float x);

// The logarithm of the gamma function, ln(Gamma(x)), for x > 0.
float gamma(const float x);

// Gamma(a) / Gamma(b), for a, b > 0.
float gamma_fraction(const float a, const float b);

}   // namespace foundation
