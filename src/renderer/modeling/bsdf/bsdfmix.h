#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Two BSDFs of the project weighed by two weights normalised by their sum ("bsdf_mix").
//

class BSDFMixFactory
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
