#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a sheen BRDF, in the layout of its input array.
struct SheenBRDFInputValues
{
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
};

//
// The grazing-angle sheen of cloth ("sheen_brdf").
//

class SheenBRDFFactory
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
