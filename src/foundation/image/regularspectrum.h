/*
 * Stores a fixed number of bands and does arithmetic on them one band at a time. The compound
 * operators change the left operand in place, and the binary operators are built from them by
 * taking one operand by value and returning it. Loops run over the N bands and leave the padding
 * out, so comparisons and extremes depend on real bands alone.
 */
#pragma once

#include "foundation/math/scalar.h"
#include "foundation/utility/tostring.h"

#include <cstddef>

namespace foundation
{

//
// A spectrum of N regularly spaced samples (31 bands: 400 to 700 nm in 10 nm steps).
// The storage is padded to a multiple of 4 floats with zeros, so that four-wide
// loops need no remainder.
//

template <typename T, std::size_t N>
class RegularSpectrum
{
  public:
    using ValueType = T;
    static constexpr std::size_t Samples = N;
    // Rounds N up to a multiple of 4: for 31, (31 + 3) & ~3 = 32; for 32, 35 & ~3 is still 32.
    static constexpr std::size_t StoredSamples = (N + 3) & ~std::size_t(3);

    // Leaves the samples of a plain local variable uninitialised, padding included.
    RegularSpectrum() = default;

    // Clearing m_samples first lets the constructor be constexpr under language rules that require
    // every member to be initialised before the body runs.
    constexpr explicit RegularSpectrum(const T val)
      : m_samples{}
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] = val;
        for (std::size_t i = N; i < StoredSamples; ++i) m_samples[i] = T(0.0);
    }

    // Reads exactly N values, so the source array needs no padding of its own.
    constexpr explicit RegularSpectrum(const T* rhs)
      : m_samples{}
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] = rhs[i];
        for (std::size_t i = N; i < StoredSamples; ++i) m_samples[i] = T(0.0);
    }

    // Touches the N bands only; the padding keeps what it held.
    void set(const T val)
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] = val;
    }

    constexpr T& operator[](const std::size_t i) { return m_samples[i]; }
    constexpr const T& operator[](const std::size_t i) const { return m_samples[i]; }

    RegularSpectrum& operator+=(const RegularSpectrum& rhs)
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] += rhs.m_samples[i];
        return *this;
    }

    RegularSpectrum& operator-=(const RegularSpectrum& rhs)
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] -= rhs.m_samples[i];
        return *this;
    }

    RegularSpectrum& operator*=(const RegularSpectrum& rhs)
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] *= rhs.m_samples[i];
        return *this;
    }

    RegularSpectrum& operator*=(const T rhs)
    {
        for (std::size_t i = 0; i < N; ++i) m_samples[i] *= rhs;
        return *this;
    }

  private:
    // The 16-byte alignment suits aligned four-float vector loads.
    alignas(16) T m_samples[StoredSamples];
};

using RegularSpectrum31f = RegularSpectrum<float, 31>;

// lhs is a copy, so it can hold the result without changing the caller's operand.
template <typename T, std::size_t N>
inline RegularSpectrum<T, N> operator+(RegularSpectrum<T, N> lhs, const RegularSpectrum<T, N>& rhs) { return lhs += rhs; }

template <typename T, std::size_t N>
inline RegularSpectrum<T, N> operator-(RegularSpectrum<T, N> lhs, const RegularSpectrum<T, N>& rhs) { return lhs -= rhs; }

template <typename T, std::size_t N>
inline RegularSpectrum<T, N> operator*(RegularSpectrum<T, N> lhs, const RegularSpectrum<T, N>& rhs) { return lhs *= rhs; }

// T is deduced from both arguments, so the scalar must have the exact sample type: a float
// spectrum takes 2.0f, not 2.0.
template <typename T, std::size_t N>
inline RegularSpectrum<T, N> operator*(RegularSpectrum<T, N> lhs, const T rhs) { return lhs *= rhs; }

template <typename T, std::size_t N>
inline RegularSpectrum<T, N> operator*(const T lhs, RegularSpectrum<T, N> rhs) { return rhs *= lhs; }

// Exact comparison of every band.
template <typename T, std::size_t N>
inline bool operator==(const RegularSpectrum<T, N>& lhs, const RegularSpectrum<T, N>& rhs)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (lhs[i] != rhs[i])
            return false;
    }
    return true;
}

// A spectrum with a NaN band is unequal to itself, since NaN differs from everything.
template <typename T, std::size_t N>
inline bool operator!=(const RegularSpectrum<T, N>& lhs, const RegularSpectrum<T, N>& rhs)
{
    return !(lhs == rhs);
}

// Each band is compared by the scalar feq, with the tolerance converted to the sample type first.
// The first band outside it ends the test.
template <typename T, std::size_t N, typename Eps>
inline bool feq(const RegularSpectrum<T, N>& lhs, const RegularSpectrum<T, N>& rhs, const Eps eps)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (!feq(lhs[i], rhs[i], static_cast<T>(eps)))
            return false;
    }
    return true;
}

template <typename T, std::size_t N>
inline bool feq(const RegularSpectrum<T, N>& lhs, const RegularSpectrum<T, N>& rhs)
{
    return feq(lhs, rhs, default_eps<T>());
}

// Band-wise reciprocal.
template <typename T, std::size_t N>
inline RegularSpectrum<T, N> rcp(const RegularSpectrum<T, N>& s)
{
    // Starting from zero keeps the padding at zero; inverting the padding as well would divide by
    // zero.
    RegularSpectrum<T, N> result(T(0.0));
    for (std::size_t i = 0; i < N; ++i) result[i] = T(1.0) / s[i];
    return result;
}

template <typename T, std::size_t N>
inline T min_value(const RegularSpectrum<T, N>& s)
{
    // Later NaN bands are passed over because they fail the comparison, but a NaN in band 0 stays
    // and is returned.
    T value = s[0];
    for (std::size_t i = 1; i < N; ++i) if (s[i] < value) value = s[i];
    return value;
}

template <typename T, std::size_t N>
inline T max_value(const RegularSpectrum<T, N>& s)
{
    // NaN bands behave as in min_value.
    T value = s[0];
    for (std::size_t i = 1; i < N; ++i) if (s[i] > value) value = s[i];
    return value;
}

// False at the first band below 0 or above 1 (a NaN band passes).
template <typename T, std::size_t N>
inline bool is_saturated(const RegularSpectrum<T, N>& s)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (s[i] < T(0.0) || s[i] > T(1.0))
            return false;
    }
    return true;
}

// Raises every band below the floor to the floor (a NaN band stays NaN).
template <typename T, std::size_t N>
inline void clamp_low_in_place(RegularSpectrum<T, N>& s, const T floor)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        if (s[i] < floor)
            s[i] = floor;
    }
}

namespace impl
{
    template <typename T, std::size_t N>
    struct ToString<RegularSpectrum<T, N>, false>
    {
        static std::string to_string(const RegularSpectrum<T, N>& s)
        {
            // Passes N rather than StoredSamples, so the padding is not printed.
            return foundation::to_string(&s[0], N, " ");
        }
    };
}

}   // namespace foundation
