/*
 * Computes the weight of a sample from its offset to the pixel centre. Constructors derive the
 * reciprocal radii and the shape constants once; evaluate() then scales the offset to a normalized
 * u, where the edge is at -1 and 1, and applies a profile from filter_impl or from the class
 * itself. No evaluate() compares the offset with the radius, so staying inside the domain is up to
 * the caller. Weights are not divided by the filter's area, so they do not integrate to 1 in
 * general.
 */
#pragma once

#include "foundation/math/fastmath.h"

#include <cmath>
#include <cstdint>

//
// Pixel reconstruction filters.
//
// The two-dimensional filters are separable: their weight at an offset (x, y)
// from the pixel centre is a profile of x / x radius times the same profile of
// y / y radius. The one-dimensional filters are plain values that the filter
// sampling tables read.
//

namespace foundation
{

// Base of the two-dimensional filters, which are used through the virtual evaluate(). The const
// members make a filter impossible to assign to once built.
template <typename T>
class Filter2
{
  public:
    Filter2(const T xradius, const T yradius);

    // Virtual so that a derived filter can be deleted through a pointer to this base.
    virtual ~Filter2() {}

    T get_xradius() const;
    T get_yradius() const;

    // Weight of an offset (x, y) inside the domain [-xradius, xradius] x [-yradius, yradius].
    virtual T evaluate(const T x, const T y) const = 0;

  protected:
    const T m_xradius;
    const T m_yradius;
    // Stored so that evaluate() multiplies instead of dividing for each sample.
    const T m_rcp_xradius;
    const T m_rcp_yradius;
};

// Gives the same weight everywhere, even for an offset beyond the radius.
template <typename T>
class BoxFilter2 : public Filter2<T>
{
  public:
    BoxFilter2(const T xradius, const T yradius);

    T evaluate(const T x, const T y) const override;
};

// Product of two tents, 1 at the centre and 0 on the border. Outside the domain the result is
// misleading: at twice the radius on both axes the factors are -1 and -1, and the weight is 1
// again.
template <typename T>
class TriangleFilter2 : public Filter2<T>
{
  public:
    TriangleFilter2(const T xradius, const T yradius);

    T evaluate(const T x, const T y) const override;
};

// Shifted so that it reaches zero at its radius; the exponentials are single precision.
template <typename T>
class GaussianFilter2 : public Filter2<T>
{
  public:
    GaussianFilter2(const T xradius, const T yradius, const T alpha);

    T evaluate(const T x, const T y) const override;

  private:
    // Falloff in normalized units, independent of the radius: a larger alpha gives a narrower
    // bell.
    const T m_alpha;
    // Value of the unshifted bell at u = 1, subtracted from each axis profile.
    const T m_shift;
};

// The Gaussian filter with fast_exp() in place of the exponential.
template <typename T>
class FastGaussianFilter2 : public Filter2<T>
{
  public:
    FastGaussianFilter2(const T xradius, const T yradius, const T alpha);

    T evaluate(const T x, const T y) const override;

  private:
    const T m_alpha;
    // Computed with fast_exp() as well, so that its approximation error cancels at the edge; a
    // shift from std::exp() would leave a small residue there.
    const T m_shift;
};

// Mitchell-Netravali cubic with parameters B and C.
template <typename T>
class MitchellFilter2 : public Filter2<T>
{
  public:
    MitchellFilter2(const T xradius, const T yradius, const T b, const T c);

    T evaluate(const T x, const T y) const override;

  private:
    // Coefficients of the inner cubic, for |w| < 1 with w = 2u. There is no linear term, which
    // keeps the slope zero at the centre.
    T m_a3, m_a2, m_a0;
    // Coefficients of the outer cubic, for |w| from 1 to 2.
    T m_b3, m_b2, m_b1, m_b0;

    T mitchell(const T u) const;
};

// Windowed sinc with tau lobes.
template <typename T>
class LanczosFilter2 : public Filter2<T>
{
  public:
    // tau must not be zero, or the second sinc factor becomes 0 / 0 away from the centre.
    LanczosFilter2(const T xradius, const T yradius, const T tau);

    T evaluate(const T x, const T y) const override;

  private:
    const T m_tau;

    T lanczos(const T u) const;
};

// Four-term Blackman-Harris window.
template <typename T>
class BlackmanHarrisFilter2 : public Filter2<T>
{
  public:
    BlackmanHarrisFilter2(const T xradius, const T yradius);

    T evaluate(const T x, const T y) const override;
};

// The Blackman-Harris window with a branch-free approximation of the cosine.
template <typename T>
class FastBlackmanHarrisFilter2 : public Filter2<T>
{
  public:
    // The profile is evaluated in single precision whatever T is, so T = double gains no accuracy
    // here.
    FastBlackmanHarrisFilter2(const T xradius, const T yradius);

