#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a Kelemen BRDF, in the layout of its input array.
struct KelemenBRDFInputValues
{
    DynamicSpectrum31f  m_matte_reflectance;
    float               m_matte_reflectance_multiplier;
    DynamicSpectrum31f  m_specular_reflectance;
    float               m_specular_reflectance_multiplier;
    float               m_roughness;
};

//
// A matte layer under a Ward specular layer that takes away, direction by direction,
// the light the specular layer reflects ("kelemen_brdf"). The specular inputs must be
// uniform: the specular layer's albedo is integrated once per frame.
//

class KelemenBRDFFactory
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
