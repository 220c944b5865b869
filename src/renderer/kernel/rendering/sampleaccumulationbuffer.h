#pragma once

#include "foundation/core/concepts/noncopyable.h"
#include "foundation/image/color.h"
#include "foundation/math/aabb.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace foundation { class IAbortSwitch; }
namespace foundation { class Tile; }
namespace renderer { class Frame; }

namespace renderer
{

// One progressive image sample: its pixel in the frame and its premultiplied colour.
struct Sample
{
    std::int32_t        m_x;
    std::int32_t        m_y;
    foundation::Color4f m_color;
};


//
// Where progressive sample generators store their samples from any number of worker
// threads, and from which other threads develop the frame's main image. A buffer does
// its own locking between storers and developers; every operation may be called from
// any thread. The sample count is that of the samples stored since the last clear.
//

class SampleAccumulationBuffer
  : public foundation::NonCopyable
{
  public:
    virtual ~SampleAccumulationBuffer() = default;

    std::uint64_t get_sample_count() const
    {
        return m_sample_count.load(std::memory_order_relaxed);
    }

    // Forgets every sample.
    virtual void clear() = 0;

    // Adds the samples; stops early, keeping what it stored, when the switch is set.
    virtual void store_samples(
        const std::size_t           sample_count,
        const Sample                samples[],
        foundation::IAbortSwitch&   abort_switch) = 0;

    // Writes the accumulated image into the frame's main image; may stop early, leaving
    // a partly developed image, when the switch is set.
    virtual void develop_to_frame(
        const Frame&                frame,
        foundation::IAbortSwitch&   abort_switch) = 0;

  protected:
    std::atomic<std::uint64_t> m_sample_count{0};

    using DevelopTile = std::function<void (
        foundation::Tile&           tile,
        const std::size_t           origin_x,
        const std::size_t           origin_y,
        const foundation::AABB2u&   rect)>;

    // Calls develop for each tile of the frame's main image, with the tile's origin and
    // its crop box in image pixels; stops when the switch is set.
    static void for_each_frame_tile(
        const Frame&                frame,
        foundation::IAbortSwitch&   abort_switch,
        const DevelopTile&          develop);
};

}   // namespace renderer
