#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class AOV; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Creates AOVs of one model. Factories are stateless and owned by a
// AOVFactoryRegistrar; release() destroys the factory.
//

class IAOVFactory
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

    // A new AOV of this model, named by the model, with these parameters. May throw
    // foundation::ExceptionDictionaryKeyNotFound or renderer::ExceptionUnknownEntity.
    virtual foundation::auto_release_ptr<AOV> create(const ParamArray& params) const = 0;

    // Appends the description of what every model reads: "output_filename", the file
    // the frame writes the AOV's image to.
    static void add_common_input_metadata(foundation::DictionaryArray& metadata);
};

// Pointers to factories, not owned.
class AOVFactoryArray
  : public foundation::APIArray<IAOVFactory*>
{
  public:
    using foundation::APIArray<IAOVFactory*>::APIArray;
};

}   // namespace renderer
