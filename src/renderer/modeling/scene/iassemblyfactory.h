#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace renderer { class Assembly; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The factory of one assembly model. Factories are owned by a registrar and destroyed
// through release(); the assemblies they make are independent of them.
//

class IAssemblyFactory
  : public foundation::IUnknown
{
  public:
    virtual const char* get_model() const = 0;

    // "name" (the model) and "label" (the name shown to users).
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input of the model.
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    virtual foundation::auto_release_ptr<Assembly> create(
        const char*         name,
        const ParamArray&   params) const = 0;

    // Appends the description of what the ray tracing kernels read of every assembly:
    // the "acceleration_structure" set and "enable_intersection_filters".
    static void add_common_input_metadata(foundation::DictionaryArray& metadata);

  protected:
    ~IAssemblyFactory() override = default;
};


//
// Assembly factories handed across the library interface; the array owns none of them.
//

class AssemblyFactoryArray
  : public foundation::APIArray<IAssemblyFactory*>
{
  public:
    using foundation::APIArray<IAssemblyFactory*>::APIArray;
};

}   // namespace renderer
