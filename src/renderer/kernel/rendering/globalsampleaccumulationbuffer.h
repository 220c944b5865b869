#pragma once

#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"

#include "foundation/math/aabb.h"

#include <cstddef>
#include <memory>
#include <shared_mutex>

namespace foundation { class AccumulatorTile; }
namespace foundation { class Tile; }

namespace renderer
{

//
// The accumulation buffer of samples that may land on any pixel, as light paths splat
// them: one whole-frame tile of RGB sums, normalised by the sample count when it is
// developed. Storing does not count: whoever stores adds to the count the number of
// paths that its samples come from (increment_sample_count).
//
// Storers add with atomic float additions while holding the mutex shared; clearing and
// developing hold it exclusively. Lock attempts wait 5 ms at most between looks at the
// abort switch. Development writes only the frame's crop window.
//

class GlobalSampleAccumulationBuffer
  : public SampleAccumulationBuffer
{
  public:
    GlobalSampleAccumulationBuffer(
        const std::size_t           width,
        const std::size_t           height);

    ~GlobalSampleAccumulationBuffer() override;

    void increment_sample_count(const std::uint64_t n);

    void clear() override;

    void store_samples(
        const std::size_t           sample_count,
        const Sample                samples[],
        foundation::IAbortSwitch&   abort_switch) override;

    void develop_to_frame(
        const Frame&                frame,
        foundation::IAbortSwitch&   abort_switch) override;

    // Writes into the tile, whose top-left pixel is at the origin of the frame, the
    // pixels of the rectangle (frame coordinates, inclusive; nothing when empty) as
    // their sums times the scale, with alpha 1.
    void develop_to_tile(
        foundation::Tile&           tile,
        const std::size_t           origin_x,
        const std::size_t           origin_y,
        const foundation::AABB2u&   rect,
        const float                 scale) const;

  private:
    std::shared_timed_mutex                     m_mutex;
    std::unique_ptr<foundation::AccumulatorTile> m_framebuffer;
};

}   // namespace renderer
