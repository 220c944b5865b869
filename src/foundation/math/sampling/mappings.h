#pragma once

#include "foundation/math/scalar.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cmath>

//
// Mappings of a point s of the unit square [0, 1)^2 onto other domains, uniform or
// with the stated density when s is uniform. Hemispheres and cones are centred on
// the +y axis: the y component of a direction is its cosine to the axis.
//

namespace foundation
{

// Uniform over the unit sphere.
template <typename T>
Vector<T, 3> sample_sphere_uniform(const Vector<T, 2>& s);

// Uniform over the upper hemisphere: density 1 / (2 pi).
template <typename T>
Vector<T, 3> sample_hemisphere_uniform(const Vector<T, 2>& s);

// Cosine-weighted over the upper hemisphere: density cos(theta) / pi.
template <typename T>
Vector<T, 3> sample_hemisphere_cosine(const Vector<T, 2>& s);

// Cosine-power-weighted: density (n + 1) / (2 pi) cos(theta)^n.
template <typename T>
Vector<T, 3> sample_hemisphere_cosine_power(const Vector<T, 2>& s, const T n);

// Uniform over the directions within theta_max of the +y axis.
template <typename T>
Vector<T, 3> sample_cone_uniform(const Vector<T, 2>& s, const T cos_theta_max);

// Uniform over the unit disk, by Shirley and Chiu's concentric mapping.
template <typename T>
Vector<T, 2> sample_disk_uniform(const Vector<T, 2>& s);

// Uniform over the unit disk, by the polar mapping.
template <typename T>
Vector<T, 2> sample_disk_uniform_alt(const Vector<T, 2>& s);

// Barycentric coordinates of a uniform point of a triangle.
template <typename T>
Vector<T, 3> sample_triangle_uniform(const Vector<T, 2>& s);

// The same by Heitz's low-distortion mapping.
template <typename T>
Vector<T, 3> sample_triangle_uniform_heitz(const Vector<T, 2>& s);

// A point of the spherical triangle (a, b, c) (unit vectors), uniform in solid
// angle, by Arvo's method; s = (0, 0) gives b.
template <typename T>
Vector<T, 3> sample_spherical_triangle_uniform(
    const Vector<T, 3>& a,
    const Vector<T, 3>& b,
    const Vector<T, 3>& c,
    const Vector<T, 2>& s);


//
// Implementation.
//

namespace mappings_impl
{
    // (sin(theta) cos(phi), cos(theta), sin(theta) sin(phi)).
    template <typename T>
    inline Vector<T, 3> spherical_direction(const T cos_theta, const T sin_theta, const T phi)
    {
        return Vector<T, 3>(std::cos(phi) * sin_theta, cos_theta, std::sin(phi) * sin_theta);
    }

