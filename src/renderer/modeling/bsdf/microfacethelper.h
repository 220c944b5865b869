#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/basis.h"
#include "foundation/math/dual.h"
#include "foundation/math/fresnel.h"
#include "foundation/math/qmcsamplingcontext.h"
#include "foundation/math/rng/xoroshiro128plus.h"
#include "foundation/math/vector.h"

#include <smmintrin.h>

#include <algorithm>
#include <cmath>

namespace renderer
{

//
// The lobes that the reflective microfacet models share: one rough reflection over
// the distribution MDF, and a perfect mirror. The Fresnel term is a functor called
// with the cosine between the outgoing direction and the microfacet normal, which
// sets a spectrum. Directions are taken into the shading basis with the normal as the
// local y axis. With Flip, a direction below the shading surface is treated as its
// mirror image through the tangent plane. Stateless; nothing allocates.
//
// The helpers give the value without the cosine factor; the caller writes it into
// the component of its choice and copies it into beauty.
//

// Dielectric Fresnel reflectance tinted by the reflectance times its multiplier,
// blended by the Fresnel weight between no Fresnel effect (0) and the full term (1).
// eta is the index of refraction outside the surface over the material's.
class FresnelDielectricFun
{
  public:
    FresnelDielectricFun(
        const DynamicSpectrum31f&   reflectance,
        const float                 reflectance_multiplier,
        const float                 eta,
        const float                 fresnel_weight);

    void operator()(const float cos_on, DynamicSpectrum31f& value) const;

    // The untinted reflectance at that cosine.
    float reflectance(const float cos_on) const;

  private:
    const DynamicSpectrum31f*       m_reflectance;
    float                           m_reflectance_multiplier;
    float                           m_eta;
    float                           m_fresnel_weight;
};

// The tint alone: reflectance times its multiplier at every angle.
class NoFresnelFun
{
  public:
    NoFresnelFun(
        const DynamicSpectrum31f&   reflectance,
        const float                 reflectance_multiplier);

    void operator()(const float cos_on, DynamicSpectrum31f& value) const;

  private:
    const DynamicSpectrum31f*       m_reflectance;
    float                           m_reflectance_multiplier;
};

// Conductor Fresnel reflectance of the complex index nt + i kt seen from a medium of
// index ni, times the reflectance multiplier, band by band. Holds references: the
// spectra must outlive it.
class FresnelConductorFun
{
  public:
    FresnelConductorFun(
        const DynamicSpectrum31f&   nt,
        const DynamicSpectrum31f&   kt,
        const float                 ni,
        const float                 reflectance_multiplier);

    void operator()(const float cos_on, DynamicSpectrum31f& value) const;

  private:
    const DynamicSpectrum31f&       m_nt;
    const DynamicSpectrum31f&       m_kt;
    const float                     m_ni;
    const float                     m_reflectance_multiplier;
};

// The dielectric Fresnel reflectance for a direction at cosine cos_on with the normal
// (either side), eta being the index of refraction on that direction's side over the
// index on the other side. cos_t receives the cosine of the refracted direction with
// the normal, in [0, 1]; it is 0 at total internal reflection, where the reflectance
// is 1.
float fresnel_dielectric_reflectance(const float cos_on, const float eta, float& cos_t);

// The smallest microfacet roughness of the models' lobes.
const float MinMicrofacetAlpha = 0.001f;

// Whether a lobe of these roughnesses is as narrow as the microfacet models' narrowest,
// at MinMicrofacetAlpha or below along both tangents: smooth, it scatters as a specular
// lobe does.
bool is_smooth_lobe(const float alpha_x, const float alpha_y);

// The same for a lobe of a power of the cosine, Phong's or Blinn's, of these exponents
// along the two tangents. An exponent e is as narrow as a microfacet roughness of
// sqrt(2 / (e + 2)), so the lobe is smooth from 2 / MinMicrofacetAlpha^2 - 2 on.
bool is_smooth_exponent_lobe(const float exponent_u, const float exponent_v);

// The microfacet roughnesses along the two tangents from a perceptual roughness r and
// an anisotropy a: r^2 stretched by sqrt(1 - 0.9 |a|) towards the first tangent for a
// positive anisotropy, towards the second for a negative one, each at least
// MinMicrofacetAlpha. The anisotropy is clamped to [-1, 1], beyond which the stretch
// would not be real.
void microfacet_alphas_from_roughness(
    const float                     roughness,
    const float                     anisotropy,
    float&                          alpha_x,
    float&                          alpha_y);

class SpecularBRDFHelper
{
  public:
    // A mirror reflection about the shading normal of an outgoing direction above the
    // shading surface, kept at least 1e-4 above the geometric surface; probability
    // BSDF::DiracDelta, mode ScatteringMode::Specular.
    // The value, in the glossy component, is divided by the incoming cosine, which
    // the cosine factor of the wrapper cancels.
    template <typename FresnelFun>
    static void sample(
        const FresnelFun&                   f,
        BSDFSample&                         sample);
};

template <typename MDF, bool Flip>
class MicrofacetBRDFHelper
{
  public:
    // True when both directions lie above the geometric surface or on it, each first
    // mirrored above the shading surface (Flip). The lobe carries no light from below
    // the geometric surface nor towards below it: sample() draws no other pair, and the
    // callers of evaluate() and pdf() give the others no value and no density.
    static bool is_above_geometric_surface(
        const foundation::Vector3f&         geometric_normal,
        const foundation::Basis3f&          shading_basis,
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming);

