#pragma once

#include "renderer/modeling/edf/iedffactory.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class EDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

//
// The emitter of the same radiance inside a cone around the shading normal, of the
// full aperture given by "angle" in degrees ("cone_edf").
//

class ConeEDFFactory
  : public IEDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<EDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
