#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of an Ashikhmin-Shirley BRDF, in the layout of its input array.
struct AshikhminBRDFInputValues
{
    DynamicSpectrum31f  m_diffuse_reflectance;
    float               m_diffuse_reflectance_multiplier;
    DynamicSpectrum31f  m_glossy_reflectance;
    float               m_glossy_reflectance_multiplier;
    float               m_fresnel_multiplier;       // the Fresnel term at grazing angles
    float               m_shininess_u;              // Phong exponent along the first tangent
    float               m_shininess_v;              // Phong exponent along the second tangent
};

//
// The anisotropic Phong reflection model of Ashikhmin and Shirley ("ashikhmin_brdf").
//

class AshikhminBRDFFactory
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