    T evaluate(const T x, const T y) const override;
};

// The one-dimensional filters have no virtual functions and no const members, so they can be
// copied and assigned, and their calls are resolved at compile time.
template <typename T>
class BoxFilter1
{
  public:
    explicit BoxFilter1(const T radius);

    T get_radius() const;
    T evaluate(const T x) const;

  private:
    T m_radius;
    T m_rcp_radius;
};

template <typename T>
class TriangleFilter1
{
  public:
    explicit TriangleFilter1(const T radius);

    T get_radius() const;
    T evaluate(const T x) const;

  private:
    T m_radius;
    T m_rcp_radius;
};

// Same profile as one axis of GaussianFilter2, with the same meaning of alpha.
template <typename T>
class GaussianFilter1
{
  public:
    GaussianFilter1(const T radius, const T alpha);

    T get_radius() const;
    T evaluate(const T x) const;

  private:
    T m_radius;
    T m_rcp_radius;
    T m_alpha;
    T m_shift;
};

// Same profile as one axis of BlackmanHarrisFilter2.
template <typename T>
class BlackmanHarrisFilter1
{
  public:
    explicit BlackmanHarrisFilter1(const T radius);

    T get_radius() const;
    T evaluate(const T x) const;

  private:
    T m_radius;
    T m_rcp_radius;
};


//
// Implementation.
//

namespace filter_impl
{
    template <typename T>
    inline T abs(const T x)
    {
        return x < T(0.0) ? -x : x;
    }

    // e^(-(alpha u u)) - shift, the exponential in single precision.
    template <typename T>
    inline T gaussian(const T u, const T alpha, const T shift)
    {
        // With alpha = 4 the shift is about 0.0183, so the profile runs from 0.9817 at u = 0 down
        // to 0 at u = 1. The peak is therefore below 1, and about 0.964 for the two-axis product.
        return static_cast<T>(std::exp(-static_cast<float>((alpha * u) * u))) - shift;
    }

    // The same with fast_exp().
    template <typename T>
    inline T fast_gaussian(const T u, const T alpha, const T shift)
    {
        return static_cast<T>(fast_exp(-static_cast<float>((alpha * u) * u))) - shift;
    }

    // Declared but not defined for a general T: the window compiles for float and double only.
    template <typename T> struct BlackmanHarrisConstants;

    template <>
    struct BlackmanHarrisConstants<float>
    {
        static constexpr float TwoPi = 6.2831855f;
        static constexpr float FourPi = 12.566371f;
        static constexpr float SixPi = 18.849556f;
    };

    template <>
    struct BlackmanHarrisConstants<double>
    {
        static constexpr double TwoPi = 6.283185307179586;
        static constexpr double FourPi = 12.566370614359172;
        static constexpr double SixPi = 18.84955592153876;
    };

    template <typename T>
    inline T blackman_harris(const T u)
    {
        typedef BlackmanHarrisConstants<T> C;
        // Moves u from [-1, 1] to the window's own parameter in [0, 1]. At r = 0.5 the cosines are
        // -1, 1 and -1, so the terms add up to 1.00006; at r = 0 or 1 they are all 1 and the terms
        // cancel to 0.
        const T r = (u + T(1.0)) * T(0.5);
        return ((T(0.35875) - T(0.48829) * std::cos(C::TwoPi * r)) + T(0.14128) * std::cos(C::FourPi * r)) - T(0.01174) * std::cos(C::SixPi * r);
    }

    // A parabolic approximation of the cosine, for angles a >= -pi/2.
    inline float fast_cos(const float a)
    {
        // Uses cos(a) = sin(a + pi/2), so the rest approximates a sine of s.
        const float s = a + 1.5707964f;
        // Index of the period holding s. The cast truncates toward zero, which equals a floor only
        // for s >= 0; this is where the lower limit on the angle comes from.
        const std::int32_t k = static_cast<std::int32_t>(s * 0.15915494f);
        // Distance from s to the middle of its period, within [-pi, pi]; since sin(pi - s) =
        // sin(s), the sine of z is the one wanted.
        const float z = (static_cast<float>(k) + 0.5f) * 6.2831855f - s;
        // Parabola through 0 at z = 0 and z = +-pi, and through +-1 at z = +-pi/2.
        const float y = z * 1.2732395f - std::abs(z) * (z * 0.40528473f);
        // y has the sign of z, so p * y is 0.2230851 |y| and the correction stays odd without a
        // branch. For a = 0, z = pi/2 and y = 1, giving 0.9994 instead of 1.
        const float p = std::copysign(0.2230851f, z);
        return (p * y + 0.77633023f) * y;
    }

