#pragma once

#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/utility/dynamicspectrum.h"

#include <cstddef>

namespace renderer
{

//
// The value of one BSDF, BSSRDF or light evaluation, split by the kind of scattering:
// beauty is the total, the other components its parts. A plain value over the calling
// thread's spectrum mode; every operation applies to the five components alike.
//

class DirectShadingComponents
{
  public:
    DynamicSpectrum31f  m_beauty;
    DynamicSpectrum31f  m_diffuse;
    DynamicSpectrum31f  m_glossy;      // glossy and specular scattering
    DynamicSpectrum31f  m_volume;
    DynamicSpectrum31f  m_emission;

    // All components zero.
    DirectShadingComponents();

    // Every component set to the value.
    void set(const float value);
};

DirectShadingComponents& operator+=(DirectShadingComponents& lhs, const DirectShadingComponents& rhs);
DirectShadingComponents& operator*=(DirectShadingComponents& lhs, const float rhs);
DirectShadingComponents& operator*=(DirectShadingComponents& lhs, const DynamicSpectrum31f& rhs);
DirectShadingComponents& operator/=(DirectShadingComponents& lhs, const float rhs);

// a += b * s, component by component, for a weight s that is a float or a spectrum.
template <typename Weight>
void madd(DirectShadingComponents& a, const DirectShadingComponents& b, const Weight& s);

// Calls op on the components of the values that a computation gathers, beauty first:
// op(a.m_beauty, b.m_beauty, ...), then, unless it gathers the beauty alone, the same
// for the other components.
template <typename Op, typename... Values>
void for_each_component(const ShadingComponents::Contents contents, const Op& op, Values&... values);

// The operations above over the components that a computation gathers: a = 0, a *= s,
// a += b and a += b * w.
void clear(const ShadingComponents::Contents contents, DirectShadingComponents& a);
void scale(const ShadingComponents::Contents contents, DirectShadingComponents& a, const float s);
void add(const ShadingComponents::Contents contents, DirectShadingComponents& a, const DirectShadingComponents& b);
template <typename Weight>
void madd(const ShadingComponents::Contents contents, DirectShadingComponents& a, const DirectShadingComponents& b, const Weight& w);


//
// DirectShadingComponents class implementation.
//

inline DirectShadingComponents::DirectShadingComponents()
  : m_beauty(0.0f)
  , m_diffuse(0.0f)
  , m_glossy(0.0f)
  , m_volume(0.0f)
  , m_emission(0.0f)
{
}

inline void DirectShadingComponents::set(const float value)
{
    m_beauty.set(value);
    m_diffuse.set(value);
    m_glossy.set(value);
    m_volume.set(value);
    m_emission.set(value);
}

inline DirectShadingComponents& operator+=(DirectShadingComponents& lhs, const DirectShadingComponents& rhs)
{
    lhs.m_beauty += rhs.m_beauty;
    lhs.m_diffuse += rhs.m_diffuse;
    lhs.m_glossy += rhs.m_glossy;
    lhs.m_volume += rhs.m_volume;
    lhs.m_emission += rhs.m_emission;
    return lhs;
}

inline DirectShadingComponents& operator*=(DirectShadingComponents& lhs, const float rhs)
{
    lhs.m_beauty *= rhs;
    lhs.m_diffuse *= rhs;
    lhs.m_glossy *= rhs;
    lhs.m_volume *= rhs;
    lhs.m_emission *= rhs;
    return lhs;
}

inline DirectShadingComponents& operator*=(DirectShadingComponents& lhs, const DynamicSpectrum31f& rhs)
{
    lhs.m_beauty *= rhs;
    lhs.m_diffuse *= rhs;
    lhs.m_glossy *= rhs;
    lhs.m_volume *= rhs;
    lhs.m_emission *= rhs;
    return lhs;
}

inline DirectShadingComponents& operator/=(DirectShadingComponents& lhs, const float rhs)
{
    return lhs *= 1.0f / rhs;
}

namespace shading_components_impl
{
    inline __m128 weight(const float s, const std::size_t i)                 { return _mm_set1_ps(s); }
    inline __m128 weight(const DynamicSpectrum31f& s, const std::size_t i)   { return _mm_load_ps(s.data() + i); }

