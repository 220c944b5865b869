#pragma once

#include "renderer/kernel/lighting/scatteringmode.h"
#include "renderer/utility/dynamicspectrum.h"

#include <cstddef>

namespace renderer { class DirectShadingComponents; }

namespace renderer
{

//
// Everything one camera sample gathers, split into the light scattered at the point
// the camera ray reached (direct) and the light that came along longer paths
// (indirect), by the kind of scattering of the path's first bounce. A plain value
// over the calling thread's spectrum mode.
//
// Path lengths count the path's vertices from the camera: 1 is the point the camera
// ray reached. When nothing reads more than the beauty, the components may gather the
// beauty alone: the others then stay zero, and the beauty has the same value.
//

class ShadingComponents
{
  public:
    DynamicSpectrum31f  m_beauty;
    DynamicSpectrum31f  m_direct_diffuse;
    DynamicSpectrum31f  m_direct_glossy;
    DynamicSpectrum31f  m_direct_volume;
    DynamicSpectrum31f  m_emission;
    DynamicSpectrum31f  m_indirect_diffuse;
    DynamicSpectrum31f  m_indirect_glossy;
    DynamicSpectrum31f  m_indirect_volume;

    enum Contents
    {
        AllComponents,
        BeautyOnly
    };

    // All components zero.
    explicit ShadingComponents(Contents contents = AllComponents);

    Contents get_contents() const;

    // Adds the beauty; unless the beauty is gathered alone, at path length 1 also the
    // direct parts and the emission, else the beauty to the indirect component of the
    // mode. A mode that is not exactly one kind of scattering adds nothing more.
    void add(
        const std::size_t               path_length,
        const ScatteringMode::Mode      mode,
        const DirectShadingComponents&  value);

    // The same for the value times the weight, component by component, without
    // forming the weighted value: a path's contribution times its throughput.
    void add(
        const std::size_t               path_length,
        const ScatteringMode::Mode      mode,
        const DirectShadingComponents&  value,
        const DynamicSpectrum31f&       weight);

    // The same for emitted light, which at path length 1 is the emission.
    void add_emission(
        const std::size_t               path_length,
        const ScatteringMode::Mode      mode,
        const DynamicSpectrum31f&       value);

  private:
    Contents            m_contents;
};

inline ShadingComponents::Contents ShadingComponents::get_contents() const
{
    return m_contents;
}

ShadingComponents& operator*=(ShadingComponents& lhs, const float rhs);
ShadingComponents& operator/=(ShadingComponents& lhs, const float rhs);

}   // namespace renderer
