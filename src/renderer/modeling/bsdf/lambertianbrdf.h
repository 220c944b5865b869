#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a Lambertian BRDF, in the layout of its input array.
struct LambertianBRDFInputValues
{
    DynamicSpectrum31f  m_reflectance;
    float               m_reflectance_multiplier;
};

// The inputs of a white Lambertian BRDF for a thread of either spectrum mode, made once
// in both whatever the constructing thread's mode: a spectrum set in one mode has the
// wrong active components and padding in the other.
class WhiteLambertianBRDFInputValues
{
  public:
    WhiteLambertianBRDFInputValues();

    // For the calling thread's mode.
    const LambertianBRDFInputValues* get() const;

  private:
    LambertianBRDFInputValues   m_values[2];
};

inline const LambertianBRDFInputValues* WhiteLambertianBRDFInputValues::get() const
{
    return &m_values[DynamicSpectrumMode::s_mode];
}

//
// The ideal diffuse reflector ("lambertian_brdf").
//

class LambertianBRDFFactory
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
