#pragma once

#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"

#include "foundation/math/aabb.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <shared_mutex>

namespace foundation { class Tile; }

namespace renderer
{

//
// The accumulation buffer of samples that may land on any pixel, as light paths splat
// them: whole-frame RGB sums, normalised by the sample count when they are developed.
// Storing does not count: whoever stores adds to the count the number of paths that its
// samples come from (increment_sample_count).
//
// The sums are doubles: the pixel of a point-like light receives a splat from every
// light path, and a float sum of millions of them drifts by percents as it grows.
//
// Storers add with atomic additions while holding the mutex shared; clearing and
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
        const double                scale) const;

  private:
    const std::size_t                           m_width;
    const std::size_t                           m_height;
    std::shared_timed_mutex                     m_mutex;
    std::unique_ptr<std::atomic<double>[]>      m_sums;     // red, green and blue of each pixel, row by row
};

}   // namespace renderer
