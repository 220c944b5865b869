#pragma once

#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"

#include "foundation/math/aabb.h"
#include "foundation/math/vector.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace foundation { class AccumulatorTile; }
namespace foundation { class Tile; }

namespace renderer
{

//
// The accumulation buffer of samples that land on their own pixel. Samples go into a
// pyramid of levels: level 0 has the frame's size, each next level half the size on
// each axis, down to 32 x 32. Until the crop window holds, on average, one sample per
// covered pixel of a level, coarser levels are fed and developed, so that the first
// images are complete if blurry.
//
// Storers add with atomic float additions and take the mutex only to register;
// clearing holds the mutex and waits until the registered storers have left. Developing
// never holds up storers: it reads the levels while they are fed, so that a displayed
// pixel may miss a sample that is being added at that moment; once the storers are
// done, a development is exact. Developments exclude each other, as they write the
// frame. Lock attempts sleep briefly between tries so that a set abort switch is seen.
//

class LocalSampleAccumulationBuffer
  : public SampleAccumulationBuffer
{
  public:
    // The crop window (inclusive pixel coordinates, inside the frame) is where the
    // samples land and what is developed.
    LocalSampleAccumulationBuffer(
        const std::size_t           width,
        const std::size_t           height,
        const foundation::AABB2u&   crop_window);

    ~LocalSampleAccumulationBuffer() override;

    std::size_t get_level_count() const;
    foundation::Vector2u get_level_size(const std::size_t level) const;

    // The level that is fed last and developed.
    std::size_t get_current_level() const;

    void clear() override;

    void store_samples(
        const std::size_t           sample_count,
        const Sample                samples[],
        foundation::IAbortSwitch&   abort_switch) override;

    void develop_to_frame(
        const Frame&                frame,
        foundation::IAbortSwitch&   abort_switch) override;

    // Develops the pixels of the rectangle (image coordinates, inclusive; nothing when
    // empty) from the level into the tile whose top-left pixel is at the origin.
    static void develop_to_tile(
        foundation::Tile&                   tile,
        const std::size_t                   image_width,
        const std::size_t                   image_height,
        const foundation::AccumulatorTile&  level,
        const std::size_t                   origin_x,
        const std::size_t                   origin_y,
        const foundation::AABB2u&           rect);

  private:
    const std::size_t                                       m_width;
    const std::size_t                                       m_height;
    const foundation::AABB2u                                m_crop_window;
    std::atomic<std::int32_t>                               m_active_storers;
    std::mutex                                              m_mutex;            // storers' entry gate
    std::mutex                                              m_develop_mutex;
    std::vector<std::unique_ptr<foundation::AccumulatorTile>> m_levels;
    std::vector<foundation::Vector2f>                       m_level_scales;
    std::vector<std::int64_t>                               m_level_targets;     // covered pixels per level
    std::unique_ptr<std::atomic<std::int64_t>[]>            m_remaining_samples;
    std::atomic<std::int32_t>                               m_current_level;

    // Takes the mutex, sleeping between attempts; false when the switch was set first.
    static bool lock(std::mutex& mutex, const std::uint32_t sleep_ms, foundation::IAbortSwitch& abort_switch);

    void wait_for_storers();
};

}   // namespace renderer
