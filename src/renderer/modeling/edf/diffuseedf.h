#pragma once

#include "renderer/modeling/edf/iedffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class EDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a diffuse EDF, in the layout of its input array.
struct DiffuseEDFInputValues
{
    DynamicSpectrum31f  m_radiance;
    float               m_radiance_multiplier;
    float               m_exposure;
};

//
// The emitter of the same radiance in every direction above the shading surface
// ("diffuse_edf", the default EDF model).
//

class DiffuseEDFFactory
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
