#pragma once

#include "renderer/modeling/bsdf/ibsdffactory.h"
#include "renderer/utility/dynamicspectrum.h"

#include "foundation/utility/autoreleaseptr.h"

namespace renderer { class BSDF; }
namespace renderer { class ParamArray; }

namespace renderer
{

// The evaluated inputs of a glass BSDF, in the layout of its input array, then what
// prepare_inputs derives at the point.
struct GlassBSDFInputValues
{
    DynamicSpectrum31f  m_surface_transmittance;
    float               m_surface_transmittance_multiplier;
    DynamicSpectrum31f  m_reflection_tint;
    DynamicSpectrum31f  m_refraction_tint;
    float               m_roughness;
    float               m_anisotropy;
    float               m_ior;
    DynamicSpectrum31f  m_volume_transmittance;
    float               m_volume_transmittance_distance;
    DynamicSpectrum31f  m_volume_absorption;
    float               m_volume_density;
    float               m_volume_scale;
    float               m_energy_compensation;      // has no effect on scattering

    bool                m_backfacing;               // the point is seen from its back side
    float               m_outside_ior;              // the index across the interface from the glass
    DynamicSpectrum31f  m_reflection_color;         // surface transmittance x reflection tint x multiplier
    DynamicSpectrum31f  m_refraction_color;         // the root of surface transmittance x refraction tint x multiplier
    float               m_reflection_weight;        // the largest component of the reflection color, at least 0
    float               m_refraction_weight;        // the same for the refraction color
};

//
// The rough dielectric interface with an absorbing volume behind it ("glass_bsdf").
//

class GlassBSDFFactory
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