    // A reflection about a microfacet normal drawn among those visible from the
    // outgoing direction; mode ScatteringMode::Glossy, value in the glossy component.
    // Nothing is sampled for an outgoing direction below the geometric surface (see
    // is_above_geometric_surface()), nor a reflection below it; one less than 1e-4
    // above it is raised to that height. A reflection below the shading surface is not
    // sampled either: evaluate() would see it mirrored (Flip) and the reflective models
    // cull it.
    template <typename FresnelFun>
    static void sample(
        SamplingContext&                    sampling_context,
        const float                         alpha_x,
        const float                         alpha_y,
        const FresnelFun&                   f,
        BSDFSample&                         sample);

    // The pdf of the pair, 0 when it is rejected (value then untouched).
    template <typename FresnelFun>
    static float evaluate(
        const float                         alpha_x,
        const float                         alpha_y,
        const foundation::Basis3f&          shading_basis,
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming,
        const FresnelFun&                   f,
        DynamicSpectrum31f&                 value);

    // The pdf alone; 0 where evaluate() gives 0.
    static float pdf(
        const float                         alpha_x,
        const float                         alpha_y,
        const foundation::Basis3f&          shading_basis,
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming);

  private:
    static void flip(foundation::Vector3f& w);

    // The pair in the local frame, flipped, its half vector m and cos_om = wo . m; false
    // when the pair has no density (a direction in the tangent plane, no half vector).
    static bool compute_half_vector(
        const foundation::Basis3f&          shading_basis,
        const foundation::Vector3f&         outgoing,
        const foundation::Vector3f&         incoming,
        foundation::Vector3f&               wo,
        foundation::Vector3f&               wi,
        foundation::Vector3f&               m,
        float&                              cos_om);

    static bool is_above_geometric_surface(
        const foundation::Vector3f&         geometric_normal,
        const foundation::Vector3f&         n,
        const foundation::Vector3f&         w);
};


//
// Implementation.
//

namespace microfacet_helper_impl
{
    // Normalizes v in place; false, leaving v as it was, when v has no length.
    inline bool safe_normalize(foundation::Vector3f& v)
    {
        const float n2 = foundation::square_norm(v);

        if (!(n2 > 0.0f))
            return false;

        v *= 1.0f / std::sqrt(n2);
        return true;
    }

