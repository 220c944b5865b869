#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class SearchPaths; }
namespace renderer { class ParamArray; }
namespace renderer { class Texture; }

namespace renderer
{

//
// Creates textures of one model. Factories are stateless and owned by a
// TextureFactoryRegistrar; release() destroys the factory.
//

class ITextureFactory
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

    // A new texture of this model; files are found through the search paths. May throw
    // foundation::ExceptionDictionaryKeyNotFound.
    virtual foundation::auto_release_ptr<Texture> create(const char* name, const ParamArray& params, const foundation::SearchPaths& search_paths) const = 0;
};

// Pointers to factories, not owned.
class TextureFactoryArray
  : public foundation::APIArray<ITextureFactory*>
{
  public:
    using foundation::APIArray<ITextureFactory*>::APIArray;
};

}   // namespace renderer
