#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a plastic BRDF, in the layout of its input array, followed
// by the values derived from them at each point.
struct PlasticBRDFInputValues
{
    DynamicSpectrum31f  m_diffuse_reflectance;
    float               m_diffuse_reflectance_multiplier;
    DynamicSpectrum31f  m_specular_reflectance;
    float               m_specular_reflectance_multiplier;
    float               m_roughness;
    float               m_ior;
    float               m_internal_scattering;

    // Derived: the outside index of refraction over ior, and the largest bands of the
    // two reflectances (which then include their multipliers).
    float               m_eta;
    float               m_specular_weight;
    float               m_diffuse_weight;
};

//
// A rough dielectric coating over a diffuse base ("plastic_brdf").
//

class PlasticBRDFFactory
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
