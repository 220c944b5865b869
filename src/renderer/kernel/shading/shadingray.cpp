/*
 * Rebuilds a ray's medium stack from another ray's when an object is added or removed, and finds
 * the volume behind one entry. Insertion keeps the priority order and removal keeps the order of
 * what remains, so lookups can go on reading from the front.
 */
#include "renderer/kernel/shading/shadingray.h"

#include "renderer/modeling/material/material.h"
#include "renderer/modeling/scene/objectinstance.h"

#include <cassert>
#include <cstdint>

namespace renderer
{

const Volume* ShadingRay::Medium::get_volume() const
{
    return m_material != nullptr ? m_material->get_render_data().m_volume : nullptr;
}

void ShadingRay::add_medium(
    const ShadingRay&       source,
    const ObjectInstance*   object_instance,
    const Material*         material,
    const float             ior)
{
    // The new entry is written before the rest is copied, so with a shared array source entry i
    // would be lost.
    assert(&source != this);

    const std::int8_t priority = object_instance->get_medium_priority();
    const std::size_t source_count = source.m_medium_count;

    std::size_t i = 0;
    // Equal priorities are passed over: with 5, 3, 1 in the source, a new 3 lands at index 2 and
    // the 1 moves to index 3.
    while (i < source_count && source.m_media[i].m_object_instance->get_medium_priority() >= priority)
    {
        m_media[i] = source.m_media[i];
        ++i;
    }

    // All eight entries rank at least as high as the new one and are already copied.
    if (i == MaxMediumCount)
    {
        m_medium_count = MaxMediumCount;
        return;
    }

    m_media[i].m_object_instance = object_instance;
    m_media[i].m_material = material;
    m_media[i].m_ior = ior;

    // The lowest-priority entries fall off the end of a full stack.
    std::size_t j = i + 1;
    for (; i < source_count && j < MaxMediumCount; ++i, ++j)
        m_media[j] = source.m_media[i];

    m_medium_count = static_cast<std::uint8_t>(j);
}

void ShadingRay::remove_medium(
    const ShadingRay&       source,
    const ObjectInstance*   object_instance)
{
    std::size_t count = 0;

    // Reading entry i after writing entry count <= i is safe when source is this ray.
    for (std::size_t i = 0; i < source.m_medium_count; ++i)
    {
        if (source.m_media[i].m_object_instance != object_instance)
            m_media[count++] = source.m_media[i];
    }

    m_medium_count = static_cast<std::uint8_t>(count);
}

}   // namespace renderer
