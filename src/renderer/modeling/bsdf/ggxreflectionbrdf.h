#pragma once

#include "renderer/global/globaltypes.h"
#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/kernel/shading/directshadingcomponents.h"
#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/kernel/shading/shadingray.h"
#include "renderer/modeling/bsdf/bsdf.h"
#include "renderer/modeling/bsdf/bsdfinputmetadata.h"
#include "renderer/modeling/bsdf/bsdfsample.h"
#include "renderer/modeling/bsdf/microfacethelper.h"
#include "renderer/modeling/input/inputarray.h"

#include "foundation/math/basis.h"
#include "foundation/math/microfacet.h"
#include "foundation/math/vector.h"

#include <algorithm>
#include <cstddef>

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The base of the reflective models made of one reflection lobe (the glossy and metal
// BRDFs): at roughness 0 a perfect mirror, a Dirac lobe in mode ScatteringMode::Specular
// to which evaluate() and evaluate_pdf() give no density; otherwise a GGX lobe in mode
// ScatteringMode::Glossy with the alphas of microfacet_alphas_from_roughness(). An
// outgoing direction below the shading surface is taken as its mirror image above it:
// visible normals are drawn for that image, so the densities must be its too. Nothing
// is reflected from or towards below the geometric surface (see
// MicrofacetBRDFHelper::is_above_geometric_surface()). Values go into the glossy
// component and are copied into beauty.
//
// Model derives from this class, declares its inputs and prepares them into its
// InputValues record, which holds m_roughness, m_anisotropy and m_outside_ior; it
// provides
//
//   static FresnelFun make_fresnel(const InputValues& values);
//   static void compensate(const InputValues& values, const Vector3f& outgoing,
//                          const Vector3f& n, DynamicSpectrum31f& value);
//
// the Fresnel functor of the lobe, and the energy compensation that scales the rough
// lobe's value for the outgoing direction and the shading normal n.
//

// The metadata of the inputs the two models share, as they declare them:
// "reflectance_multiplier", "roughness" and "anisotropy" (appended in this order), and
// "energy_compensation".
void append_lobe_input_metadata(foundation::DictionaryArray& metadata);
foundation::Dictionary energy_compensation_input_metadata();

template <typename Model, typename InputValues>
class GGXReflectionBRDF
  : public BSDF
{
  public:
    GGXReflectionBRDF(const char* name, const ParamArray& params);

    std::size_t compute_input_data_size() const override;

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

  protected:
    // Declares "reflectance_multiplier", "roughness" and "anisotropy".
    void declare_lobe_inputs();

    // Raises the roughness to the minimum that the point's ray carries and sets the
    // outside index of refraction to that of the ray's current medium, 1 outside any.
    static void prepare_lobe_inputs(const ShadingPoint& shading_point, InputValues& values);

  private:
    typedef MicrofacetBRDFHelper<foundation::GGXMDF, true> Helper;

    // Whether the lobe is the mirror, and its alphas otherwise; false, with the alphas
    // unset, when the modes take no lobe.
    static bool is_dirac(const InputValues& values);
    static bool rough_lobe(const InputValues& values, const int modes, float& alpha_x, float& alpha_y);
};


//
// GGXReflectionBRDF class implementation.
//

template <typename Model, typename InputValues>
GGXReflectionBRDF<Model, InputValues>::GGXReflectionBRDF(const char* name, const ParamArray& params)
  : BSDF(name, Reflective, ScatteringMode::Glossy | ScatteringMode::Specular, params)
{
}

template <typename Model, typename InputValues>
std::size_t GGXReflectionBRDF<Model, InputValues>::compute_input_data_size() const
{
    return sizeof(InputValues);
}

template <typename Model, typename InputValues>
void GGXReflectionBRDF<Model, InputValues>::declare_lobe_inputs()
{
    get_inputs().declare("reflectance_multiplier", InputFormatScalar, "1.0");
    get_inputs().declare("roughness", InputFormatScalar, "0.15");
    get_inputs().declare("anisotropy", InputFormatScalar, "0.0");
}

template <typename Model, typename InputValues>
void GGXReflectionBRDF<Model, InputValues>::prepare_lobe_inputs(const ShadingPoint& shading_point, InputValues& values)
{
    const ShadingRay& ray = shading_point.get_ray();

    values.m_roughness = std::max(values.m_roughness, ray.m_min_roughness);

    const ShadingRay::Medium* medium = ray.get_current_medium();
    values.m_outside_ior = medium != nullptr ? medium->m_ior : 1.0f;
}

template <typename Model, typename InputValues>
inline bool GGXReflectionBRDF<Model, InputValues>::is_dirac(const InputValues& values)
{
    return values.m_roughness == 0.0f;
}

template <typename Model, typename InputValues>
inline bool GGXReflectionBRDF<Model, InputValues>::rough_lobe(
    const InputValues&                  values,
    const int                           modes,
    float&                              alpha_x,
    float&                              alpha_y)
{
    if ((modes & ScatteringMode::Glossy) == 0 || is_dirac(values))
        return false;

    microfacet_alphas_from_roughness(values.m_roughness, values.m_anisotropy, alpha_x, alpha_y);
    return true;
}

template <typename Model, typename InputValues>
void GGXReflectionBRDF<Model, InputValues>::sample(
    SamplingContext&                    sampling_context,
    const void*                         data,
    const bool                          adjoint,
    const bool                          cosine_mult,
    const int                           modes,
    BSDFSample&                         sample) const
{
    const InputValues& values = *static_cast<const InputValues*>(data);

    if (is_dirac(values))
    {
        if ((modes & ScatteringMode::Specular) == 0)
            return;

        SpecularBRDFHelper::sample(Model::make_fresnel(values), sample);
    }
    else
    {
        float alpha_x, alpha_y;
        if (!rough_lobe(values, modes, alpha_x, alpha_y))
            return;

        Helper::sample(sampling_context, alpha_x, alpha_y, Model::make_fresnel(values), sample);

        if (sample.m_mode != ScatteringMode::None)
        {
            Model::compensate(values, sample.m_outgoing.get_value(), sample.m_shading_basis.get_normal(), sample.m_value.m_glossy);
            sample.m_min_roughness = values.m_roughness;
            sample.m_smooth = is_smooth_lobe(alpha_x, alpha_y);
        }
    }

    sample.m_value.m_beauty = sample.m_value.m_glossy;
}

template <typename Model, typename InputValues>
float GGXReflectionBRDF<Model, InputValues>::evaluate(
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
    const InputValues& values = *static_cast<const InputValues*>(data);

    float alpha_x, alpha_y;
    if (!rough_lobe(values, modes, alpha_x, alpha_y) ||
        !Helper::is_above_geometric_surface(geometric_normal, shading_basis, outgoing, incoming))
        return 0.0f;

    const float pdf =
        Helper::evaluate(alpha_x, alpha_y, shading_basis, outgoing, incoming, Model::make_fresnel(values), value.m_glossy);

    if (pdf > 0.0f)
    {
        Model::compensate(values, outgoing, shading_basis.get_normal(), value.m_glossy);
        value.m_beauty = value.m_glossy;
    }

    return pdf;
}

template <typename Model, typename InputValues>
float GGXReflectionBRDF<Model, InputValues>::evaluate_pdf(
    const void*                         data,
    const bool                          adjoint,
    const foundation::Vector3f&         geometric_normal,
    const foundation::Basis3f&          shading_basis,
    const foundation::Vector3f&         outgoing,
    const foundation::Vector3f&         incoming,
    const int                           modes) const
{
    const InputValues& values = *static_cast<const InputValues*>(data);

    float alpha_x, alpha_y;
    if (!rough_lobe(values, modes, alpha_x, alpha_y) ||
        !Helper::is_above_geometric_surface(geometric_normal, shading_basis, outgoing, incoming))
        return 0.0f;

    return Helper::pdf(alpha_x, alpha_y, shading_basis, outgoing, incoming);
}

}   // namespace renderer