    // For u >= -1, r is not negative and the angles meet the precondition of fast_cos(). At the
    // edges the result is about 0.0002 rather than 0, because fast_cos() peaks slightly below 1.
    inline float fast_blackman_harris(const float u)
    {
        typedef BlackmanHarrisConstants<float> C;
        const float r = (u + 1.0f) * 0.5f;
        return ((0.35875f - fast_cos(C::TwoPi * r) * 0.48829f) + fast_cos(C::FourPi * r) * 0.14128f) - fast_cos(C::SixPi * r) * 0.01174f;
    }
}

// Radii must be nonzero: a zero radius gives an infinite reciprocal, and the centre offset 0 times
// infinity is NaN.
template <typename T>
inline Filter2<T>::Filter2(const T xradius, const T yradius)
  : m_xradius(xradius)
  , m_yradius(yradius)
  , m_rcp_xradius(T(1.0) / xradius)
  , m_rcp_yradius(T(1.0) / yradius)
{
}

template <typename T>
inline T Filter2<T>::get_xradius() const
{
    return m_xradius;
}

template <typename T>
inline T Filter2<T>::get_yradius() const
{
    return m_yradius;
}

template <typename T>
inline BoxFilter2<T>::BoxFilter2(const T xradius, const T yradius)
  : Filter2<T>(xradius, yradius)
{
}

template <typename T>
inline T BoxFilter2<T>::evaluate(const T x, const T y) const
{
    return T(1.0);
}

template <typename T>
inline TriangleFilter2<T>::TriangleFilter2(const T xradius, const T yradius)
  : Filter2<T>(xradius, yradius)
{
}

template <typename T>
inline T TriangleFilter2<T>::evaluate(const T x, const T y) const
{
    // The explicit this-> is required: the base class depends on T, so an unqualified member name
    // would not be looked up in it.
    const T u = x * this->m_rcp_xradius;
    const T v = y * this->m_rcp_yradius;
    return (T(1.0) - filter_impl::abs(u)) * (T(1.0) - filter_impl::abs(v));
}

template <typename T>
inline GaussianFilter2<T>::GaussianFilter2(const T xradius, const T yradius, const T alpha)
  : Filter2<T>(xradius, yradius)
  , m_alpha(alpha)
  , m_shift(static_cast<T>(std::exp(-static_cast<float>(alpha))))
{
}

template <typename T>
inline T GaussianFilter2<T>::evaluate(const T x, const T y) const
{
    const T u = x * this->m_rcp_xradius;
    const T v = y * this->m_rcp_yradius;
    return filter_impl::gaussian(u, m_alpha, m_shift) * filter_impl::gaussian(v, m_alpha, m_shift);
}

template <typename T>
inline FastGaussianFilter2<T>::FastGaussianFilter2(const T xradius, const T yradius, const T alpha)
  : Filter2<T>(xradius, yradius)
  , m_alpha(alpha)
  , m_shift(static_cast<T>(fast_exp(-static_cast<float>(alpha))))
{
}

template <typename T>
inline T FastGaussianFilter2<T>::evaluate(const T x, const T y) const
{
    const T u = x * this->m_rcp_xradius;
    const T v = y * this->m_rcp_yradius;
    return filter_impl::fast_gaussian(u, m_alpha, m_shift) * filter_impl::fast_gaussian(v, m_alpha, m_shift);
}

template <typename T>
inline MitchellFilter2<T>::MitchellFilter2(const T xradius, const T yradius, const T b, const T c)
  : Filter2<T>(xradius, yradius)
{
    // The cubics are usually written with a common factor 1/6, folded into the coefficients here.
    // For b = c = 1/3, both pieces give 1/18 at |w| = 1 and the outer one reaches 0 at |w| = 2.
    const T s = T(1.0) / T(6.0);

    m_a3 = s * (T(12.0) - T(9.0) * b - T(6.0) * c);
    m_a2 = s * (T(-18.0) + T(12.0) * b + T(6.0) * c);
    m_a0 = s * (T(6.0) - T(2.0) * b);

    m_b3 = s * (-b - T(6.0) * c);
    m_b2 = s * (T(6.0) * b + T(30.0) * c);
    m_b1 = s * (T(-12.0) * b - T(48.0) * c);
    m_b0 = s * (T(8.0) * b + T(24.0) * c);
}

template <typename T>
inline T MitchellFilter2<T>::mitchell(const T u) const
{
    // The cubic pieces span [-2, 2], twice the normalized domain.
    const T w = u + u;
    const T a = filter_impl::abs(w);
    const T w2 = w * w;
    // Multiplying by a rather than w yields |w| cubed, which keeps the profile symmetric.
    const T w3 = w2 * a;

    // A NaN fails the test and takes the outer piece.
    if (a < T(1.0))
        return (w3 * m_a3 + w2 * m_a2) + m_a0;

    // This piece can be negative: with b = c = 1/3 it is about -0.035 at |w| = 1.5.
    return ((w3 * m_b3 + w2 * m_b2) + a * m_b1) + m_b0;
}

template <typename T>
inline T MitchellFilter2<T>::evaluate(const T x, const T y) const
{
    return mitchell(x * this->m_rcp_xradius) * mitchell(y * this->m_rcp_yradius);
}

template <typename T>
inline LanczosFilter2<T>::LanczosFilter2(const T xradius, const T yradius, const T tau)
  : Filter2<T>(xradius, yradius)
  , m_tau(tau)
{
}

template <typename T>
inline T LanczosFilter2<T>::lanczos(const T u) const
{
    const T t = u * T(3.141592653589793);

    // The limit of both sinc factors at the centre, where the formula would be 0 / 0.
    if (t == T(0.0))
        return T(1.0);

    const T t_tau = t * m_tau;
    // The first factor is the window, falling to 0 at the edge; the second oscillates tau times
    // faster. With tau = 3 and u = 0.5 they are 0.637 and -0.212, a weight of about -0.135.
    return (std::sin(t) / t) * (std::sin(t_tau) / t_tau);
}

template <typename T>
inline T LanczosFilter2<T>::evaluate(const T x, const T y) const
{
    return lanczos(x * this->m_rcp_xradius) * lanczos(y * this->m_rcp_yradius);
}

template <typename T>
inline BlackmanHarrisFilter2<T>::BlackmanHarrisFilter2(const T xradius, const T yradius)
  : Filter2<T>(xradius, yradius)
{
}

template <typename T>
inline T BlackmanHarrisFilter2<T>::evaluate(const T x, const T y) const
{
    return filter_impl::blackman_harris(x * this->m_rcp_xradius) * filter_impl::blackman_harris(y * this->m_rcp_yradius);
}

template <typename T>
inline FastBlackmanHarrisFilter2<T>::FastBlackmanHarrisFilter2(const T xradius, const T yradius)
  : Filter2<T>(xradius, yradius)
{
}

template <typename T>
inline T FastBlackmanHarrisFilter2<T>::evaluate(const T x, const T y) const
{
    return filter_impl::fast_blackman_harris(x * this->m_rcp_xradius) * filter_impl::fast_blackman_harris(y * this->m_rcp_yradius);
}

template <typename T>
inline BoxFilter1<T>::BoxFilter1(const T radius)
  : m_radius(radius)
  , m_rcp_radius(T(1.0) / radius)
{
}

template <typename T>
inline T BoxFilter1<T>::get_radius() const
{
    return m_radius;
}

template <typename T>
inline T BoxFilter1<T>::evaluate(const T x) const
{
    return T(1.0);
}

template <typename T>
inline TriangleFilter1<T>::TriangleFilter1(const T radius)
  : m_radius(radius)
  , m_rcp_radius(T(1.0) / radius)
{
}

template <typename T>
inline T TriangleFilter1<T>::get_radius() const
{
    return m_radius;
}

template <typename T>
inline T TriangleFilter1<T>::evaluate(const T x) const
{
    // Falls linearly from 1 at the centre to 0 at the radius, and turns negative beyond it.
    return T(1.0) - filter_impl::abs(x * m_rcp_radius);
}

template <typename T>
inline GaussianFilter1<T>::GaussianFilter1(const T radius, const T alpha)
  : m_radius(radius)
  , m_rcp_radius(T(1.0) / radius)
  , m_alpha(alpha)
  , m_shift(static_cast<T>(std::exp(-static_cast<float>(alpha))))
{
}

template <typename T>
inline T GaussianFilter1<T>::get_radius() const
{
    return m_radius;
}

template <typename T>
inline T GaussianFilter1<T>::evaluate(const T x) const
{
    // Beyond the radius the bell drops below the shift, so the weight becomes negative.
    return filter_impl::gaussian(x * m_rcp_radius, m_alpha, m_shift);
}

template <typename T>
inline BlackmanHarrisFilter1<T>::BlackmanHarrisFilter1(const T radius)
  : m_radius(radius)
  , m_rcp_radius(T(1.0) / radius)
{
}

template <typename T>
inline T BlackmanHarrisFilter1<T>::get_radius() const
{
    return m_radius;
}

template <typename T>
inline T BlackmanHarrisFilter1<T>::evaluate(const T x) const
{
    // The window is periodic in u with period 2, so an offset beyond the radius gets a rising
    // weight again instead of 0.
    return filter_impl::blackman_harris(x * m_rcp_radius);
}

}   // namespace foundation
