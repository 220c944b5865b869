/*
 * Passes rendering events to the AOV accumulators of a thread and works out which pixels of a tile
 * may be recorded. The container creates its accumulators from the frame's AOVs, forwards each
 * event to them in turn and releases them when destroyed. Accumulators that write straight into an
 * image get their tile, its origin and its recordable pixels from on_tile_begin(), and lose the
 * tile again in on_tile_end(), so pixel_index() is valid only between the two.
 */
#include "renderer/kernel/aov/aovaccumulator.h"

#include "renderer/modeling/aov/aov.h"
#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>

using namespace foundation;

namespace renderer
{

//
// AOVAccumulator class implementation.
//

AOVAccumulator::~AOVAccumulator() = default;

void AOVAccumulator::release()
{
    delete this;
}

void AOVAccumulator::on_tile_begin(
    const Frame&        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y,
    const std::size_t   max_spp)
{
}

void AOVAccumulator::on_tile_end(
    const Frame&        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y)
{
}

void AOVAccumulator::on_pixel_begin(const Vector2i& pi)
{
}

void AOVAccumulator::on_pixel_end(const Vector2i& pi)
{
}

void AOVAccumulator::on_sample_begin(const PixelContext& pixel_context)
{
}

void AOVAccumulator::on_sample_end(const PixelContext& pixel_context)
{
}

void AOVAccumulator::write(
    const PixelContext&         pixel_context,
    const ShadingPoint&         shading_point,
    const ShadingComponents&    shading_components,
    const AOVComponents&        aov_components,
    ShadingResult&              shading_result)
{
}

bool AOVAccumulator::reads_shading_components() const
{
    return false;
}


//
// UnfilteredAOVAccumulator class implementation.
//

namespace
{
    // Pixel coordinates beyond the range of int cannot belong to a frame's tile.
    int to_pixel_coordinate(const std::size_t x)
    {
        // Clamping before the cast keeps a huge unsigned coordinate from turning into a negative
        // int, which would widen the box instead of closing it.
        return static_cast<int>(std::min<std::size_t>(x, std::numeric_limits<int>::max()));
    }
}

// The box starts with its minimum, 0, above its maximum, -1, so is_outside_tile() is true for
// every pixel until a tile begins.
UnfilteredAOVAccumulator::UnfilteredAOVAccumulator(Image& image)
  : m_image(image)
  , m_tile(nullptr)
  , m_tile_origin_x(0)
  , m_tile_origin_y(0)
  , m_tile_bbox(Vector2i(0, 0), Vector2i(-1, -1))
{
}

void UnfilteredAOVAccumulator::on_tile_begin(
    const Frame&        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y,
    const std::size_t   max_spp)
{
    m_tile = &m_image.tile(tile_x, tile_y);

    // The origin comes from the tile size of the frame's image while the tile comes from the AOV's
    // own image, so both images must be tiled alike.
    const CanvasProperties& frame_props = frame.image().properties();
    m_tile_origin_x = tile_x * frame_props.m_tile_width;
    m_tile_origin_y = tile_y * frame_props.m_tile_height;

    const AABB2u& crop_window = frame.get_crop_window();

    // Intersects the tile with the crop window, both with inclusive bounds. With tiles 32 pixels
    // wide, tile 1 spans 32 to 63, and a crop window starting at 40 leaves 40 to 63. For tile 0
    // the same window gives a minimum of 40 and a maximum of 31, an empty box that rejects every
    // pixel.
    m_tile_bbox.min[0] = to_pixel_coordinate(std::max(m_tile_origin_x, crop_window.min[0]));
    m_tile_bbox.min[1] = to_pixel_coordinate(std::max(m_tile_origin_y, crop_window.min[1]));
    // Uses the tile's own width rather than the nominal one, so a narrower tile gets a correct
    // last column.
    m_tile_bbox.max[0] = to_pixel_coordinate(std::min(m_tile_origin_x + m_tile->get_width() - 1, crop_window.max[0]));
    m_tile_bbox.max[1] = to_pixel_coordinate(std::min(m_tile_origin_y + m_tile->get_height() - 1, crop_window.max[1]));
}

void UnfilteredAOVAccumulator::on_tile_end(
    const Frame&        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y)
{
    m_tile = nullptr;
    // Empties the box along with the pointer, so that a late sample is rejected by
    // is_outside_tile() before the null tile can be used.
    m_tile_bbox = AABB2i(Vector2i(0, 0), Vector2i(-1, -1));
}

std::size_t UnfilteredAOVAccumulator::pixel_index(const Vector2i& pi) const
{
    assert(m_tile != nullptr && !is_outside_tile(pi));

    // Row-major index relative to the tile: with origin (32, 0) and width 32, pixel (35, 2) gives
    // 2 * 32 + 3 = 67.
    return
        (static_cast<std::size_t>(pi[1]) - m_tile_origin_y) * m_tile->get_width() +
        (static_cast<std::size_t>(pi[0]) - m_tile_origin_x);
}


//
// AOVAccumulatorContainer class implementation.
//

AOVAccumulatorContainer::AOVAccumulatorContainer()
{
    init();
}

AOVAccumulatorContainer::AOVAccumulatorContainer(const Frame& frame)
{
    // Must come before the insertions, which read m_size and add to the flag.
    init();

    for (const AOV& aov : frame.aovs())
        insert(aov.create_accumulator());

    for (const AOV& aov : frame.internal_aovs())
        insert(aov.create_accumulator());
}

AOVAccumulatorContainer::~AOVAccumulatorContainer()
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->release();
}

void AOVAccumulatorContainer::init()
{
    m_size = 0;
    m_reads_shading_components = false;

    for (std::size_t i = 0; i < MaxSize; ++i)
        m_accumulators[i] = nullptr;
}

bool AOVAccumulatorContainer::insert(auto_release_ptr<AOVAccumulator> aov_accumulator)
{
    if (m_size == MaxSize)
        return false;

    // Asked once, while the argument still owns the accumulator, and then kept for the whole
    // container; an accumulator must therefore not change its answer after insertion.
    m_reads_shading_components |= aov_accumulator->reads_shading_components();
    m_accumulators[m_size++] = aov_accumulator.release();
    return true;
}

void AOVAccumulatorContainer::on_tile_begin(
    const Frame&        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y,
    const std::size_t   max_spp)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->on_tile_begin(frame, tile_x, tile_y, max_spp);
}

void AOVAccumulatorContainer::on_tile_end(
    const Frame&        frame,
    const std::size_t   tile_x,
    const std::size_t   tile_y)
{
    for (std::size_t i = 0; i < m_size; ++i)
        m_accumulators[i]->on_tile_end(frame, tile_x, tile_y);
}

}   // namespace renderer
