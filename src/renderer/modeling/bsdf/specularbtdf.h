#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a specular BTDF, in the layout of its input array, then the
// relative index of refraction that prepare_inputs derives at the point.
struct SpecularBTDFInputValues
{
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    DynamicSpectrum31f  m_transmittance;
    float               m_transmittance_multiplier;
    float               m_fresnel_multiplier;
    float               m_ior;
    float               m_volume_density;
    float               m_volume_scale;

    // The index of refraction on the outgoing side over the one across the interface.
    float               m_eta;
};

//
// The smooth dielectric interface ("specular_btdf").
//

class SpecularBTDFFactory
  : public IBSDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<BSDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
