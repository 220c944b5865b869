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
// The environment shader that shows an environment EDF's radiance
// ("edf_environment_shader", the default environment shader model).
//

class EDFEnvironmentShaderFactory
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
