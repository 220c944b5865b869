/*
 * Accumulates shading results per pixel and averages them into a main tile and AOV tiles. Merging
 * and developing share one layout of floats: the weight at 0, the main colour at 1 to 4, then four
 * floats for each AOV.
 */
#include "renderer/kernel/rendering/shadingresultframebuffer.h"

#include "renderer/kernel/aov/imagestack.h"

#include "foundation/image/color.h"
#include "foundation/image/tile.h"

#include <cassert>

namespace renderer
{

// Both sizes must be at least 1, as the unsigned subtraction would wrap at 0. A 64 by 32 tile gets
// the inclusive corner (63, 31).
ShadingResultFrameBuffer::ShadingResultFrameBuffer(
    const std::size_t           width,
    const std::size_t           height,
    const std::size_t           aov_count)
  : ShadingResultFrameBuffer(
        width,
        height,
        aov_count,
        foundation::AABB2u(foundation::Vector2u(0, 0), foundation::Vector2u(width - 1, height - 1)))
{
}

ShadingResultFrameBuffer::ShadingResultFrameBuffer(
    const std::size_t           width,
    const std::size_t           height,
    const std::size_t           aov_count,
    const foundation::AABB2u&   crop_box)
  : AccumulatorTile(width, height, 4 + 4 * aov_count, crop_box)
  , m_aov_count(aov_count)
  , m_scratch()
{
    // The scratch array that add() fills has room for MaxAOVCount AOVs and no more.
    assert(aov_count <= ShadingResult::MaxAOVCount);
}

void ShadingResultFrameBuffer::merge(
    const std::size_t               dest_x,
    const std::size_t               dest_y,
    const ShadingResultFrameBuffer& source,
    const std::size_t               source_x,
    const std::size_t               source_y,
    const float                     scaling)
{
    assert(source.m_channel_count == m_channel_count);

    const float* src = reinterpret_cast<const float*>(source.pixel(source_x, source_y));
    float* dest = reinterpret_cast<float*>(pixel(dest_x, dest_y));

    // Scaling the weight together with the sums keeps the average: weight 4 and sum 2 at scaling
    // 0.5 add 2 and 1, still 0.5 per sample.
    for (std::size_t c = 0; c < m_channel_count; ++c)
        dest[c] += src[c] * scaling;
}

void ShadingResultFrameBuffer::develop_to_tile(
    foundation::Tile&           tile,
    TileStack&                  aov_tiles) const
{
    assert(tile.get_width() == m_width && tile.get_height() == m_height);
    // The stack may hold more tiles than there are AOVs here; the extra ones are not written.
    assert(aov_tiles.size() >= m_aov_count);

    for (std::size_t y = 0; y < m_height; ++y)
    {
        for (std::size_t x = 0; x < m_width; ++x)
        {
            const float* p = reinterpret_cast<const float*>(pixel(x, y));

            const float weight = p[0];
            // Three samples with red 0.2, 0.4 and 0.6 leave weight 3 and sum 1.2, giving 0.4. The
            // zero case avoids a division by zero.
            const float rcp_weight = weight == 0.0f ? 0.0f : 1.0f / weight;

            tile.set_pixel(x, y, foundation::Color4f(p[1], p[2], p[3], p[4]) * rcp_weight);

            for (std::size_t i = 0; i < m_aov_count; ++i)
            {
                // Skips the weight and main colour: AOV 1 starts at 5 + 4 = 9.
                const float* v = p + 5 + 4 * i;
                aov_tiles[i].set_pixel(x, y, foundation::Color4f(v[0], v[1], v[2], v[3]) * rcp_weight);
            }
        }
    }
}

}   // namespace renderer
