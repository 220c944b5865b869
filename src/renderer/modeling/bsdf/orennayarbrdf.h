#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of an Oren-Nayar BRDF, in the layout of its input array.
struct OrenNayarBRDFInputValues
{
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    float               m_roughness;                // standard deviation of the facet slopes
};

//
// The rough diffuse reflector ("orennayar_brdf").
//

class OrenNayarBRDFFactory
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
