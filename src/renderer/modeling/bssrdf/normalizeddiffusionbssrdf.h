#pragma once

#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a normalized diffusion BSSRDF, in the layout of its input array, then
// what prepare_inputs derives at the point.
struct NormalizedDiffusionBSSRDFInputValues
{
    float               m_weight;
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    DynamicSpectrum31f  m_mfp;
    float               m_mfp_multiplier;
    float               m_ior;
    float               m_fresnel_weight;

    DynamicSpectrum31f  m_channel_pdf;
    DynamicSpectrum31f  m_scaling;
    SeparableBSSRDF::InputValues m_base_values;
};

//
// The BSSRDF of the normalized diffusion profile of Christensen and Burley (2015), a
// sum of two exponentials that integrates to the reflectance ("normalized_diffusion_bssrdf").
//

class NormalizedDiffusionBSSRDFFactory
  : public IBSSRDFFactory
{
  public:
    void release() override;

    const char* get_model() const override;

    foundation::Dictionary get_model_metadata() const override;

    foundation::DictionaryArray get_input_metadata() const override;

    foundation::auto_release_ptr<BSSRDF> create(
        const char*         name,
        const ParamArray&   params) const override;
};

}   // namespace renderer
