#pragma once

#include "renderer/utility/dynamicspectrum.h"

#include <cmath>
#include <cstddef>

namespace renderer
{

//
// The physics shared by the diffusion-based BSSRDFs, in single precision: fitted
// Fresnel moments, the total diffuse reflectance of the standard and better dipoles
// and its inversion, the coefficients of diffusion theory, and the normalized
// diffusion profile (Christensen and Burley, 2015) with its cdf and sampling.
// eta is the relative index of refraction, alpha' the reduced scattering albedo.
//

// Twice the first Fresnel moment.
inline float fresnel_first_moment_x2(const float eta)
{
    return
        eta < 1.0f
            ? ((((-1.36881f * eta + 4.98554f) * eta - 7.80989f) * eta + 6.75335f) * eta - 3.4793f) * eta + 0.919317f
            : ((((0.254913f * eta - 2.54396f) * eta + 10.2291f) * eta - 20.9292f) * eta + 22.2272f) * eta - 9.23372f;
}

// Three times the second Fresnel moment.
inline float fresnel_second_moment_x3(const float eta)
{
    return
        eta < 1.0f
            ? 0.828421f + ((((0.145787f * eta + 0.236494f) * eta - 1.95284f) * eta + 3.36231f) * eta - 2.62051f) * eta
            : ((((1.91826f * eta - 27.0181f) * eta + 164.798f) * eta - 568.556f) * eta + 1213.67f) * eta
                + (((135.926f / eta - 656.175f) / eta + 1376.53f) / eta - 1641.1f);
}

// The diffuse Fresnel reflectance of the standard dipole.
inline float fresnel_internal_diffuse_reflectance(const float eta)
{
    const float e = 1.0f / eta;
    return
        eta < 1.0f
            ? (-0.4399f + 0.7099f * e - 0.3319f * e * e) + 0.0636f * e * e * e
            : (0.7099f * e - 1.4399f * e * e + 0.6681f) + 0.0636f * eta;
}

// Rd(alpha') of the standard dipole; increases with alpha', Rd(0) = 0 and Rd(1) = 1.
class ComputeRdStandardDipole
{
  public:
    explicit ComputeRdStandardDipole(const float eta)
    {
        const float fdr = fresnel_internal_diffuse_reflectance(eta);
        m_a = (1.0f + fdr) / (1.0f - fdr);
    }

    float operator()(const float alpha_prime) const
    {
        const float sqrt_3_1_minus_a = std::sqrt(3.0f * (1.0f - alpha_prime));
        return
            (alpha_prime * 0.5f)
                * (1.0f + std::exp(-(4.0f / 3.0f) * m_a * sqrt_3_1_minus_a))
                * std::exp(-sqrt_3_1_minus_a);
    }

  private:
    float m_a;
};

// Rd(alpha') of the better dipole (d'Eon and Irving, 2011).
class ComputeRdBetterDipole
{
  public:
    explicit ComputeRdBetterDipole(const float eta)
      : m_two_c1(fresnel_first_moment_x2(eta))
      , m_three_c2(fresnel_second_moment_x3(eta))
    {
    }

    float operator()(const float alpha_prime) const
    {
        const float cphi = 0.25f * (1.0f - m_two_c1);
        const float ce = 0.5f * (1.0f - m_three_c2);
        const float k = std::sqrt((1.0f - alpha_prime) * (2.0f - alpha_prime) / 3.0f);
        const float q = std::exp(-((1.0f + m_three_c2) / cphi) * k);
        return
            (alpha_prime * alpha_prime * 0.5f)
                * std::exp(-std::sqrt(3.0f * (1.0f - alpha_prime) / (2.0f - alpha_prime)))
                * (cphi * (1.0f - q) / k + ce * (1.0f + q));
    }

