#pragma once

#include "renderer/modeling/surfaceshader/isurfaceshaderfactory.h"

#include "foundation/utility/api/apiarray.h"
#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class ParamArray; }
namespace renderer { class SurfaceShader; }

namespace renderer
{

//
// The surface shader that paints every hit grey by how open the hemisphere above it is
// ("ao_surface_shader").
//

class AOSurfaceShaderFactory
  : public ISurfaceShaderFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<SurfaceShader> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
