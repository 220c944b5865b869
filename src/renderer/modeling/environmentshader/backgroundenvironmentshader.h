#pragma once

#include "renderer/modeling/environmentshader/ienvironmentshaderfactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class EnvironmentShader; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The environment shader that shows a flat colour, or an image laid over the frame
// like a backplate, with an alpha ("background_environment_shader").
//

class BackgroundEnvironmentShaderFactory
  : public IEnvironmentShaderFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<EnvironmentShader> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