    // Moves v along n until v . n is at least 1e-4, then renormalizes it; false when
    // the moved vector has no length.
    inline bool keep_above(foundation::Vector3f& v, const foundation::Vector3f& n)
    {
        const float d = 1.0e-4f - foundation::dot(v, n);

        if (d > 0.0f)
        {
            v += d * n;
            return safe_normalize(v);
        }

        return true;
    }
}

inline FresnelDielectricFun::FresnelDielectricFun(
    const DynamicSpectrum31f&       reflectance,
    const float                     reflectance_multiplier,
    const float                     eta,
    const float                     fresnel_weight)
  : m_reflectance(&reflectance)
  , m_reflectance_multiplier(reflectance_multiplier)
  , m_eta(eta)
  , m_fresnel_weight(fresnel_weight)
{
}

inline float fresnel_dielectric_reflectance(const float cos_on, const float eta, float& cos_t)
{
    const float s = 1.0f - eta * eta * (1.0f - cos_on * cos_on);

    // Total internal reflection.
    if (s < 0.0f)
    {
        cos_t = 0.0f;
        return 1.0f;
    }

    // A cosine rounded past 1 would give a refracted cosine above 1.
    cos_t = std::min(1.0f, std::sqrt(s));

    if (cos_on == 0.0f && cos_t == 0.0f)
        return 1.0f;

    const float a = std::abs(cos_on);
    const float r1 = (a - eta * cos_t) / (a + eta * cos_t);
    const float r2 = (cos_t - eta * a) / (cos_t + eta * a);

    return (r1 * r1 + r2 * r2) * 0.5f;
}

inline float FresnelDielectricFun::reflectance(const float cos_on) const
{
    float cos_t;
    return fresnel_dielectric_reflectance(cos_on, m_eta, cos_t);
}

inline void FresnelDielectricFun::operator()(const float cos_on, DynamicSpectrum31f& value) const
{
    value = *m_reflectance;
    value *= m_reflectance_multiplier * (m_fresnel_weight * reflectance(cos_on) + 1.0f - m_fresnel_weight);
}

inline NoFresnelFun::NoFresnelFun(
    const DynamicSpectrum31f&       reflectance,
    const float                     reflectance_multiplier)
  : m_reflectance(&reflectance)
  , m_reflectance_multiplier(reflectance_multiplier)
{
}

inline void NoFresnelFun::operator()(const float cos_on, DynamicSpectrum31f& value) const
{
    value = *m_reflectance;
    value *= m_reflectance_multiplier;
}

inline FresnelConductorFun::FresnelConductorFun(
    const DynamicSpectrum31f&       nt,
    const DynamicSpectrum31f&       kt,
    const float                     ni,
    const float                     reflectance_multiplier)
  : m_nt(nt)
  , m_kt(kt)
  , m_ni(ni)
  , m_reflectance_multiplier(reflectance_multiplier)
{
}

inline void FresnelConductorFun::operator()(const float cos_on, DynamicSpectrum31f& value) const
{
    // foundation::fresnel_reflectance_conductor() band by band, then the product with the
    // multiplier, four bands at a time: the same operations in the same order, so the
    // same values. The padding band is only multiplied.
    const float c = std::abs(cos_on);
    const float c2 = c * c;
    const float s2 = 1.0f - c2;

    const __m128 ni2 = _mm_set1_ps(m_ni * m_ni);
    const __m128 vc = _mm_set1_ps(c);
    const __m128 vc2 = _mm_set1_ps(c2);
    const __m128 vs2 = _mm_set1_ps(s2);
    const __m128 s2s2 = _mm_set1_ps(s2 * s2);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    const __m128 multiplier = _mm_set1_ps(m_reflectance_multiplier);
    const std::size_t padding_group = DynamicSpectrum31f::size() & ~std::size_t(3);

    DynamicSpectrum31f::for_each_group(
        [&](const std::size_t i)
        {
            const __m128 nt = _mm_load_ps(m_nt.data() + i);
            const __m128 kt = _mm_load_ps(m_kt.data() + i);
            const __m128 eta2 = _mm_div_ps(_mm_mul_ps(nt, nt), ni2);
            const __m128 kappa2 = _mm_div_ps(_mm_mul_ps(kt, kt), ni2);

            const __m128 t0 = _mm_sub_ps(_mm_sub_ps(eta2, kappa2), vs2);
            const __m128 a2b2 = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(t0, t0), _mm_mul_ps(_mm_mul_ps(four, eta2), kappa2)));
            const __m128 a = _mm_sqrt_ps(_mm_mul_ps(half, _mm_add_ps(a2b2, t0)));

            const __m128 a2b2_c2 = _mm_add_ps(a2b2, vc2);
            const __m128 t1 = _mm_mul_ps(_mm_mul_ps(two, a), vc);
            const __m128 rs = _mm_div_ps(_mm_sub_ps(a2b2_c2, t1), _mm_add_ps(a2b2_c2, t1));

            const __m128 t2 = _mm_add_ps(_mm_mul_ps(vc2, a2b2), s2s2);
            const __m128 t3 = _mm_mul_ps(t1, vs2);
            const __m128 rp = _mm_div_ps(_mm_mul_ps(rs, _mm_sub_ps(t2, t3)), _mm_add_ps(t2, t3));

            // Only a matched index at grazing incidence leaves no denominator: 1 there.
            const __m128 reflectance =
                _mm_blendv_ps(
                    _mm_mul_ps(half, _mm_add_ps(rs, rp)),
                    _mm_set1_ps(1.0f),
                    _mm_cmpeq_ps(a2b2_c2, _mm_setzero_ps()));

            __m128 result = _mm_mul_ps(reflectance, multiplier);
            if (i == padding_group)
                result = _mm_blend_ps(result, _mm_mul_ps(_mm_load_ps(value.data() + i), multiplier), 8);
            _mm_store_ps(value.data() + i, result);
        });
}

