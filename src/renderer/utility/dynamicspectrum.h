#pragma once

#include "renderer/utility/spectrumoperators.h"

#include "foundation/utility/tostring.h"

#include <xmmintrin.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

namespace foundation { template <typename T, std::size_t N> class Color; }
namespace foundation { template <typename T, std::size_t N> class RegularSpectrum; }
namespace foundation { class LightingConditions; }

namespace renderer
{

//
// The spectrum mode of the calling thread, shared by every dynamic spectrum type.
//

class DynamicSpectrumMode
{
  public:
    enum Mode
    {
        RGB = 0,
        Spectral = 1
    };

    // The calling thread's mode and active component count, set together: RGB and 3
    // on a new thread.
    // Initial-exec: read at a fixed offset from the thread pointer, with no call into the
    // dynamic linker on each access. __thread rather than thread_local: constant
    // initialization only, so that no access tests for a per-thread initializer, and
    // the compiler may keep the values across stores to spectra.
    __attribute__((tls_model("initial-exec"))) static __thread Mode        s_mode;
    __attribute__((tls_model("initial-exec"))) static __thread std::size_t s_size;

  protected:
    ~DynamicSpectrumMode() = default;
};


//
// The colour value of shading: linear RGB in its first 3 components or N spectral
// bands, by the calling thread's spectrum mode. The storage is padded to a multiple
// of four components; every constructor stores 0 in the component just past the
// active ones, and arithmetic runs over whole groups of four, so that padding stays
// zero. Components past that group are never read.
//
// Each thread chooses its mode (RGB on a new thread) before it builds or reads
// spectra; spectra must not cross to a thread of another mode.
//

template <typename T, std::size_t N>
class DynamicSpectrum
  : public DynamicSpectrumMode
  , public SpectrumOperators<DynamicSpectrum<T, N>, T>
{
  public:
    typedef T ValueType;

    // What a spectrum given to set() stands for.
    enum Intent
    {
        Reflectance,
        Illuminance
    };

    static constexpr std::size_t Samples = N;
    // At least one padding component.
    static constexpr std::size_t StoredSamples = (N + 4) & ~std::size_t(3);

    // Sets the calling thread's mode and its size, 3 or N; returns the previous mode.
    static Mode set_mode(const Mode mode);

    static std::size_t size();
    static std::size_t loop_size();

    // Calls function(i) with the first component i of each group of four that holds
    // active components: once in RGB mode, for every group in spectral mode. The
    // calls are written out: a loop over the thread's size would cost a compare and
    // a branch per group, and a loop of stores would be turned into a memset.
    template <typename Function>
    static void for_each_group(const Function& function);

    DynamicSpectrum();

    // Copies the groups of four that hold the active components, their padding
    // included: the storage past them is never read.
    DynamicSpectrum(const DynamicSpectrum& rhs);
    DynamicSpectrum& operator=(const DynamicSpectrum& rhs);

    // Every active component equals the value.
    explicit DynamicSpectrum(const T value);

    // In RGB mode the colour itself; in spectral mode its spectrum by the renderer's
    // RGB-to-spectrum conversion (renderer/modeling/color/colorspace.h), with negative
    // bands raised to 0.
    explicit DynamicSpectrum(const foundation::Color<T, 3>& linear_rgb);

    void set(const T value);

    // Stores the value in every component of the groups of four that hold the active
    // ones, their padding included: the first 4 components in RGB mode, all of them in
    // spectral mode.
    void fill(const T value);

    // In spectral mode the bands; in RGB mode the linear RGB of the spectrum (through
    // CIE XYZ under the lighting conditions), each channel raised to 0 when negative.
    // The intent does not change the result.
    void set(
        const foundation::RegularSpectrum<T, N>&    spectrum,
        const foundation::LightingConditions&       lighting_conditions,
        const Intent                                intent);

    T& operator[](const std::size_t i);
    const T& operator[](const std::size_t i) const;

    T* data();
    const T* data() const;

    // The arithmetic of SpectrumOperators four components at a time, with the same
    // results: the groups of four are aligned and their padding stays zero.
    DynamicSpectrum& operator+=(const DynamicSpectrum& rhs);
    DynamicSpectrum& operator-=(const DynamicSpectrum& rhs);
    DynamicSpectrum& operator*=(const DynamicSpectrum& rhs);
    DynamicSpectrum& operator*=(const T rhs);

  private:
    static_assert(std::is_same<T, float>::value, "the grouped arithmetic is single precision");

    alignas(16) T m_samples[StoredSamples];

    template <typename Operation>
    DynamicSpectrum& apply(const DynamicSpectrum& rhs, const Operation& operation);

    template <typename Function, std::size_t... Group>
    static void for_groups(const Function& function, std::index_sequence<Group...>);
};

typedef DynamicSpectrum<float, 31> DynamicSpectrum31f;

// a *= b * s, component by component, without forming b * s.
template <typename T, std::size_t N>
void multiply_by_product(DynamicSpectrum<T, N>& a, const DynamicSpectrum<T, N>& b, const T s);

// The largest and the mean of the active components.
template <typename T, std::size_t N>
T max_value(const DynamicSpectrum<T, N>& s);
template <typename T, std::size_t N>
T average_value(const DynamicSpectrum<T, N>& s);


//
// DynamicSpectrum class implementation.
//

template <typename T, std::size_t N>
inline DynamicSpectrumMode::Mode DynamicSpectrum<T, N>::set_mode(const Mode mode)
{
    const Mode previous = s_mode;
    s_mode = mode;
    s_size = mode == RGB ? 3 : N;
    return previous;
}

template <typename T, std::size_t N>
inline std::size_t DynamicSpectrum<T, N>::size()
{
    return s_size;
}

template <typename T, std::size_t N>
inline std::size_t DynamicSpectrum<T, N>::loop_size()
{
    return (s_size + 3) & ~std::size_t(3);
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>::DynamicSpectrum()
{
    m_samples[s_size] = T(0.0);
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>::DynamicSpectrum(const DynamicSpectrum& rhs)
{
    *this = rhs;
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>& DynamicSpectrum<T, N>::operator=(const DynamicSpectrum& rhs)
{
    for_each_group([this, &rhs](const std::size_t i) { _mm_store_ps(m_samples + i, _mm_load_ps(rhs.m_samples + i)); });
    return *this;
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>::DynamicSpectrum(const T value)
{
    set(value);
}

template <typename T, std::size_t N>
inline void DynamicSpectrum<T, N>::set(const T value)
{
    // In both modes the padding component is the last of the last group: that group
    // takes the value with a zero in its place, with no store of a single component
    // for a later load of the group to wait on.
    static_assert(N % 4 == 3, "the padding component ends a group in both modes");
    const __m128 v = _mm_set1_ps(value);
    const __m128 last = _mm_set_ps(T(0.0), value, value, value);
    if (s_mode == RGB)
        _mm_store_ps(m_samples, last);
    else
    {
        for_groups([this, v](const std::size_t i) { _mm_store_ps(m_samples + i, v); }, std::make_index_sequence<StoredSamples / 4 - 1>());
        _mm_store_ps(m_samples + StoredSamples - 4, last);
    }
}

template <typename T, std::size_t N>
template <typename Function>
__attribute__((always_inline)) inline void DynamicSpectrum<T, N>::for_each_group(const Function& function)
{
    if (s_mode == RGB)
        function(std::size_t(0));
    else for_groups(function, std::make_index_sequence<StoredSamples / 4>());
}

template <typename T, std::size_t N>
template <typename Function, std::size_t... Group>
__attribute__((always_inline)) inline void DynamicSpectrum<T, N>::for_groups(const Function& function, std::index_sequence<Group...>)
{
    (function(4 * Group), ...);
}

template <typename T, std::size_t N>
inline void DynamicSpectrum<T, N>::fill(const T value)
{
    const __m128 v = _mm_set1_ps(value);
    for_each_group([this, v](const std::size_t i) { _mm_store_ps(m_samples + i, v); });
}

template <typename T, std::size_t N>
inline T& DynamicSpectrum<T, N>::operator[](const std::size_t i)
{
    return m_samples[i];
}

template <typename T, std::size_t N>
inline const T& DynamicSpectrum<T, N>::operator[](const std::size_t i) const
{
    return m_samples[i];
}

template <typename T, std::size_t N>
inline T* DynamicSpectrum<T, N>::data()
{
    return m_samples;
}

template <typename T, std::size_t N>
inline const T* DynamicSpectrum<T, N>::data() const
{
    return m_samples;
}

template <typename T, std::size_t N>
template <typename Operation>
inline DynamicSpectrum<T, N>& DynamicSpectrum<T, N>::apply(const DynamicSpectrum& rhs, const Operation& operation)
{
    for_each_group(
        [this, &rhs, &operation](const std::size_t i)
        {
            _mm_store_ps(m_samples + i, operation(_mm_load_ps(m_samples + i), _mm_load_ps(rhs.m_samples + i)));
        });
    return *this;
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>& DynamicSpectrum<T, N>::operator+=(const DynamicSpectrum& rhs)
{
    return apply(rhs, [](const __m128 a, const __m128 b) { return _mm_add_ps(a, b); });
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>& DynamicSpectrum<T, N>::operator-=(const DynamicSpectrum& rhs)
{
    return apply(rhs, [](const __m128 a, const __m128 b) { return _mm_sub_ps(a, b); });
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>& DynamicSpectrum<T, N>::operator*=(const DynamicSpectrum& rhs)
{
    return apply(rhs, [](const __m128 a, const __m128 b) { return _mm_mul_ps(a, b); });
}

template <typename T, std::size_t N>
inline DynamicSpectrum<T, N>& DynamicSpectrum<T, N>::operator*=(const T rhs)
{
    const __m128 factor = _mm_set1_ps(rhs);
    for_each_group([this, factor](const std::size_t i) { _mm_store_ps(m_samples + i, _mm_mul_ps(_mm_load_ps(m_samples + i), factor)); });
    return *this;
}

template <typename T, std::size_t N>
inline void multiply_by_product(DynamicSpectrum<T, N>& a, const DynamicSpectrum<T, N>& b, const T s)
{
    const __m128 factor = _mm_set1_ps(s);
    DynamicSpectrum<T, N>::for_each_group(
        [&a, &b, factor](const std::size_t i)
        {
            const __m128 product = _mm_mul_ps(_mm_load_ps(b.data() + i), factor);
            _mm_store_ps(a.data() + i, _mm_mul_ps(_mm_load_ps(a.data() + i), product));
        });
}

template <typename T, std::size_t N>
inline T max_value(const DynamicSpectrum<T, N>& s)
{
    T result = s[0];
    for (std::size_t i = 1, n = DynamicSpectrum<T, N>::size(); i < n; ++i)
    {
        if (s[i] > result)
            result = s[i];
    }
    return result;
}

template <typename T, std::size_t N>
inline T average_value(const DynamicSpectrum<T, N>& s)
{
    T sum = T(0.0);
    for (std::size_t i = 0, n = DynamicSpectrum<T, N>::size(); i < n; ++i)
        sum += s[i];
    return sum / static_cast<T>(DynamicSpectrum<T, N>::size());
}

}   // namespace renderer

namespace foundation {
namespace impl {

// The active components separated by one blank.
template <typename T, std::size_t N>
struct ToString<renderer::DynamicSpectrum<T, N>, false>
{
    static std::string to_string(const renderer::DynamicSpectrum<T, N>& s)
    {
        return foundation::to_string(s.data(), s.size());
    }
};

}   // namespace impl
}   // namespace foundation
