#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a diffuse BTDF, in the layout of its input array.
struct DiffuseBTDFInputValues
{
    DynamicSpectrum31f  m_transmittance;
    float               m_transmittance_multiplier;
};

//
// Lambertian transmission ("diffuse_btdf").
//

class DiffuseBTDFFactory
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
