/*
 * Accumulates the light found along a path into a beauty total and a breakdown into direct,
 * indirect and emitted parts. Each addition reaches the beauty; unless the contents are
 * BeautyOnly, the path length and the scattering mode then decide which other components receive
 * it. The scaling operators treat the beauty and the breakdown alike, so their proportions are
 * kept.
 */
#include "renderer/kernel/shading/shadingcomponents.h"

#include "renderer/kernel/shading/directshadingcomponents.h"

namespace renderer
{

// Everything starts at zero because the add functions only accumulate.
ShadingComponents::ShadingComponents(const Contents contents)
  : m_beauty(0.0f)
  , m_direct_diffuse(0.0f)
  , m_direct_glossy(0.0f)
  , m_direct_volume(0.0f)
  , m_emission(0.0f)
  , m_indirect_diffuse(0.0f)
  , m_indirect_glossy(0.0f)
  , m_indirect_volume(0.0f)
  , m_contents(contents)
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

          // Specular light has no component of its own and is counted as glossy.
          case ScatteringMode::Glossy:
          case ScatteringMode::Specular:
            return &components.m_indirect_glossy;

          case ScatteringMode::Volume:
            return &components.m_indirect_volume;

          // Any other mode has no indirect component; callers must test for null and then add to
          // the beauty alone.
          default:
            return nullptr;
        }
    }

    // Past the first vertex, and everywhere when the beauty is gathered alone, only
    // the value's beauty is read, so only it is weighted. A unit weight adds the value
    // unchanged.
    template <typename Weight>
    void add_weighted(
        ShadingComponents&              components,
        const std::size_t               path_length,
        const ScatteringMode::Mode      mode,
        const DirectShadingComponents&  value,
        const Weight&                   weight)
    {
        using shading_components_impl::add_product_into;

        if (components.get_contents() == ShadingComponents::BeautyOnly)
        {
            add_product_into(value.m_beauty, weight, components.m_beauty);
            return;
        }

        // At path length 1 the value's own split is kept and the mode is not looked at. At length
        // 3 with mode Diffuse, the value's whole beauty goes to both the beauty and the indirect
        // diffuse component.
        if (path_length == 1)
        {
            add_product_into(value.m_beauty, weight, components.m_beauty);
            add_product_into(value.m_diffuse, weight, components.m_direct_diffuse);
            add_product_into(value.m_glossy, weight, components.m_direct_glossy);
            add_product_into(value.m_volume, weight, components.m_direct_volume);
            add_product_into(value.m_emission, weight, components.m_emission);
            return;
        }

        // Both destinations go into one call, as they receive the same product.
        if (DynamicSpectrum31f* indirect = indirect_component(components, mode))
            add_product_into(value.m_beauty, weight, components.m_beauty, *indirect);
        else add_product_into(value.m_beauty, weight, components.m_beauty);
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

// Takes no weight: value is added as it stands, so the caller applies any weight beforehand.
void ShadingComponents::add_emission(
    const std::size_t               path_length,
    const ScatteringMode::Mode      mode,
    const DynamicSpectrum31f&       value)
{
    m_beauty += value;

    if (m_contents == BeautyOnly)
        return;

    // Emission at the first vertex has its own component; further along the path it counts as
    // indirect light of the given mode.
    if (path_length == 1)
    {
        m_emission += value;
        return;
    }

    if (DynamicSpectrum31f* indirect = indirect_component(*this, mode))
        *indirect += value;
}

// Scales the components that BeautyOnly leaves unused as well; the contents setting itself does
// not change.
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

// Divides once and multiplies each component by the result: dividing by 4 multiplies by 0.25. rhs
// must not be zero, since the infinite reciprocal would turn zero components into NaN.
ShadingComponents& operator/=(ShadingComponents& lhs, const float rhs)
{
    return lhs *= 1.0f / rhs;
}

}   // namespace renderer
