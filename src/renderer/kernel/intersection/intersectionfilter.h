#pragma once

#include "renderer/kernel/intersection/triangletree.h"

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/math/vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace renderer { class MaterialArray; }
namespace renderer { class Object; }
namespace renderer { class Source; }
namespace renderer { class TextureCache; }

namespace renderer
{

//
// Lets closest-hit rays pass through the fully transparent texels of an alpha-mapped
// mesh without shading them: one-bit masks sampled from the alpha maps of the object
// and of its front materials, and the texture coordinates of the mesh's triangles.
// Only alpha values that are not above 0 count as transparent. A mask is kept only
// when at least 5% of its texels are transparent.
//
// Made, refreshed and deleted by its triangle tree between renders; accept() reads
// immutable data and runs on any number of rendering threads at once.
//

class IntersectionFilter
  : public foundation::NonCopyable
{
  public:
    // The object must be a mesh; the materials are one per material slot.
    IntersectionFilter(
        const Object&           object,
        const MaterialArray&    materials,
        TextureCache&           texture_cache);

    ~IntersectionFilter();

    // Remakes the masks whose alpha map changed; the texture coordinates stay.
    void update(
        const Object&           object,
        const MaterialArray&    materials,
        TextureCache&           texture_cache);

    bool has_alpha_masks() const;

    // Whether the object or one of the materials has an alpha map: without one, a
    // filter would have no mask.
    static bool has_alpha_map(const Object& object, const MaterialArray& materials);

    // False when the hit at (u, v) of the key's triangle lies on a transparent texel of
    // a mask.
    bool accept(const TriangleKey& key, const double u, const double v) const;

    std::size_t get_masks_memory_size() const;
    std::size_t get_uv_memory_size() const;

  private:
    struct AlphaMask
    {
        float                           m_max_x;
        float                           m_max_y;
        std::size_t                     m_width;
        std::size_t                     m_height;
        std::size_t                     m_row_size;
        std::size_t                     m_size;
        std::unique_ptr<std::uint8_t[]> m_bitmap;     // row 0 is the top of the texture

        bool is_opaque(const foundation::Vector2f& uv) const;
    };

    std::uint64_t                           m_obj_alpha_mask_signature;
    std::unique_ptr<AlphaMask>              m_obj_alpha_mask;
    std::vector<std::uint64_t>              m_material_alpha_mask_signatures;
    std::vector<std::unique_ptr<AlphaMask>> m_material_alpha_masks;
    std::vector<foundation::Vector2f>       m_uv;

    template <typename EntityType>
    static void do_update(
        const EntityType&           entity,
        TextureCache&               texture_cache,
        std::unique_ptr<AlphaMask>& mask,
        std::uint64_t&              signature);

    // A mask sampled from the source at its resolution hints, with the fraction of its
    // texels that are transparent; null for hints without texels.
    static std::unique_ptr<AlphaMask> create_alpha_mask(
        const Source&               source,
        TextureCache&               texture_cache,
        double&                     transparency);
};


//
// IntersectionFilter class implementation.
//

inline bool IntersectionFilter::AlphaMask::is_opaque(const foundation::Vector2f& uv) const
{
    float x = uv[0] * static_cast<float>(m_width);
    float y = uv[1] * static_cast<float>(m_height);

    // Clamped to the border texels; NaN goes to the first.
    x = x > 0.0f ? (x < m_max_x ? x : m_max_x) : 0.0f;
    y = y > 0.0f ? (y < m_max_y ? y : m_max_y) : 0.0f;

    const std::size_t ix = static_cast<std::size_t>(x);
    const std::size_t iy = static_cast<std::size_t>(y);

    return (m_bitmap[iy * m_row_size + ix / 8] >> (ix % 8)) & 1;
}

inline bool IntersectionFilter::accept(const TriangleKey& key, const double u, const double v) const
{
    if (std::isnan(u) || std::isnan(v))
        return true;

    const AlphaMask* object_mask = m_obj_alpha_mask.get();
    const AlphaMask* material_mask =
        key.m_triangle_pa < m_material_alpha_masks.size()
            ? m_material_alpha_masks[key.m_triangle_pa].get()
            : nullptr;

    const std::size_t i = 3 * static_cast<std::size_t>(key.m_triangle_index);

    if ((object_mask == nullptr && material_mask == nullptr) || i + 2 >= m_uv.size())
        return true;

    const float fu = static_cast<float>(u);
    const float fv = static_cast<float>(v);
    const float fw = (1.0f - fu) - fv;
    const foundation::Vector2f uv = fw * m_uv[i] + fu * m_uv[i + 1] + fv * m_uv[i + 2];

    if (object_mask != nullptr)
    {
        if (!object_mask->is_opaque(uv))
            return false;

        if (material_mask == nullptr)
            return true;
    }

    return material_mask->is_opaque(uv);
}

}   // namespace renderer
