#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a glossy BRDF, in the layout of its input array, followed
// by what prepare_inputs() derives from them.
struct GlossyBRDFInputValues
{
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    float               m_roughness;
    float               m_anisotropy;
    float               m_ior;
    float               m_fresnel_weight;
    float               m_energy_compensation;

    // Index of refraction of the medium the ray travels in, and the Fresnel
    // reflectance at normal incidence.
    float               m_outside_ior;
    float               m_F0;
};

//
// A dielectric-coated reflection ("glossy_brdf").
//

class GlossyBRDFFactory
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
