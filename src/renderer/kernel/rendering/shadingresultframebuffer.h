#pragma once

#include "renderer/kernel/shading/shadingresult.h"

#include "foundation/image/accumulatortile.h"
#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <cstddef>

namespace foundation { class Tile; }
namespace renderer { class TileStack; }

namespace renderer
{

//
// The samples of one tile's pixels: per pixel a sample count, then the sums of the
// premultiplied RGBA main colour and of the premultiplied RGBA value of each AOV.
// Every sample weighs 1, and only counts for the pixel it was taken in; samples
// outside the crop box are dropped. Developing divides each pixel's sums by its count.
// Used by one thread at a time. Adding a sample allocates nothing.
//

class ShadingResultFrameBuffer
  : public foundation::AccumulatorTile
{
  public:
    // The crop box is the whole tile. The pixels are left uninitialized: clear() them.
    ShadingResultFrameBuffer(
        const std::size_t           width,
        const std::size_t           height,
        const std::size_t           aov_count);

    // The crop box holds inclusive tile coordinates.
    ShadingResultFrameBuffer(
        const std::size_t           width,
        const std::size_t           height,
        const std::size_t           aov_count,
        const foundation::AABB2u&   crop_box);

    std::size_t get_aov_count() const;

    // Reads the main colour and this framebuffer's number of AOVs from the result.
    void add(
        const foundation::Vector2u& pi,
        const ShadingResult&        sample);

    // Adds every channel of a source pixel, the sample count included, times scaling.
    void merge(
        const std::size_t               dest_x,
        const std::size_t               dest_y,
        const ShadingResultFrameBuffer& source,
        const std::size_t               source_x,
        const std::size_t               source_y,
        const float                     scaling);

    // Writes each pixel's average into the tile and the AOV tiles of the same size; a
    // pixel without samples becomes (0, 0, 0, 0).
    void develop_to_tile(
        foundation::Tile&           tile,
        TileStack&                  aov_tiles) const;

  private:
    const std::size_t   m_aov_count;
    float               m_scratch[4 + 4 * ShadingResult::MaxAOVCount];
};


//
// ShadingResultFrameBuffer class implementation.
//

inline std::size_t ShadingResultFrameBuffer::get_aov_count() const
{
    return m_aov_count;
}

inline void ShadingResultFrameBuffer::add(
    const foundation::Vector2u& pi,
    const ShadingResult&        sample)
{
    float* p = m_scratch;

    for (std::size_t c = 0; c < 4; ++c)
        *p++ = sample.m_main[c];

    for (std::size_t i = 0; i < m_aov_count; ++i)
    {
        for (std::size_t c = 0; c < 4; ++c)
            *p++ = sample.m_aovs[i][c];
    }

    AccumulatorTile::add(pi, m_scratch);
}

}   // namespace renderer
