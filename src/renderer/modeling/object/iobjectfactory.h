#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace foundation { class SearchPaths; }
namespace renderer { class Object; }
namespace renderer { class ObjectArray; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The factory of one object model. Factories are owned by a registrar and destroyed
// through release(); the objects they make are independent of them.
//

class IObjectFactory
  : public foundation::IUnknown
{
  public:
    virtual const char* get_model() const = 0;

    // "name" (the model) and "label" (the name shown to users).
    virtual foundation::Dictionary get_model_metadata() const = 0;

    // One dictionary per input of the model, for the editors and the bindings.
    virtual foundation::DictionaryArray get_input_metadata() const = 0;

    // A new object; reads no file.
    virtual foundation::auto_release_ptr<Object> create(
        const char*                     name,
        const ParamArray&               params) const = 0;

    // The object or objects the parameters describe, reading their files through the
    // search paths unless omit_loading_assets is set; the caller owns every object put
    // in objects. False when they could not be created.
    virtual bool create(
        const char*                     name,
        const ParamArray&               params,
        const foundation::SearchPaths&  search_paths,
        const bool                      omit_loading_assets,
        ObjectArray&                    objects) const = 0;

  protected:
    ~IObjectFactory() override = default;
};


//
// Object factories handed across the library interface; the array owns none of them.
//

class ObjectFactoryArray
  : public foundation::APIArray<IObjectFactory*>
{
  public:
    using foundation::APIArray<IObjectFactory*>::APIArray;
};

}   // namespace renderer
