#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class EnvironmentEDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Creates environment EDFs of one model. Factories are stateless and owned by a
// EnvironmentEDFFactoryRegistrar; release() destroys the factory.
//

class IEnvironmentEDFFactory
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

    // A new environment EDF of this model. May throw foundation::ExceptionDictionaryKeyNotFound
    // (a required parameter is missing) or renderer::ExceptionUnknownEntity.
    virtual foundation::auto_release_ptr<EnvironmentEDF> create(const char* name, const ParamArray& params) const = 0;

    // Appends the metadata of the inputs both analytic sky models have: the sun's
    // angles, the turbidity and the multipliers, gamma and horizon shift of the sky.
    static void add_common_sky_input_metadata(foundation::DictionaryArray& metadata);

  protected:
    // The metadata of a required radiance input bound to a colour.
    static foundation::Dictionary make_radiance_input_metadata(
        const char*     name,
        const char*     label,
        const char*     default_value,
        const char*     help);
};

// Pointers to factories, not owned.
class EnvironmentEDFFactoryArray
  : public foundation::APIArray<IEnvironmentEDFFactory*>
{
  public:
    using foundation::APIArray<IEnvironmentEDFFactory*>::APIArray;
};

}   // namespace renderer