    // The three angles of the spherical triangle (a, b, c) and the arc length of side c.
    template <typename T>
    inline void spherical_triangle_angles(
        const Vector<T, 3>& a,
        const Vector<T, 3>& b,
        const Vector<T, 3>& c,
        T&                  alpha,
        T&                  beta,
        T&                  gamma,
        T&                  side_c)
    {
        const T sa = std::acos(dot(b, c));
        const T sb = std::acos(dot(c, a));
        const T sc = std::acos(dot(b, a));

        const T h = (sa + sb + sc) * T(0.5);
        const T t = std::sqrt(std::sin(h - sa) * std::sin(h - sb) * std::sin(h - sc) / std::sin(h));

        alpha = T(2.0) * std::atan(t / std::sin(h - sa));
        beta = T(2.0) * std::atan(t / std::sin(h - sb));
        gamma = T(2.0) * std::atan(t / std::sin(h - sc));
        side_c = sc;
    }
}

template <typename T>
inline Vector<T, 3> sample_sphere_uniform(const Vector<T, 2>& s)
{
    const T phi = TwoPi<T>() * s[0];
    const T cos_theta = T(1.0) - T(2.0) * s[1];
    const T sin_theta = std::sqrt(T(1.0) - cos_theta * cos_theta);
    return mappings_impl::spherical_direction(cos_theta, sin_theta, phi);
}

template <typename T>
inline Vector<T, 3> sample_hemisphere_uniform(const Vector<T, 2>& s)
{
    const T phi = TwoPi<T>() * s[0];
    const T cos_theta = T(1.0) - s[1];
    const T sin_theta = std::sqrt(T(1.0) - cos_theta * cos_theta);
    return mappings_impl::spherical_direction(cos_theta, sin_theta, phi);
}

template <typename T>
inline Vector<T, 3> sample_hemisphere_cosine(const Vector<T, 2>& s)
{
    const T phi = TwoPi<T>() * s[0];
    const T cos_theta = std::sqrt(T(1.0) - s[1]);
    const T sin_theta = std::sqrt(s[1]);
    return mappings_impl::spherical_direction(cos_theta, sin_theta, phi);
}

template <typename T>
inline Vector<T, 3> sample_hemisphere_cosine_power(const Vector<T, 2>& s, const T n)
{
    const T phi = TwoPi<T>() * s[0];
    const T cos_theta = std::pow(T(1.0) - s[1], T(1.0) / (n + T(1.0)));
    const T sin_theta = std::sqrt(T(1.0) - cos_theta * cos_theta);
    return mappings_impl::spherical_direction(cos_theta, sin_theta, phi);
}

template <typename T>
inline Vector<T, 3> sample_cone_uniform(const Vector<T, 2>& s, const T cos_theta_max)
{
    const T phi = TwoPi<T>() * s[0];
    const T cos_theta = (T(1.0) - s[1]) + s[1] * cos_theta_max;
    const T sin_theta = std::sqrt(T(1.0) - cos_theta * cos_theta);
    return mappings_impl::spherical_direction(cos_theta, sin_theta, phi);
}

template <typename T>
inline Vector<T, 2> sample_disk_uniform(const Vector<T, 2>& s)
{
    const T a = T(2.0) * s[0] - T(1.0);
    const T b = T(2.0) * s[1] - T(1.0);
    const T quarter_pi = Pi<T>() / T(4.0);

    T r, phi;

    if (a * a > b * b)
    {
        r = a;
        phi = quarter_pi * (b / a);
    }
    else if (b != T(0.0))
    {
        r = b;
        phi = Pi<T>() / T(2.0) - quarter_pi * (a / b);
    }
    else return Vector<T, 2>(T(0.0), T(0.0));

    return Vector<T, 2>(r * std::cos(phi), r * std::sin(phi));
}

template <typename T>
inline Vector<T, 2> sample_disk_uniform_alt(const Vector<T, 2>& s)
{
    const T r = std::sqrt(T(1.0) - s[1]);
    const T phi = TwoPi<T>() * s[0];
    return Vector<T, 2>(r * std::cos(phi), r * std::sin(phi));
}

template <typename T>
inline Vector<T, 3> sample_triangle_uniform(const Vector<T, 2>& s)
{
    const T sqrt_s0 = std::sqrt(s[0]);
    const T b0 = T(1.0) - sqrt_s0;
    const T b1 = (T(1.0) - s[1]) * sqrt_s0;
    return Vector<T, 3>(b0, b1, T(1.0) - b0 - b1);
}

template <typename T>
inline Vector<T, 3> sample_triangle_uniform_heitz(const Vector<T, 2>& s)
{
    const T hx = s[0] * T(0.5);
    const T hy = s[1] * T(0.5);

    T b0, b1;

    if (s[1] > s[0])
    {
        b0 = hx;
        b1 = s[1] - hx;
    }
    else
    {
        b0 = s[0] - hy;
        b1 = hy;
    }

    return Vector<T, 3>(b0, b1, T(1.0) - b0 - b1);
}

template <typename T>
Vector<T, 3> sample_spherical_triangle_uniform(
    const Vector<T, 3>& a,
    const Vector<T, 3>& b,
    const Vector<T, 3>& c,
    const Vector<T, 2>& s)
{
    T alpha, beta, gamma, side_c;
    mappings_impl::spherical_triangle_angles(a, b, c, alpha, beta, gamma, side_c);

    // Cut off the sub-triangle whose area is the fraction s[0] of the whole.
    const T area = beta + alpha + gamma - Pi<T>();
    const T sub_area = area * s[0];
    const T phi = sub_area - alpha;

    const T sin_alpha = std::sin(alpha);
    const T cos_alpha = std::cos(alpha);
    const T sin_phi = std::sin(phi);
    const T cos_phi = std::cos(phi);

    const T u = cos_phi - cos_alpha;
    const T v = sin_phi + sin_alpha * std::cos(side_c);

    T q = ((v * cos_phi - u * sin_phi) * cos_alpha - v) / ((u * cos_phi + v * sin_phi) * sin_alpha);
    q = std::min(std::max(q, T(-1.0)), T(1.0));

    // Third vertex of the sub-triangle, on the arc from a to c.
    const Vector<T, 3> n = normalize(c - dot(c, a) * a);
    const Vector<T, 3> c_prime = q * a + std::sqrt(T(1.0) - q * q) * n;

    // The point at the drawn cosine along the arc from b to c'.
    const T z = T(1.0) - s[1] * (T(1.0) - dot(c_prime, b));
    const Vector<T, 3> m = normalize(c_prime - dot(c_prime, b) * b);

    // Rounding can put z slightly above 1.
    return z * b + std::sqrt(std::max(T(1.0) - z * z, T(0.0))) * m;
}

}   // namespace foundation
