#pragma once

#include "renderer/modeling/material/imaterialfactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Material; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The material that binds its BSDF, BSSRDF, EDF and volume by name, with an alpha map
// and a displacement map for bump or normal mapping ("generic_material").
//

class GenericMaterialFactory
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