inline bool is_smooth_lobe(const float alpha_x, const float alpha_y)
{
    return alpha_x <= MinMicrofacetAlpha && alpha_y <= MinMicrofacetAlpha;
}

inline bool is_smooth_exponent_lobe(const float exponent_u, const float exponent_v)
{
    const float min_exponent = 2.0f / (MinMicrofacetAlpha * MinMicrofacetAlpha) - 2.0f;
    return exponent_u >= min_exponent && exponent_v >= min_exponent;
}

inline void microfacet_alphas_from_roughness(
    const float                     roughness,
    const float                     anisotropy,
    float&                          alpha_x,
    float&                          alpha_y)
{
    const float r2 = roughness * roughness;
    const float a = std::min(std::max(anisotropy, -1.0f), 1.0f);
    const float aspect = std::sqrt(1.0f - 0.9f * std::abs(a));

    if (a >= 0.0f)
    {
        alpha_x = std::max(r2 / aspect, MinMicrofacetAlpha);
        alpha_y = std::max(r2 * aspect, MinMicrofacetAlpha);
    }
    else
    {
        alpha_x = std::max(r2 * aspect, MinMicrofacetAlpha);
        alpha_y = std::max(r2 / aspect, MinMicrofacetAlpha);
    }
}

template <typename FresnelFun>
void SpecularBRDFHelper::sample(
    const FresnelFun&                   f,
    BSDFSample&                         sample)
{
    const foundation::Vector3f& n = sample.m_shading_basis.get_normal();
    const foundation::Vector3f& outgoing = sample.m_outgoing.get_value();

    // Nothing is reflected from below the shading surface: mirrored about the normal
    // the direction would stay below it, and raised above the geometric surface it
    // would leave along the horizon with no Fresnel weight of its own.
    const float cos_on = foundation::dot(outgoing, n);
    if (cos_on <= 0.0f)
        return;

    foundation::Vector3f incoming = 2.0f * cos_on * n - outgoing;

    if (!microfacet_helper_impl::keep_above(incoming, sample.m_geometric_normal))
        return;

    const float cos_in = foundation::dot(incoming, n);
    if (cos_in <= 0.0f)
        return;

    sample.m_mode = ScatteringMode::Specular;
    sample.m_probability = BSDF::DiracDelta;

    f(cos_on, sample.m_value.m_glossy);
    sample.m_value.m_glossy /= cos_in;

    sample.set_incoming(incoming);
    sample.compute_reflected_differentials();
}

template <typename MDF, bool Flip>
inline void MicrofacetBRDFHelper<MDF, Flip>::flip(foundation::Vector3f& w)
{
    if (Flip)
        w.y = std::abs(w.y);
}

// Always inlined: a call would cost the two callers, evaluated per shading pair.
template <typename MDF, bool Flip>
__attribute__((always_inline)) inline bool MicrofacetBRDFHelper<MDF, Flip>::compute_half_vector(
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming,
    foundation::Vector3f&               wo,
    foundation::Vector3f&               wi,
    foundation::Vector3f&               m,
    float&                              cos_om)
{
    wo = shading_basis.transform_to_local(outgoing);
    wi = shading_basis.transform_to_local(incoming);

    if (wo.y == 0.0f || wi.y == 0.0f)
        return false;

    flip(wo);
    flip(wi);

    m = wo + wi;
    if (!microfacet_helper_impl::safe_normalize(m))
        return false;

    cos_om = foundation::dot(wo, m);
    return cos_om != 0.0f;
}

// The mirror image of w through the tangent plane of the shading normal n is
// w - 2 (w . n) n; where n is the geometric normal, it is never below.
template <typename MDF, bool Flip>
inline bool MicrofacetBRDFHelper<MDF, Flip>::is_above_geometric_surface(
    const foundation::Vector3f&         geometric_normal,
    const foundation::Vector3f&         n,
    const foundation::Vector3f&         w)
{
    float cos_wg = foundation::dot(w, geometric_normal);

    if (Flip)
    {
        const float cos_wn = foundation::dot(w, n);
        if (cos_wn < 0.0f)
            cos_wg -= 2.0f * cos_wn * foundation::dot(n, geometric_normal);
    }

    return cos_wg >= 0.0f;
}

