/*
 * Turns the alpha maps of a mesh and its materials into one-bit masks and lays out the mesh's
 * texture coordinates, so that a hit can be tested without shading. The constructor runs update()
 * first and copies coordinates only if that left a mask. For the object and each material present,
 * do_update() compares signatures and has create_alpha_mask() sample only where needed. A set bit
 * means opaque, and masks and coordinates use the same flipped v.
 */
#include "renderer/kernel/intersection/intersectionfilter.h"

#include "renderer/global/globaltypes.h"
#include "renderer/modeling/input/source.h"
#include "renderer/modeling/input/sourceinputs.h"
#include "renderer/modeling/material/material.h"
#include "renderer/modeling/object/meshobject.h"
#include "renderer/modeling/object/object.h"
#include "renderer/modeling/object/statictessellation.h"
#include "renderer/modeling/object/triangle.h"
#include "renderer/modeling/scene/objectinstance.h"

#include "foundation/image/color.h"

#include <cstring>

using namespace foundation;

namespace renderer
{

namespace
{
    // Masks whose transparent share is below this reject too few hits to be worth it.
    const double MinTransparency = 0.05;
}

IntersectionFilter::IntersectionFilter(
    const Object&           object,
    const MaterialArray&    materials,
    TextureCache&           texture_cache)
  : m_obj_alpha_mask_signature(0)
  , m_material_alpha_mask_signatures(materials.size(), 0)
  , m_material_alpha_masks(materials.size())
{
    update(object, materials, texture_cache);

    if (!has_alpha_masks())
        return;

    const StaticTriangleTess& tess = static_cast<const MeshObject&>(object).get_static_triangle_tess();
    const bool has_uvs = tess.get_uv_vertex_count() > 0;

    // accept() reads the corners of triangle i from 3 * i on, 15 to 17 for triangle 5, so each
    // triangle must add exactly three entries in primitive order.
    m_uv.reserve(3 * tess.m_primitives.size());

    for (const Triangle& triangle : tess.m_primitives)
    {
        if (has_uvs && triangle.has_vertex_attributes())
        {
            // Row 0 of the masks is the top of the texture.
            const std::uint32_t indices[3] = { triangle.m_a0, triangle.m_a1, triangle.m_a2 };
            for (const std::uint32_t index : indices)
            {
                const Vector2f uv = tess.get_uv_vertex(index);
                m_uv.emplace_back(uv[0], 1.0f - uv[1]);
            }
        }
        else
        {
            // Placeholders: leaving a triangle out would shift the coordinates of the triangles
            // after it.
            for (std::size_t i = 0; i < 3; ++i)
                m_uv.emplace_back(0.0f, 0.0f);
        }
    }
}

IntersectionFilter::~IntersectionFilter() = default;

void IntersectionFilter::update(
    const Object&           object,
    const MaterialArray&    materials,
    TextureCache&           texture_cache)
{
    do_update(object, texture_cache, m_obj_alpha_mask, m_obj_alpha_mask_signature);

    // The slots are those counted by the constructor. One that now has no material, or a null one,
    // loses its mask and rejects no hits.
    for (std::size_t i = 0; i < m_material_alpha_masks.size(); ++i)
    {
        const Material* material = i < materials.size() ? materials[i] : nullptr;

        if (material != nullptr)
            do_update(*material, texture_cache, m_material_alpha_masks[i], m_material_alpha_mask_signatures[i]);
        else m_material_alpha_masks[i].reset();
    }
}

bool IntersectionFilter::has_alpha_masks() const
{
    if (m_obj_alpha_mask)
        return true;

    for (const std::unique_ptr<AlphaMask>& mask : m_material_alpha_masks)
    {
        if (mask)
            return true;
    }

    return false;
}

bool IntersectionFilter::has_alpha_map(const Object& object, const MaterialArray& materials)
{
    if (object.has_alpha_map())
        return true;

    for (std::size_t i = 0; i < materials.size(); ++i)
    {
        if (materials[i] != nullptr && materials[i]->has_alpha_map())
            return true;
    }

    return false;
}

std::size_t IntersectionFilter::get_masks_memory_size() const
{
    std::size_t size = 0;

    if (m_obj_alpha_mask)
        size += sizeof(AlphaMask) + m_obj_alpha_mask->m_size;

    for (const std::unique_ptr<AlphaMask>& mask : m_material_alpha_masks)
    {
        if (mask)
            size += sizeof(AlphaMask) + mask->m_size;
    }

    return size;
}

std::size_t IntersectionFilter::get_uv_memory_size() const
{
    return m_uv.capacity() * sizeof(Vector2f);
}

template <typename EntityType>
void IntersectionFilter::do_update(
    const EntityType&           entity,
    TextureCache&               texture_cache,
    std::unique_ptr<AlphaMask>& mask,
    std::uint64_t&              signature)
{
    const Source* alpha_map = entity.get_uncached_alpha_map();

    if (alpha_map == nullptr)
    {
        mask.reset();
        return;
    }

    const std::uint64_t new_signature = alpha_map->compute_signature();

    // The signature counts only while a mask exists: after a reset the old value stays behind, and
    // a map that is removed and put back must be sampled again.
    if (mask && new_signature == signature)
        return;

    double transparency;
    std::unique_ptr<AlphaMask> new_mask = create_alpha_mask(*alpha_map, texture_cache, transparency);

    // The null test comes first because transparency is not written when no mask is made. With 400
    // of 10000 texels transparent the share is 0.04, and the mask is dropped.
    if (!new_mask || transparency < MinTransparency)
    {
        mask.reset();
        return;
    }

    mask = std::move(new_mask);
    signature = new_signature;
}

std::unique_ptr<IntersectionFilter::AlphaMask> IntersectionFilter::create_alpha_mask(
    const Source&               source,
    TextureCache&               texture_cache,
    double&                     transparency)
{
    const Source::Hints hints = source.get_hints();

    if (hints.m_width == 0 || hints.m_height == 0)
        return std::unique_ptr<AlphaMask>();

    std::unique_ptr<AlphaMask> mask(new AlphaMask());
    mask->m_width = hints.m_width;
    mask->m_height = hints.m_height;
    mask->m_max_x = static_cast<float>(hints.m_width - 1);
    mask->m_max_y = static_cast<float>(hints.m_height - 1);
    // Rows start on whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes, with 6 bits unused.
    mask->m_row_size = (hints.m_width + 7) / 8;
    mask->m_size = mask->m_row_size * hints.m_height;
    mask->m_bitmap.reset(new std::uint8_t[mask->m_size]);
    std::memset(mask->m_bitmap.get(), 0, mask->m_size);

    const float rcp_width = 1.0f / static_cast<float>(hints.m_width);
    const float rcp_height = 1.0f / static_cast<float>(hints.m_height);

    std::size_t transparent_texels = 0;

    for (std::size_t y = 0; y < hints.m_height; ++y)
    {
        // Texel centres, with v falling as y grows: for a height of 4, row 0 is sampled at v =
        // 0.875. The constructor's flip makes that 0.125, and 0.125 * 4 falls in row 0 again.
        const float v = 1.0f - (static_cast<float>(y) + 0.5f) * rcp_height;

        for (std::size_t x = 0; x < hints.m_width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) * rcp_width;

            Alpha alpha;
            source.evaluate(texture_cache, SourceInputs(Vector2f(u, v)), alpha);

            // Column 10 is bit 2 of byte 1 of its row, where is_opaque() looks for it. NaN fails
            // the comparison and counts as transparent.
            if (alpha[0] > 0.0f)
                mask->m_bitmap[y * mask->m_row_size + x / 8] |= static_cast<std::uint8_t>(1u << (x % 8));
            else ++transparent_texels;
        }
    }

    transparency =
        static_cast<double>(transparent_texels) /
        (static_cast<double>(hints.m_width) * static_cast<double>(hints.m_height));

    return mask;
}

}   // namespace renderer
