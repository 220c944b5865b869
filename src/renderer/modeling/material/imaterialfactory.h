#pragma once

#include "foundation/core/concepts/iunknown.h"
#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class Material; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// Creates materials of one model. Factories are stateless and owned by a
// MaterialFactoryRegistrar; release() destroys the factory.
//

class IMaterialFactory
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

    // A new material of this model. May throw foundation::ExceptionDictionaryKeyNotFound
    // (a required parameter is missing) or renderer::ExceptionUnknownEntity.
    virtual foundation::auto_release_ptr<Material> create(const char* name, const ParamArray& params) const = 0;

    // The input metadata that material models share, appended to the array: the surface
    // shader; the alpha map; the displacement map with its method and their settings.
    static void add_surface_shader_metadata(foundation::DictionaryArray& metadata);
    static void add_alpha_map_metadata(foundation::DictionaryArray& metadata);
    static void add_displacement_metadata(foundation::DictionaryArray& metadata);
};

// Pointers to factories, not owned.
class MaterialFactoryArray
  : public foundation::APIArray<IMaterialFactory*>
{
  public:
    using foundation::APIArray<IMaterialFactory*>::APIArray;
};

}   // namespace renderer
