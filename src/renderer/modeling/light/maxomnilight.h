/*
 * Gives access to the light through a factory, which describes the model and its inputs and
 * creates instances. The light's class stays private to the source file, so callers handle it as a
 * Light.
 */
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
// The light compatible with the Omni light of Autodesk 3ds Max ("max_omni_light").
//

class MaxOmniLightFactory
  : public ILightFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    // Each call makes a new light, handed over to the caller.
    foundation::auto_release_ptr<Light> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
