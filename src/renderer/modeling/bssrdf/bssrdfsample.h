#pragma once

#include "renderer/kernel/shading/shadingpoint.h"
#include "renderer/utility/dynamicspectrum.h"

namespace renderer { class BSDF; }

namespace renderer
{

//
// What BSSRDF::sample hands back to the walk: the point where light enters, its
// density, the BSSRDF value, and the BSDF (with its evaluated inputs) that scatters
// light into the surface there. The caller sets the allowed scattering modes first.
// A plain value owned by the thread that shades; the BSDF and its data are not owned.
//

class BSSRDFSample
{
  public:
    int                 m_modes;
    ShadingPoint        m_incoming_point;
    float               m_probability;
    DynamicSpectrum31f  m_value;
    const BSDF*         m_brdf;
    const void*         m_brdf_data;

    explicit BSSRDFSample(const int modes)
      : m_modes(modes)
      , m_probability(0.0f)
      , m_value(0.0f)
      , m_brdf(nullptr)
      , m_brdf_data(nullptr)
    {
    }
};

}   // namespace renderer
