#pragma once

#include "renderer/modeling/material/imaterialfactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Material; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The material made of an OSL shader group ("osl_material"), with an alpha map.
//

class OSLMaterialFactory
  : public IMaterialFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Material> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