    // Four components at a time, the product b[i] * s[i] computed once for all the
    // targets: stored into each, as in a[i] = b[i] * s[i], or added to each, as in
    // a[i] += b[i] * s[i]. Always inlined: called out of line, they cost as much as
    // their work in RGB mode, and the spectrum mode is tested again for every spectrum.
    template <typename Weight, typename... Targets>
    __attribute__((always_inline)) inline void multiply_into(const DynamicSpectrum31f& b, const Weight& s, Targets&... targets)
    {
        DynamicSpectrum31f::for_each_group(
            [&](const std::size_t i)
            {
                const __m128 product = _mm_mul_ps(_mm_load_ps(b.data() + i), weight(s, i));
                (_mm_store_ps(targets.data() + i, product), ...);
            });
    }

    template <typename Weight, typename... Targets>
    __attribute__((always_inline)) inline void add_product_into(const DynamicSpectrum31f& b, const Weight& s, Targets&... targets)
    {
        DynamicSpectrum31f::for_each_group(
            [&](const std::size_t i)
            {
                const __m128 product = _mm_mul_ps(_mm_load_ps(b.data() + i), weight(s, i));
                (_mm_store_ps(targets.data() + i, _mm_add_ps(_mm_load_ps(targets.data() + i), product)), ...);
            });
    }
}

// Always inlined, as the operations on the components are.
template <typename Op, typename... Values>
__attribute__((always_inline)) inline void for_each_component(
    const ShadingComponents::Contents   contents,
    const Op&                           op,
    Values&...                          values)
{
    op(values.m_beauty...);

    if (contents == ShadingComponents::BeautyOnly)
        return;

    op(values.m_diffuse...);
    op(values.m_glossy...);
    op(values.m_volume...);
    op(values.m_emission...);
}

__attribute__((always_inline)) inline void clear(const ShadingComponents::Contents contents, DirectShadingComponents& a)
{
    for_each_component(contents, [](DynamicSpectrum31f& x) { x.set(0.0f); }, a);
}

__attribute__((always_inline)) inline void scale(const ShadingComponents::Contents contents, DirectShadingComponents& a, const float s)
{
    for_each_component(contents, [s](DynamicSpectrum31f& x) { x *= s; }, a);
}

__attribute__((always_inline)) inline void add(
    const ShadingComponents::Contents   contents,
    DirectShadingComponents&            a,
    const DirectShadingComponents&      b)
{
    for_each_component(contents, [](DynamicSpectrum31f& x, const DynamicSpectrum31f& y) { x += y; }, a, b);
}

template <typename Weight>
__attribute__((always_inline)) inline void madd(
    const ShadingComponents::Contents   contents,
    DirectShadingComponents&            a,
    const DirectShadingComponents&      b,
    const Weight&                       w)
{
    for_each_component(
        contents,
        [&w](DynamicSpectrum31f& x, const DynamicSpectrum31f& y) { shading_components_impl::add_product_into(y, w, x); },
        a,
        b);
}

template <typename Weight>
inline void madd(DirectShadingComponents& a, const DirectShadingComponents& b, const Weight& s)
{
    shading_components_impl::add_product_into(b.m_beauty, s, a.m_beauty);
    shading_components_impl::add_product_into(b.m_diffuse, s, a.m_diffuse);
    shading_components_impl::add_product_into(b.m_glossy, s, a.m_glossy);
    shading_components_impl::add_product_into(b.m_volume, s, a.m_volume);
    shading_components_impl::add_product_into(b.m_emission, s, a.m_emission);
}

}   // namespace renderer
