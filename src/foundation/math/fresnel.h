#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

//
// Fresnel reflectance and transmittance of dielectric and conducting interfaces.
// eta is the relative index of refraction: sin^2(theta_t) = eta^2 (1 - cos^2(theta_i)).
//

namespace foundation
{

// Reflectance of a dielectric interface given both cosines; 1 when both are 0.
template <typename T>
T fresnel_reflectance_dielectric(const T eta, const T cos_theta_i, const T cos_theta_t);

// Reflectance of a dielectric interface; 1 under total internal reflection.
template <typename T>
T fresnel_reflectance_dielectric(const T eta, const T cos_theta_i);

// Transmittance of a dielectric interface; 0 under total internal reflection.
template <typename T>
T fresnel_transmittance_dielectric(const T eta, const T cos_theta_i);

// Schlick's approximation R0 + (1 - R0) (1 - cos(theta))^5, for scalars and spectra.
template <typename Spectrum, typename T>
Spectrum fresnel_reflectance_dielectric_schlick(const Spectrum& normal_reflectance, const T cos_theta);

// Unpolarized reflectance of a conductor of complex index nt + i kt seen from a
// medium of index ni; only the magnitude of the cosine matters. 1 at grazing
// incidence, also where the index matches the medium (n = ni, k = 0) and the
// expression is 0 / 0.
template <typename T>
T fresnel_reflectance_conductor(const T nt, const T kt, const T ni, const T cos_theta_i);

// Complex index of refraction (n, k) from a normal reflectance r (clamped to
// [0, 0.99]) and an edge tint g (clamped to [0, 1]), after Gulbrandsen.
template <typename T>
typename std::enable_if<std::is_arithmetic<T>::value>::type
artist_friendly_fresnel_conductor_reparameterization(const T r, const T g, T& n, T& k);

// Normal reflectance and edge tint of a complex index of refraction.
template <typename T>
void artist_friendly_fresnel_conductor_inverse_reparameterization(const T n, const T k, T& r, T& g);

// Polynomial fit of the hemispherical average of the conductor reflectance, from
// the raw normal reflectance and edge tint; not clamped.
template <typename T>
T average_artist_friendly_fresnel_reflectance_conductor(const T r, const T g);

// The conductor reparameterization and average above band by band, over the size()
// active bands of a spectrum type with operator[]; other bands of the outputs are left
// as they are.
template <typename Spectrum>
typename std::enable_if<!std::is_arithmetic<Spectrum>::value>::type
artist_friendly_fresnel_conductor_reparameterization(
    const Spectrum& r, const Spectrum& g, Spectrum& n, Spectrum& k);

template <typename Spectrum>
void average_artist_friendly_fresnel_reflectance_conductor(
    const Spectrum& r, const Spectrum& g, Spectrum& average);

// Polynomial approximation of the internal diffuse reflectance.
template <typename T>
T fresnel_internal_diffuse_reflectance(const T eta);


//
// Implementation.
//

template <typename T>
inline T fresnel_reflectance_dielectric(const T eta, const T cos_theta_i, const T cos_theta_t)
{
    if (cos_theta_i == T(0.0) && cos_theta_t == T(0.0))
        return T(1.0);

    const T k0 = eta * cos_theta_t;
    const T k1 = eta * cos_theta_i;
    const T rs = (cos_theta_i - k0) / (cos_theta_i + k0);
    const T rp = (cos_theta_t - k1) / (cos_theta_t + k1);

    return T(0.5) * (rs * rs + rp * rp);
}

template <typename T>
inline T fresnel_reflectance_dielectric(const T eta, const T cos_theta_i)
{
    const T cos_theta_t2 = T(1.0) - eta * eta * (T(1.0) - cos_theta_i * cos_theta_i);

    if (cos_theta_t2 < T(0.0))
        return T(1.0);

    return fresnel_reflectance_dielectric(eta, cos_theta_i, std::sqrt(cos_theta_t2));
}

template <typename T>
inline T fresnel_transmittance_dielectric(const T eta, const T cos_theta_i)
{
    const T cos_theta_t2 = T(1.0) - eta * eta * (T(1.0) - cos_theta_i * cos_theta_i);

    if (cos_theta_t2 < T(0.0))
        return T(0.0);

    return T(1.0) - fresnel_reflectance_dielectric(eta, cos_theta_i, std::sqrt(cos_theta_t2));
}

template <typename Spectrum, typename T>
inline Spectrum fresnel_reflectance_dielectric_schlick(const Spectrum& normal_reflectance, const T cos_theta)
{
    const T m = T(1.0) - cos_theta;
    const T m2 = m * m;
    const T m5 = m2 * m2 * m;

    return normal_reflectance + (Spectrum(T(1.0)) - normal_reflectance) * m5;
}

template <typename T>
inline T fresnel_reflectance_conductor(const T nt, const T kt, const T ni, const T cos_theta_i)
{
    const T eta2 = (nt * nt) / (ni * ni);
    const T kappa2 = (kt * kt) / (ni * ni);

    const T c = cos_theta_i;
    const T abs_c = std::abs(c);
    const T c2 = c * c;
    const T s2 = T(1.0) - c2;

    const T t0 = eta2 - kappa2 - s2;
    const T a2b2 = std::sqrt(t0 * t0 + T(4.0) * eta2 * kappa2);
    const T a = std::sqrt(T(0.5) * (a2b2 + t0));

    // Only a matched index (a2b2 = 0) at grazing incidence leaves no denominator.
    if (a2b2 + c2 == T(0.0))
        return T(1.0);

    const T t1 = T(2.0) * a * abs_c;
    const T rs = (a2b2 + c2 - t1) / (a2b2 + c2 + t1);

    const T t2 = c2 * a2b2 + s2 * s2;
    const T t3 = t1 * s2;
    const T rp = rs * (t2 - t3) / (t2 + t3);

    return T(0.5) * (rs + rp);
}

template <typename T>
inline typename std::enable_if<std::is_arithmetic<T>::value>::type
artist_friendly_fresnel_conductor_reparameterization(const T r, const T g, T& n, T& k)
{
    const T rc = std::min(std::max(r, T(0.0)), T(0.99));
    const T gc = std::min(std::max(g, T(0.0)), T(1.0));
    const T sqrt_r = std::sqrt(rc);

    const T n_min = (T(1.0) - rc) / (T(1.0) + rc);
    const T n_max = (T(1.0) + sqrt_r) / (T(1.0) - sqrt_r);

    n = gc * n_min + (T(1.0) - gc) * n_max;

    // Rounding can make the quotient slightly negative when the edge tint is 0.
    const T k2 = (rc * (n + T(1.0)) * (n + T(1.0)) - (n - T(1.0)) * (n - T(1.0))) / (T(1.0) - rc);
    k = std::sqrt(std::max(k2, T(0.0)));
}

template <typename T>
inline void artist_friendly_fresnel_conductor_inverse_reparameterization(const T n, const T k, T& r, T& g)
{
    const T k2 = k * k;
    r = ((n - T(1.0)) * (n - T(1.0)) + k2) / ((n + T(1.0)) * (n + T(1.0)) + k2);

    const T sqrt_r = std::sqrt(r);
    const T n_min = (T(1.0) - r) / (T(1.0) + r);
    const T n_max = (T(1.0) + sqrt_r) / (T(1.0) - sqrt_r);

    g = (n_max - n) / (n_max - n_min);
}

template <typename T>
inline T average_artist_friendly_fresnel_reflectance_conductor(const T r, const T g)
{
    T result = T(0.087237);
    result += T(0.0230685) * g;
    result -= T(0.0864902) * g * g;
    result += T(0.0774594) * g * g * g;
    result += T(0.782654) * r;
    result -= T(0.136432) * r * r;
    result += T(0.278708) * r * r * r;
    result += T(0.19744) * g * r;
    result += T(0.0360605) * g * g * r;
    result -= T(0.2586) * g * r * r;
    return result;
}

template <typename Spectrum>
inline typename std::enable_if<!std::is_arithmetic<Spectrum>::value>::type
artist_friendly_fresnel_conductor_reparameterization(
    const Spectrum& r, const Spectrum& g, Spectrum& n, Spectrum& k)
{
    for (std::size_t i = 0, e = r.size(); i < e; ++i)
        artist_friendly_fresnel_conductor_reparameterization(r[i], g[i], n[i], k[i]);
}

template <typename Spectrum>
inline void average_artist_friendly_fresnel_reflectance_conductor(
    const Spectrum& r, const Spectrum& g, Spectrum& average)
{
    for (std::size_t i = 0, e = r.size(); i < e; ++i)
        average[i] = average_artist_friendly_fresnel_reflectance_conductor(r[i], g[i]);
}

template <typename T>
inline T fresnel_internal_diffuse_reflectance(const T eta)
{
    const T rcp_eta = T(1.0) / eta;

    if (eta < T(1.0))
        return T(-0.4399) + T(0.7099) * rcp_eta - T(0.3319) * rcp_eta * rcp_eta + T(0.0636) * rcp_eta * rcp_eta * rcp_eta;

    return T(-1.4399) * rcp_eta * rcp_eta + T(0.7099) * rcp_eta + T(0.6681) + T(0.0636) * eta;
}

}   // namespace foundation
