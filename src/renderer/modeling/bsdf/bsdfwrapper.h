#pragma once

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfsample.h"

#include "foundation/math/basis.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace renderer
{

//
// What every BSDF model shares, wrapped around its plain implementation class Impl:
// the cosine factor of the rendering equation and its adjoint form for paths traced
// from lights, and, when Cull is true, the rejection of pairs whose deciding
// direction (incoming, or outgoing when adjoint) lies on the side of the shading
// surface the model does not scatter into. Impl's sample, evaluate and evaluate_pdf
// are called directly, so that they are inlined here, and without the cosine factor
// unless said below. sample culls as evaluate does, so that it draws nothing evaluate would
// reject: in adjoint transport nothing for an outgoing direction on the culled side.
//
// An Impl whose values have no part but the diffuse one, which the beauty equals,
// declares a static constexpr bool DiffuseValueOnly = true. Its sample and evaluate
// then get the caller's cosine_mult and take the factor into their value themselves
// (evaluate only when its density is positive), through set_diffuse_value or
// scale_diffuse_value, with the same bits as a value scaled afterwards: the product
// is formed once for both parts, and the other parts keep the zero the caller passed,
// as a finite factor would.
//

template <typename Impl, bool Cull>
class BSDFWrapper
  : public Impl
{
  public:
    template <typename... Args>
    explicit BSDFWrapper(Args&&... args)
      : Impl(std::forward<Args>(args)...)
    {
    }

    void sample(
        SamplingContext&                sampling_context,
        const void*                     data,
        const bool                      adjoint,
        const bool                      cosine_mult,
        const int                       modes,
        BSDFSample&                     sample) const override;

    float evaluate(
        const void*                     data,
        const bool                      adjoint,
        const bool                      cosine_mult,
        const foundation::Vector3f&     geometric_normal,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming,
        const int                       modes,
        DirectShadingComponents&        value) const override;

    float evaluate_pdf(
        const void*                     data,
        const bool                      adjoint,
        const foundation::Vector3f&     geometric_normal,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming,
        const int                       modes) const override;

  private:
    static void scale_value(DirectShadingComponents& value, const float factor);

    bool is_culled(
        const bool                      adjoint,
        const foundation::Basis3f&      shading_basis,
        const foundation::Vector3f&     outgoing,
        const foundation::Vector3f&     incoming) const;
};

// The cosine factor: |incoming . n_s|, or when adjoint
// |outgoing . n_s| |incoming . n_g| / |outgoing . n_g|, which is 0 for an outgoing
// direction in the geometric tangent plane.
float compute_bsdf_cosine_factor(
    const bool                          adjoint,
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming);


//
// BSDFWrapper class implementation.
//

inline float compute_bsdf_cosine_factor(
    const bool                          adjoint,
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming)
{
    const foundation::Vector3f& n = shading_basis.get_normal();

    if (!adjoint)
        return std::abs(foundation::dot(incoming, n));

    const float cos_on_g = std::abs(foundation::dot(outgoing, geometric_normal));

    // The factor grows without bound towards grazing outgoing directions; at the
    // limit no light is carried.
    if (cos_on_g == 0.0f)
        return 0.0f;

    return
        std::abs(foundation::dot(outgoing, n)) *
        std::abs(foundation::dot(incoming, geometric_normal)) / cos_on_g;
}

// The factor that a DiffuseValueOnly Impl's sample applies to its value: the cosine
// factor of the sampled pair when the caller asks for it, else 1.
float sampled_cosine_factor(const bool adjoint, const bool cosine_mult, const BSDFSample& sample);

// diffuse = beauty = (base * scale) * factor, component by component.
void set_diffuse_value(
    const DynamicSpectrum31f&           base,
    const float                         scale,
    const float                         factor,
    DirectShadingComponents&            value);

// diffuse = beauty = diffuse * factor.
void scale_diffuse_value(const float factor, DirectShadingComponents& value);

inline float sampled_cosine_factor(const bool adjoint, const bool cosine_mult, const BSDFSample& sample)
{
    return
        cosine_mult
            ? compute_bsdf_cosine_factor(
                  adjoint,
                  sample.m_geometric_normal,
                  sample.m_shading_basis,
                  sample.m_outgoing.get_value(),
                  sample.m_incoming.get_value())
            : 1.0f;
}

// A factor that is not finite scales every part, as it would turn their zeros into NaN;
// a factor of 1 leaves the value as it is.
__attribute__((always_inline)) inline void set_diffuse_value(
    const DynamicSpectrum31f&           base,
    const float                         scale,
    const float                         factor,
    DirectShadingComponents&            value)
{
    if (factor <= std::numeric_limits<float>::max())
    {
        const __m128 s = _mm_set1_ps(scale);
        const __m128 f = _mm_set1_ps(factor);
        DynamicSpectrum31f::for_each_group(
            [&](const std::size_t i)
            {
                const __m128 v = _mm_mul_ps(_mm_mul_ps(_mm_load_ps(base.data() + i), s), f);
                _mm_store_ps(value.m_diffuse.data() + i, v);
                _mm_store_ps(value.m_beauty.data() + i, v);
            });
    }
    else
    {
        shading_components_impl::multiply_into(base, scale, value.m_diffuse, value.m_beauty);
        value *= factor;
    }
}

__attribute__((always_inline)) inline void scale_diffuse_value(const float factor, DirectShadingComponents& value)
{
    if (factor <= std::numeric_limits<float>::max())
        shading_components_impl::multiply_into(value.m_diffuse, factor, value.m_diffuse, value.m_beauty);
    else
    {
        value.m_beauty = value.m_diffuse;
        value *= factor;
    }
}

namespace bsdf_wrapper_impl
{
    template <typename Impl, typename = void>
    struct DiffuseValueOnly : std::false_type {};

    template <typename Impl>
    struct DiffuseValueOnly<Impl, std::void_t<decltype(Impl::DiffuseValueOnly)>>
      : std::integral_constant<bool, Impl::DiffuseValueOnly> {};
}

template <typename Impl, bool Cull>
__attribute__((always_inline)) inline void BSDFWrapper<Impl, Cull>::scale_value(DirectShadingComponents& value, const float factor)
{
    value *= factor;
}

template <typename Impl, bool Cull>
inline bool BSDFWrapper<Impl, Cull>::is_culled(
    const bool                          adjoint,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming) const
{
    if (!Cull)
        return false;

    const float c = foundation::dot(adjoint ? outgoing : incoming, shading_basis.get_normal());

    return Impl::get_type() == BSDF::Reflective ? c < 0.0f : c > 0.0f;
}

template <typename Impl, bool Cull>
void BSDFWrapper<Impl, Cull>::sample(
    SamplingContext&                    sampling_context,
    const void*                         data,
    const bool                          adjoint,
    const bool                          cosine_mult,
    const int                           modes,
    BSDFSample&                         sample) const
{
    // When adjoint the outgoing direction decides, before anything is drawn.
    if (adjoint && is_culled(true, sample.m_shading_basis, sample.m_outgoing.get_value(), sample.m_outgoing.get_value()))
        return;

    constexpr bool DiffuseValueOnly = bsdf_wrapper_impl::DiffuseValueOnly<Impl>::value;

    Impl::sample(sampling_context, data, adjoint, DiffuseValueOnly && cosine_mult, modes, sample);

    if (sample.m_mode == ScatteringMode::None)
        return;

    if (!adjoint && is_culled(false, sample.m_shading_basis, sample.m_outgoing.get_value(), sample.m_incoming.get_value()))
    {
        sample.m_mode = ScatteringMode::None;
        return;
    }

    if (!cosine_mult || DiffuseValueOnly)
        return;

    scale_value(
        sample.m_value,
        compute_bsdf_cosine_factor(
            adjoint,
            sample.m_geometric_normal,
            sample.m_shading_basis,
            sample.m_outgoing.get_value(),
            sample.m_incoming.get_value()));
}

template <typename Impl, bool Cull>
float BSDFWrapper<Impl, Cull>::evaluate(
    const void*                         data,
    const bool                          adjoint,
    const bool                          cosine_mult,
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming,
    const int                           modes,
    DirectShadingComponents&            value) const
{
    if (is_culled(adjoint, shading_basis, outgoing, incoming))
        return 0.0f;

    constexpr bool DiffuseValueOnly = bsdf_wrapper_impl::DiffuseValueOnly<Impl>::value;

    const float pdf =
        Impl::evaluate(
            data,
            adjoint,
            DiffuseValueOnly && cosine_mult,
            geometric_normal,
            shading_basis,
            outgoing,
            incoming,
            modes,
            value);

    if (!DiffuseValueOnly && pdf > 0.0f && cosine_mult)
        scale_value(value, compute_bsdf_cosine_factor(adjoint, geometric_normal, shading_basis, outgoing, incoming));

    return pdf;
}

template <typename Impl, bool Cull>
float BSDFWrapper<Impl, Cull>::evaluate_pdf(
    const void*                         data,
    const bool                          adjoint,
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming,
    const int                           modes) const
{
    if (is_culled(adjoint, shading_basis, outgoing, incoming))
        return 0.0f;

    return
        Impl::evaluate_pdf(
            data,
            adjoint,
            geometric_normal,
            shading_basis,
            outgoing,
            incoming,
            modes);
}

}   // namespace renderer