  private:
    float m_two_c1;
    float m_three_c2;
};

// The alpha' whose Rd is rd, by 20 bisection steps on [0, 1]: within 2^-21 of the
// solution, 2^-21 when rd is at or below Rd(0). A NaN from the functor counts as not
// below rd.
template <typename ComputeRdFun>
float compute_alpha_prime(ComputeRdFun rd_fun, const float rd)
{
    float left = 0.0f, right = 1.0f;

    for (std::size_t i = 0; i < 20; ++i)
    {
        const float middle = (left + right) * 0.5f;
        if (rd_fun(middle) < rd)
            left = middle;
        else right = middle;
    }

    return (left + right) * 0.5f;
}

inline float diffusion_coefficient(const float sigma_a, const float sigma_t_prime)
{
    return (sigma_a + sigma_t_prime) / (3.0f * sigma_t_prime * sigma_t_prime);
}

inline float diffuse_mean_free_path(const float sigma_a, const float sigma_t_prime)
{
    return 1.0f / std::sqrt(sigma_a / diffusion_coefficient(sigma_a, sigma_t_prime));
}

inline float reduced_extinction_coefficient(const float dmfp, const float alpha_prime)
{
    return 1.0f / (std::sqrt(3.0f * (1.0f - alpha_prime)) * dmfp);
}

inline float effective_extinction_coefficient(const float sigma_a, const float sigma_s, const float g)
{
    return std::sqrt(3.0f * sigma_a * (sigma_a + (1.0f - g) * sigma_s));
}

// Per channel of the current spectrum mode.
inline void effective_extinction_coefficient(
    const DynamicSpectrum31f&   sigma_a,
    const DynamicSpectrum31f&   sigma_s,
    const float                 g,
    DynamicSpectrum31f&         sigma_tr)
{
    for (std::size_t i = 0, e = DynamicSpectrum31f::size(); i < e; ++i)
        sigma_tr[i] = effective_extinction_coefficient(sigma_a[i], sigma_s[i], g);
}

// The distance over which exp(-sigma_tr r) falls to 1/1000.
inline float dipole_max_radius(const float sigma_tr)
{
    return 6.9077554f / sigma_tr;
}

// Scaling factors s of the normalized diffusion profile, d = l / s, for a diffuse mean
// free path and for a mean free path parameterisation.
inline float normalized_diffusion_s_dmfp(const float a)
{
    const float x = a - 0.33f;
    return 3.5f + 100.0f * (x * x) * (x * x);
}

inline float normalized_diffusion_s_mfp(const float a)
{
    const float x = std::abs(a - 0.8f);
    return 1.85f - a + 7.0f * x * x * x;
}

// exp(-r / (3 d)), and its cube for exp(-r / d).
inline float normalized_diffusion_pdf(const float r, const float d)
{
    const float e = std::exp(-r / (3.0f * d));
    return (e * e * e + e) / (25.132742f * d * r);
}

inline float normalized_diffusion_pdf(const float r, const float l, const float s)
{
    return normalized_diffusion_pdf(r, l / s);
}

inline float normalized_diffusion_profile(const float r, const float d)
{
    return normalized_diffusion_pdf(r, d);
}

inline float normalized_diffusion_profile(const float r, const float l, const float s, const float a)
{
    return a * normalized_diffusion_profile(r, l / s);
}

inline float normalized_diffusion_cdf(const float r, const float d)
{
    const float e = std::exp(-r / (3.0f * d));
    return 1.0f - 0.25f * (e * e * e) - 0.75f * e;
}

inline float normalized_diffusion_cdf(const float r, const float l, const float s)
{
    return normalized_diffusion_cdf(r, l / s);
}

inline float normalized_diffusion_max_radius(const float d)
{
    return 35.0f * d;
}

inline float normalized_diffusion_max_radius(const float l, const float s)
{
    return 35.0f * l / s;
}

// The cdf at 35 d (about 0.9999936): u at or above it samples exactly 35 d.
float normalized_diffusion_cdf_rmax();

// The radius whose cdf is u, by Newton steps inside a bracket of a 32-entry table.
float normalized_diffusion_sample(
    const float         u,
    const float         l,
    const float         s,
    const float         eps,
    const std::size_t   max_iterations);

}   // namespace renderer
