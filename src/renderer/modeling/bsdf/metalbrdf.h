#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a metal BRDF, in the layout of its input array, followed by
// what prepare_inputs() derives from them.
struct MetalBRDFInputValues
{
    DynamicSpectrum31f  m_normal_reflectance;
    DynamicSpectrum31f  m_edge_tint;
    float               m_reflectance_multiplier;
    float               m_roughness;
    float               m_anisotropy;
    float               m_energy_compensation;

    // The complex index of refraction n + ik, the hemispherical average of the
    // conductor's Fresnel reflectance, and the index of refraction of the medium the
    // light arrives through.
    DynamicSpectrum31f  m_n;
    DynamicSpectrum31f  m_k;
    DynamicSpectrum31f  m_fresnel_average;
    float               m_outside_ior;
};

//
// A reflective conductor ("metal_brdf").
//

class MetalBRDFFactory
  : public IBSDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<BSDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
