#pragma once

#include "foundation/math/permutation.h"
#include "foundation/math/qmc.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace foundation
{

//
// The source of the sample values of one path, a few dimensions at a time.
//
// In quasi-Monte Carlo mode the values of the current dimensions are Halton
// points (bases 2, 3, 5, 7) of the current instance, each dimension shifted by its
// own Cranley-Patterson offset and wrapped back into [0, 1). Splitting moves on to
// the next dimensions: their offsets are Faure-permuted radical inverses of the
// base instance below dimension 100, random numbers beyond. In random mode the
// values come from the generator alone.
//
// A copy refers to the same generator and cache; assignment copies the sampling
// state and keeps the context's own generator and cache. A context given a cache
// (one per thread) computes its offsets, and its single-precision Halton points,
// through it: the same bits, with less work for the instances that follow one
// another along the paths of a pixel.
//

template <typename RNG>
class QMCSamplingContext
{
  public:
    typedef RNG RNGType;

    enum Mode
    {
        QMCMode = 0,
        RNGMode = 1
    };

    static constexpr std::size_t MaxDimension = 4;

    RNG&                        m_rng;
    RadicalInverseCache*        m_radical_inverse_cache;
    Mode                        m_mode;
    std::size_t     m_base_dimension;
    std::size_t     m_base_instance;
    std::size_t     m_dimension;
    std::size_t     m_sample_count;
    std::size_t     m_instance;
    Vector4d        m_offset;

    // A context at base dimension 0 and base instance 0, with zero offsets.
    QMCSamplingContext(
        RNG&                        rng,
        const Mode                  mode,
        const std::size_t           dimension,
        const std::size_t           sample_count,
        const std::size_t           instance = 0,
        RadicalInverseCache*        radical_inverse_cache = nullptr);

    // A context at a given base dimension and base instance, with the offsets of its dimensions.
    QMCSamplingContext(
        RNG&                        rng,
        const Mode                  mode,
        const std::size_t           base_dimension,
        const std::size_t           base_instance,
        const std::size_t           dimension,
        const std::size_t           sample_count,
        const std::size_t           instance = 0,
        RadicalInverseCache*        radical_inverse_cache = nullptr);

    QMCSamplingContext(const QMCSamplingContext& rhs) = default;

    QMCSamplingContext& operator=(const QMCSamplingContext& rhs);

    // A context for the next dimension dimensions, from the current instance.
    QMCSamplingContext split(const std::size_t dimension, const std::size_t sample_count) const;

    // The same, in place.
    void split_in_place(const std::size_t dimension, const std::size_t sample_count);

    void set_instance(const std::size_t instance);

    // The next sample of the first N dimensions (N up to 4) in float or double,
    // each component in [0, 1). Advances the instance.
    template <typename T, std::size_t N>
    Vector<T, N> next2();

  private:
    // next2 past the first instance of a split, or in random mode.
    template <typename T, std::size_t N>
    Vector<T, N> next2_general();

    void compute_offsets();

    // The Halton coordinate of dimension d moved by the dimension's offset, wrapped
    // back into [0, 1).
    template <typename T>
    T shift(const std::size_t d, const T halton) const;
};


//
// Implementation.
//

namespace qmc_impl
{
    // A random number in [0, 1) in a given precision.
    template <typename T> struct RandomUnit;

    template <>
    struct RandomUnit<float>
    {
        template <typename RNG>
        static float draw(RNG& rng) { return rand_float2(rng); }
    };

    template <>
    struct RandomUnit<double>
    {
        template <typename RNG>
        static double draw(RNG& rng) { return rand_double2(rng); }
    };

    // A float sum can round up to 1 (an offset that rounds to 1, or a radical
    // inverse of a huge index at 1); doubles stay below 1 for offsets in [0, 1).
    inline float below_one(const float x) { return std::min(x, 0x1.fffffep-1f); }
    inline double below_one(const double x) { return x; }

    // The Halton coordinate of dimensions 1 to 3, through the cache in single precision.
    // Out of line: only instances past the precomputed points take it, and inlined it
    // would keep next2 from being inlined.
    template <typename T>
    T halton_radical_inverse(RadicalInverseCache*, const std::size_t d, const std::size_t instance)
    {
        return fast_radical_inverse<T>(d, instance);
    }

    template <>
    __attribute__((noinline)) inline float halton_radical_inverse<float>(RadicalInverseCache* cache, const std::size_t d, const std::size_t instance)
    {
        return cache != nullptr
            ? cached_halton_radical_inverse(*cache, d, instance)
            : fast_radical_inverse<float>(d, instance);
    }
}

template <typename RNG>
inline QMCSamplingContext<RNG>::QMCSamplingContext(
    RNG&                        rng,
    const Mode                  mode,
    const std::size_t           dimension,
    const std::size_t           sample_count,
    const std::size_t           instance,
    RadicalInverseCache*        radical_inverse_cache)
  : m_rng(rng)
  , m_radical_inverse_cache(radical_inverse_cache)
  , m_mode(mode)
  , m_base_dimension(0)
  , m_base_instance(0)
  , m_dimension(dimension)
  , m_sample_count(sample_count)
  , m_instance(instance)
  , m_offset(0.0)
{
    assert(dimension <= MaxDimension);
}

template <typename RNG>
inline QMCSamplingContext<RNG>::QMCSamplingContext(
    RNG&                        rng,
    const Mode                  mode,
    const std::size_t           base_dimension,
    const std::size_t           base_instance,
    const std::size_t           dimension,
    const std::size_t           sample_count,
    const std::size_t           instance,
    RadicalInverseCache*        radical_inverse_cache)
  : m_rng(rng)
  , m_radical_inverse_cache(radical_inverse_cache)
  , m_mode(mode)
  , m_base_dimension(base_dimension)
  , m_base_instance(base_instance)
  , m_dimension(dimension)
  , m_sample_count(sample_count)
  , m_instance(instance)
  , m_offset(0.0)
{
    assert(dimension <= MaxDimension);
    compute_offsets();
}

template <typename RNG>
inline QMCSamplingContext<RNG>& QMCSamplingContext<RNG>::operator=(const QMCSamplingContext& rhs)
{
    m_mode = rhs.m_mode;
    m_base_dimension = rhs.m_base_dimension;
    m_base_instance = rhs.m_base_instance;
    m_dimension = rhs.m_dimension;
    m_sample_count = rhs.m_sample_count;
    m_instance = rhs.m_instance;
    m_offset = rhs.m_offset;
    return *this;
}

template <typename RNG>
inline QMCSamplingContext<RNG> QMCSamplingContext<RNG>::split(const std::size_t dimension, const std::size_t sample_count) const
{
    return QMCSamplingContext(
        m_rng,
        m_mode,
        m_base_dimension + m_dimension,
        m_base_instance + m_instance,
        dimension,
        sample_count,
        0,
        m_radical_inverse_cache);
}

template <typename RNG>
inline void QMCSamplingContext<RNG>::split_in_place(const std::size_t dimension, const std::size_t sample_count)
{
    assert(dimension <= MaxDimension);

    m_base_dimension += m_dimension;
    m_base_instance += m_instance;
    m_dimension = dimension;
    m_sample_count = sample_count;
    m_instance = 0;

    compute_offsets();
}

template <typename RNG>
inline void QMCSamplingContext<RNG>::set_instance(const std::size_t instance)
{
    m_instance = instance;
}

template <typename RNG>
template <typename T, std::size_t N>
inline Vector<T, N> QMCSamplingContext<RNG>::next2()
{
    static_assert(N <= MaxDimension, "too many dimensions");

    // Most splits draw one sample: the first Halton point, the origin in every base,
    // moved by the offsets alone. Inlined, unlike the other instances.
    if (m_mode == QMCMode && m_instance == 0)
    {
        Vector<T, N> result;
        for (std::size_t d = 0; d < N; ++d)
            result[d] = shift(d, T(0.0));
        m_instance = 1;
        return result;
    }

    return next2_general<T, N>();
}

template <typename RNG>
template <typename T, std::size_t N>
__attribute__((noinline)) Vector<T, N> QMCSamplingContext<RNG>::next2_general()
{
    Vector<T, N> result;

    // The mode and the kind of point are chosen once for all the components.
    if (m_mode != QMCMode)
    {
        for (std::size_t d = 0; d < N; ++d)
            result[d] = qmc_impl::RandomUnit<T>::draw(m_rng);
    }
    else if (m_instance < PrecomputedHaltonSequenceSize)
    {
        const double* point = PrecomputedHaltonSequence + m_instance * 4;
        for (std::size_t d = 0; d < N; ++d)
            result[d] = shift(d, static_cast<T>(point[d]));
    }
    else
    {
        for (std::size_t d = 0; d < N; ++d)
        {
            result[d] =
                shift(
                    d,
                    d == 0
                        ? radical_inverse_base2<T>(m_instance)
                        : qmc_impl::halton_radical_inverse<T>(m_radical_inverse_cache, d, m_instance));
        }
    }

    ++m_instance;
    return result;
}

template <typename RNG>
inline void QMCSamplingContext<RNG>::compute_offsets()
{
    if (m_mode != QMCMode)
        return;

    for (std::size_t i = 0; i < m_dimension; ++i)
    {
        const std::size_t d = m_base_dimension + i;

        m_offset[i] =
            d >= FaurePermutationCount ? rand_double2(m_rng) :
            m_radical_inverse_cache != nullptr ? cached_faure_radical_inverse(*m_radical_inverse_cache, d, m_base_instance) :
            fast_permuted_radical_inverse<double>(d, FaurePermutations[d], m_base_instance);
    }
}

template <typename RNG>
template <typename T>
inline T QMCSamplingContext<RNG>::shift(const std::size_t d, const T halton) const
{
    T value = static_cast<T>(m_offset[d]) + halton;

    if (value >= T(1.0))
        value -= T(1.0);

    return qmc_impl::below_one(value);
}

}   // namespace foundation
