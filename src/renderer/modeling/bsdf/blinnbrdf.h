#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a Blinn BRDF, in the layout of its input array, followed by
// the value derived from them at each point.
struct BlinnBRDFInputValues
{
    float   m_exponent;
    float   m_ior;

    // Derived: the index of refraction of the medium the ray travels in.
    float   m_outside_ior;
};

//
// A colourless glossy lobe over the Blinn distribution of microfacets ("blinn_brdf").
//

class BlinnBRDFFactory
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
