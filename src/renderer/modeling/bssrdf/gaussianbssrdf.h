#pragma once

#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a Gaussian BSSRDF, in the layout of its input array, then
// what prepare_inputs derives at the point.
struct GaussianBSSRDFInputValues
{
    float               m_weight;
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    DynamicSpectrum31f  m_mfp;
    float               m_mfp_multiplier;
    float               m_ior;
    float               m_fresnel_weight;

    DynamicSpectrum31f  m_rcp_two_variance;
    DynamicSpectrum31f  m_channel_pdf;
    SeparableBSSRDF::InputValues m_base_values;
};

//
// The BSSRDF whose radial profile is a two-dimensional Gaussian per channel, cut where
// it falls to 1/1000 of its peak ("gaussian_bssrdf").
//

class GaussianBSSRDFFactory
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
