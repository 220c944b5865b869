/*
 * Gathers samples from many threads into one array of per-pixel colour sums and turns them into
 * pixels on request. Storers share the mutex and rely on atomic additions to coexist, while
 * clearing and developing take it exclusively and so see no half-stored batch. The sample count is
 * kept apart from the sums and is applied only as a scale at development, so the sums themselves
 * are never normalised in place.
 */
#include "renderer/kernel/rendering/globalsampleaccumulationbuffer.h"

#include "renderer/modeling/frame/frame.h"

#include "foundation/image/tile.h"
#include "foundation/math/vector.h"
#include "foundation/utility/job/iabortswitch.h"

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace foundation;

namespace renderer
{

namespace
{
    // Storers poll the abort switch once per this many samples.
    const std::size_t AbortPollPeriod = 4096;

    // Bounds each wait for the mutex, so that a blocked thread gets back to the abort switch.
    const std::chrono::milliseconds LockAttempt(5);

    // Lock-free addition: retry the compare-and-swap with the value it returns.
    void atomic_add(std::atomic<double>& sum, const double value)
    {
        // Relaxed order is enough: storers need only the addition itself to be indivisible, and
        // the mutex orders their writes before a later clear or development.
        double expected = sum.load(std::memory_order_relaxed);
        while (!sum.compare_exchange_weak(expected, expected + value, std::memory_order_relaxed))
        {
        }
    }
}

GlobalSampleAccumulationBuffer::GlobalSampleAccumulationBuffer(
    const std::size_t   width,
    const std::size_t   height)
  : m_width(width)
  , m_height(height)
  , m_sums(new std::atomic<double>[width * height * 3])
{
    // Gives every sum its starting zero; the constructor doesn't count on the allocation for that.
    clear();
}

GlobalSampleAccumulationBuffer::~GlobalSampleAccumulationBuffer() = default;

void GlobalSampleAccumulationBuffer::increment_sample_count(const std::uint64_t n)
{
    // Atomic and without the mutex, so it doesn't wait for a clear or a development in progress.
    m_sample_count.fetch_add(n);
}

void GlobalSampleAccumulationBuffer::clear()
{
    // Waits for as long as others hold the mutex, since there is no abort switch to consult here.
    std::lock_guard<std::shared_timed_mutex> lock(m_mutex);

    m_sample_count.store(0);

    for (std::size_t i = 0, e = m_width * m_height * 3; i < e; ++i)
        m_sums[i].store(0.0, std::memory_order_relaxed);
}

void GlobalSampleAccumulationBuffer::store_samples(
    const std::size_t   sample_count,
    const Sample        samples[],
    IAbortSwitch&       abort_switch)
{
    while (true)
    {
        if (abort_switch.is_aborted())
            return;

        if (m_mutex.try_lock_shared_for(LockAttempt))
            break;
    }

    // Adopts the shared lock won in the loop instead of locking again, and releases it on every
    // way out.
    std::shared_lock<std::shared_timed_mutex> lock(m_mutex, std::adopt_lock);

    const std::int64_t width = static_cast<std::int64_t>(m_width);
    const std::int64_t height = static_cast<std::int64_t>(m_height);

    for (std::size_t i = 0; i < sample_count; ++i)
    {
        // The test also holds at i = 0; a batch of 10000 samples polls at 0, 4096 and 8192.
        // Samples added before an abort stay in the sums.
        if (i % AbortPollPeriod == 0 && abort_switch.is_aborted())
            return;

        const Sample& sample = samples[i];

        // Splats land anywhere a vertex projects: those off the frame are dropped.
        if (sample.m_x < 0 || sample.m_y < 0 || sample.m_x >= width || sample.m_y >= height)
            continue;

        // Three sums per pixel, row by row: in a frame 640 wide, pixel (3, 2) starts at (2 * 640 +
        // 3) * 3 = 3849. The bounds test above must come first, as it keeps this index inside the
        // array.
        std::atomic<double>* sums = &m_sums[(sample.m_y * width + sample.m_x) * 3];
        for (std::size_t c = 0; c < 3; ++c)
            atomic_add(sums[c], sample.m_color[c]);
    }
}

void GlobalSampleAccumulationBuffer::develop_to_frame(
    const Frame&        frame,
    IAbortSwitch&       abort_switch)
{
    while (true)
    {
        if (abort_switch.is_aborted())
            return;

        if (m_mutex.try_lock_for(LockAttempt))
            break;
    }

    std::lock_guard<std::shared_timed_mutex> lock(m_mutex, std::adopt_lock);

    const std::uint64_t count = m_sample_count.load();
    // With a count of 4, a sum of 2.0 develops to 0.5. A count of zero gives scale 0 instead of a
    // division by zero, so the pixels come out black with alpha 1.
    const double scale = count > 0 ? 1.0 / static_cast<double>(count) : 0.0;

    for_each_frame_tile(frame, abort_switch,
        [this, scale](Tile& tile, const std::size_t origin_x, const std::size_t origin_y, const AABB2u& rect)
        {
            develop_to_tile(tile, origin_x, origin_y, rect, scale);
        });
}

// Takes no lock itself; develop_to_frame calls it with the mutex held exclusively.
void GlobalSampleAccumulationBuffer::develop_to_tile(
    Tile&               tile,
    const std::size_t   origin_x,
    const std::size_t   origin_y,
    const AABB2u&       rect,
    const double        scale) const
{
    const std::size_t tile_width = tile.get_width();

    // The column test sits in the row loop's condition, so a rectangle empty in either direction
    // writes nothing.
    for (std::size_t y = rect.min[1]; y <= rect.max[1] && rect.min[0] <= rect.max[0]; ++y)
    {
        for (std::size_t x = rect.min[0]; x <= rect.max[0]; ++x)
        {
            const std::atomic<double>* sums = &m_sums[(y * m_width + x) * 3];
            const float color[4] =
            {
                static_cast<float>(sums[0].load(std::memory_order_relaxed) * scale),
                static_cast<float>(sums[1].load(std::memory_order_relaxed) * scale),
                static_cast<float>(sums[2].load(std::memory_order_relaxed) * scale),
                1.0f
            };
            // Sums are indexed by frame position, the tile by position from its origin: with
            // origin (64, 32) and tile width 64, frame pixel (70, 33) is tile pixel 6 + 1 * 64 =
            // 70. The rectangle must not start before the origin, or the unsigned subtraction
            // wraps.
            tile.set_pixel((x - origin_x) + (y - origin_y) * tile_width, color, 4);
        }
    }
}

}   // namespace renderer