template <typename MDF, bool Flip>
inline bool MicrofacetBRDFHelper<MDF, Flip>::is_above_geometric_surface(
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming)
{
    const foundation::Vector3f& n = shading_basis.get_normal();

    return
        is_above_geometric_surface(geometric_normal, n, outgoing) &&
        is_above_geometric_surface(geometric_normal, n, incoming);
}

template <typename MDF, bool Flip>
template <typename FresnelFun>
void MicrofacetBRDFHelper<MDF, Flip>::sample(
    SamplingContext&                    sampling_context,
    const float                         alpha_x,
    const float                         alpha_y,
    const FresnelFun&                   f,
    BSDFSample&                         sample)
{
    const foundation::Basis3f& basis = sample.m_shading_basis;

    if (!is_above_geometric_surface(sample.m_geometric_normal, basis.get_normal(), sample.m_outgoing.get_value()))
        return;

    foundation::Vector3f wo = basis.transform_to_local(sample.m_outgoing.get_value());
    if (wo.y == 0.0f)
        return;
    flip(wo);

    sampling_context.split_in_place(2, 1);
    const foundation::Vector2f s = sampling_context.next2<float, 2>();

    foundation::Vector3f m = MDF::sample(wo, s, alpha_x, alpha_y);
    foundation::Vector3f wi = 2.0f * foundation::dot(wo, m) * m - wo;

    // A reflection below the geometric surface is lost. Raised to its edge, it would
    // carry the value and density of where it lands, on top of that direction's own
    // samples: under a tilted shading normal, where the edge lies above the shading
    // surface, a white lobe would reflect more than it receives.
    const foundation::Vector3f ng = basis.transform_to_local(sample.m_geometric_normal);
    const float cos_ig = foundation::dot(wi, ng);
    if (cos_ig < 0.0f)
        return;

    if (cos_ig < 1.0e-4f)
    {
        if (!microfacet_helper_impl::keep_above(wi, ng))
            return;

        m = wo + wi;
        if (!microfacet_helper_impl::safe_normalize(m))
            return;
    }

    if (wi.y <= 0.0f)
        return;

    const float cos_om = foundation::dot(wo, m);
    const float probability = MDF::pdf(wo, m, alpha_x, alpha_y) / std::abs(4.0f * cos_om);
    if (!(probability > 1.0e-6f))
        return;

    sample.m_mode = ScatteringMode::Glossy;
    sample.m_probability = probability;

    const float D = MDF::D(m, alpha_x, alpha_y);
    const float G = MDF::G(wi, wo, m, alpha_x, alpha_y);

    f(cos_om, sample.m_value.m_glossy);
    sample.m_value.m_glossy *= D * G / std::abs(4.0f * wo.y * wi.y);

    sample.set_incoming(basis.transform_to_parent(wi));
    sample.compute_reflected_differentials();
}

template <typename MDF, bool Flip>
template <typename FresnelFun>
float MicrofacetBRDFHelper<MDF, Flip>::evaluate(
    const float                         alpha_x,
    const float                         alpha_y,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming,
    const FresnelFun&                   f,
    DynamicSpectrum31f&                 value)
{
    foundation::Vector3f wo, wi, m;
    float cos_om;
    if (!compute_half_vector(shading_basis, outgoing, incoming, wo, wi, m, cos_om))
        return 0.0f;

    const float D = MDF::D(m, alpha_x, alpha_y);
    const float G = MDF::G(wi, wo, m, alpha_x, alpha_y);

    f(cos_om, value);
    value *= D * G / std::abs(4.0f * wo.y * wi.y);

    return MDF::pdf(wo, m, alpha_x, alpha_y) / std::abs(4.0f * cos_om);
}

template <typename MDF, bool Flip>
float MicrofacetBRDFHelper<MDF, Flip>::pdf(
    const float                         alpha_x,
    const float                         alpha_y,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming)
{
    foundation::Vector3f wo, wi, m;
    float cos_om;
    if (!compute_half_vector(shading_basis, outgoing, incoming, wo, wi, m, cos_om))
        return 0.0f;

    return MDF::pdf(wo, m, alpha_x, alpha_y) / std::abs(4.0f * cos_om);
}

}   // namespace renderer
