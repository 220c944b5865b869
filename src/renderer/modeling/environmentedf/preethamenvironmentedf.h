/*
 * Declares the factory that describes and creates the Preetham sky. The model name and metadata
 * can be queried without creating an environment, and create() hands over ownership of a new one
 * through auto_release_ptr, typed as the general EnvironmentEDF.
 */
#pragma once

#include "renderer/modeling/environmentedf/ienvironmentedffactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace foundation { class Dictionary; }
namespace foundation { class DictionaryArray; }
namespace renderer { class EnvironmentEDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The Preetham sky ("preetham_environment_edf").
//

class PreethamEnvironmentEDFFactory
  : public IEnvironmentEDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<EnvironmentEDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
