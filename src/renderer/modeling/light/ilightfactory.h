#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Light; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Creates lights of one model. Factories are stateless and owned by a
// LightFactoryRegistrar; release() destroys the factory.
//

class ILightFactory
  : public foundation::IUnknown
{
  public:
    // The model name, for example as written in project files.
    virtual const char* get_model() const = 0;

    // "name" (the model name) and "label" (the name shown to users), and other values
    // where the model has them.
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input, in display order.
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    // A new light of this model. May throw foundation::ExceptionDictionaryKeyNotFound
    // (a required parameter is missing) or renderer::ExceptionUnknownEntity.
    virtual foundation::auto_release_ptr<Light> create(const char* name, const ParamArray& params) const = 0;

    // Appends the metadata of the parameters every light has ("cast_indirect_light",
    // "importance_multiplier"); models list them after their own.
    static void add_common_input_metadata(foundation::DictionaryArray& metadata);
};

// Pointers to factories, not owned.
class LightFactoryArray
  : public foundation::APIArray<ILightFactory*>
{
  public:
    using foundation::APIArray<ILightFactory*>::APIArray;
};

}   // namespace renderer
