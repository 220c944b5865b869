#pragma once

#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSSRDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a random-walk BSSRDF, in the layout of its input array, then
// what prepare_inputs derives at the point.
struct RandomwalkBSSRDFInputValues
{
    float               m_weight;
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
    DynamicSpectrum31f  m_mfp;
    float               m_mfp_multiplier;
    float               m_ior;
    float               m_fresnel_weight;
    float               m_volume_anisotropy;
    float               m_surface_roughness;

    DynamicSpectrum31f  m_albedo;               // single-scattering albedo
    DynamicSpectrum31f  m_extinction;           // 1 / mfp
    float               m_eta;
};

//
// The BSSRDF that traces a volumetric random walk inside the object instead of using
// a diffusion profile ("randomwalk_bssrdf").
//

class RandomwalkBSSRDFFactory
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
