#include "renderer/kernel/shading/shadingcomponents.h"

#include "renderer/kernel/shading/directshadingcomponents.h"

namespace renderer
{

ShadingComponents::ShadingComponents()
  : m_beauty(0.0f)
  , m_direct_diffuse(0.0f)
  , m_direct_glossy(0.0f)
  , m_direct_volume(0.0f)
  , m_emission(0.0f)
  , m_indirect_diffuse(0.0f)
  , m_indirect_glossy(0.0f)
  , m_indirect_volume(0.0f)
{
}

namespace
{
    // The indirect component that gathers light whose first bounce was of that mode.
    DynamicSpectrum31f* indirect_component(ShadingComponents& components, const ScatteringMode::Mode mode)
    {
        switch (mode)
        {
          case ScatteringMode::Diffuse:
            return &components.m_indirect_diffuse;

          case ScatteringMode::Glossy:
          case ScatteringMode::Specular:
            return &components.m_indirect_glossy;

          case ScatteringMode::Volume:
            return &components.m_indirect_volume;

          default:
            return nullptr;
        }
    }

    // Past the first vertex only the beauty is read, so only it is weighted. A unit
    // weight adds the value unchanged.
    template <typename Weight>
    void add_weighted(
        ShadingComponents&              components,
        const std::size_t               path_length,
        const ScatteringMode::Mode      mode,
        const DirectShadingComponents&  value,
        const Weight&                   weight)
    {
        using shading_components_impl::madd;

        madd(components.m_beauty, value.m_beauty, weight);

        if (path_length == 1)
        {
            madd(components.m_direct_diffuse, value.m_diffuse, weight);
            madd(components.m_direct_glossy, value.m_glossy, weight);
            madd(components.m_direct_volume, value.m_volume, weight);
            madd(components.m_emission, value.m_emission, weight);
            return;
        }

        if (DynamicSpectrum31f* indirect = indirect_component(components, mode))
            madd(*indirect, value.m_beauty, weight);
    }
}

void ShadingComponents::add(
    const std::size_t               path_length,
    const ScatteringMode::Mode      mode,
    const DirectShadingComponents&  value)
{
    add_weighted(*this, path_length, mode, value, 1.0f);
}

void ShadingComponents::add(
    const std::size_t               path_length,
    const ScatteringMode::Mode      mode,
    const DirectShadingComponents&  value,
    const DynamicSpectrum31f&       weight)
{
    add_weighted(*this, path_length, mode, value, weight);
}

void ShadingComponents::add_emission(
    const std::size_t               path_length,
    const ScatteringMode::Mode      mode,
    const DynamicSpectrum31f&       value)
{
    m_beauty += value;

    if (path_length == 1)
    {
        m_emission += value;
        return;
    }

    if (DynamicSpectrum31f* indirect = indirect_component(*this, mode))
        *indirect += value;
}

ShadingComponents& operator*=(ShadingComponents& lhs, const float rhs)
{
    lhs.m_beauty *= rhs;
    lhs.m_direct_diffuse *= rhs;
    lhs.m_direct_glossy *= rhs;
    lhs.m_direct_volume *= rhs;
    lhs.m_emission *= rhs;
    lhs.m_indirect_diffuse *= rhs;
    lhs.m_indirect_glossy *= rhs;
    lhs.m_indirect_volume *= rhs;
    return lhs;
}

ShadingComponents& operator/=(ShadingComponents& lhs, const float rhs)
{
    return lhs *= 1.0f / rhs;
}

}   // namespace renderer
