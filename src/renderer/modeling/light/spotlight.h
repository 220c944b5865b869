#pragma once

#include "renderer/modeling/light/ilightfactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class Light; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The light that emits in a cone of directions from a point, with a smooth falloff
// between an inner and an outer angle and an intensity that may be textured like a
// projected slide ("spot_light").
//

class SpotLightFactory
  : public ILightFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<Light> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
