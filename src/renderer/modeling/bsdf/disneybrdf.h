#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a Disney BRDF, in the layout of its input array, followed
// by what prepare_inputs derives from them.
struct DisneyBRDFInputValues
{
    DynamicSpectrum31f  m_base_color;
    float               m_subsurface;
    float               m_metallic;
    float               m_specular;
    float               m_specular_tint;
    float               m_anisotropic;
    float               m_roughness;
    float               m_sheen;
    float               m_sheen_tint;
    float               m_clearcoat;
    float               m_clearcoat_gloss;

    // The base colour with its luminance divided out (white when it has none), and
    // its luminance (CIE Y).
    DynamicSpectrum31f  m_tint_color;
    float               m_base_color_luminance;
};

//
// The principled reflection model of four lobes, diffuse, sheen, anisotropic GGX
// specular and GTR1 clearcoat, over one set of artist inputs ("disney_brdf").
//

class DisneyBRDFFactory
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
