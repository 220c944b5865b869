#pragma once

#include "renderer/modeling/bssrdf/ibssrdffactory.h"
#include "renderer/modeling/bssrdf/separablebssrdf.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/math/scalar.h"
#include "foundation/utility/autoreleaseptr.h"

#include <cmath>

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
    BSSRDFEntryBRDFInputValues m_entry;         // the entry BRDF's inputs
};

//
// Dwivedi sampling of a purely scattering medium. The reciprocal diffusion length kappa,
// in units of the mean free path, is the root of kappa = tanh(kappa / albedo); walks
// whose directions follow 1 / (1 / kappa - mu), mu the cosine with the outward normal,
// reach the surface sooner.
//

// The series of kappa in the albedo, good below about 0.56 (it divides by the albedo).
inline float rcp_diffusion_length_low_albedo(const float albedo)
{
    const float x = 1.0f / albedo;
    const float x2 = x * x;
    const float e = std::exp(-2.0f * x);
    return
        1.0f - 2.0f * e * (
            1.0f
            + (4.0f * x - 1.0f) * e
            + (24.0f * x2 - 12.0f * x + 1.0f) * e * e
            + (512.0f * x2 * x - 384.0f * x2 + 72.0f * x - 3.0f) * e * e * e);
}

// The series of kappa in 1 - albedo, good from about 0.56 on.
inline float rcp_diffusion_length_high_albedo(const float albedo)
{
    const float d = 1.0f - albedo;
    const float d2 = d * d;
    return
        std::sqrt(3.0f * d) * (
            1.0f - 0.4f * d - 0.068571426f * d2 - 0.016f * d2 * d - 0.0024638218f * d2 * d2);
}

inline float compute_rcp_diffusion_length(const float albedo)
{
    const float a = foundation::clamp(albedo, 0.01f, 0.99f);
    return a < 0.56f ? rcp_diffusion_length_low_albedo(a) : rcp_diffusion_length_high_albedo(a);
}

// A cosine mu in [-1, 1] with density 1 / ((mu0 - mu) ln((mu0 + 1) / (mu0 - 1))), for
// mu0 > 1; where that density is nearly flat, mu is uniform (density 1/2) instead.
inline float sample_cosine_dwivedi(const float mu0, const float u)
{
    const float lo = mu0 - 1.0f;
    const float hi = mu0 + 1.0f;
    const float ratio = hi / lo;
    if (ratio < 1.01f)
        return mu0 - (lo + u * (hi - lo));
    return mu0 - foundation::clamp(lo * std::pow(ratio, u), lo, hi);
}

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
