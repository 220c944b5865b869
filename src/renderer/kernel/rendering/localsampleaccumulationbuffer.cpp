/*
 * Accumulates colour samples in a pyramid of ever coarser images and develops one of them to the
 * frame. store_samples() registers as a storer, adds its batch to the levels from 0 up to the
 * current one, then lowers the current level once a finer one has had enough samples.
 * develop_to_frame() reads the current level and divides its colour sums by the weights. clear()
 * shuts the entry gate, waits for the registered storers to leave and starts again at the coarsest
 * level.
 */
#include "renderer/kernel/rendering/localsampleaccumulationbuffer.h"

#include "renderer/modeling/frame/frame.h"

#include "foundation/image/accumulatortile.h"
#include "foundation/image/tile.h"
#include "foundation/math/scalar.h"
#include "foundation/platform/thread.h"
#include "foundation/utility/job/iabortswitch.h"

#include <algorithm>
#include <cstring>

using namespace foundation;

namespace renderer
{

namespace
{
    // Storers poll the abort switch once per this many samples.
    const std::size_t AbortPollPeriod = 4096;

    // A float that other threads add to atomically (see foundation::AccumulatorTile).
    float load_relaxed(const float& value)
    {
        // Relaxed order is enough to read one float whole. It does not tie channels together, so a
        // pixel's weight and colours may come from different moments.
        const std::uint32_t bits = __atomic_load_n(reinterpret_cast<const std::uint32_t*>(&value), __ATOMIC_RELAXED);
        float result;
        std::memcpy(&result, &bits, sizeof(result));
        return result;
    }

    std::size_t to_level(const std::size_t x, const float scale)
    {
        // Truncates: at scale 0.25, columns 4 to 7 all land in level column 1.
        return static_cast<std::size_t>(static_cast<float>(x) * scale);
    }
}

LocalSampleAccumulationBuffer::LocalSampleAccumulationBuffer(
    const std::size_t   width,
    const std::size_t   height,
    const AABB2u&       crop_window)
  : m_width(width)
  , m_height(height)
  , m_crop_window(crop_window)
  , m_active_storers(0)
  , m_current_level(0)
{
    // Halving stops at 32 on each axis: 1920 x 1080 is followed by 960 x 540, 480 x 270, 240 x
    // 135, 120 x 67, 60 x 33 and 32 x 32, seven levels in all. An image of at most 32 x 32 has
    // level 0 only.
    std::size_t w = width, h = height;

    while (true)
    {
        const Vector2f scale(
            static_cast<float>(w) / static_cast<float>(width),
            static_cast<float>(h) / static_cast<float>(height));

        m_levels.emplace_back(new AccumulatorTile(w, h, 4));
        m_level_scales.push_back(scale);

        // A level holds once the pixels that the crop window covers on it have, on
        // average, one sample each; with a small crop window, counting the whole level
        // would leave the final image at a coarse level.
        const std::size_t covered_w = to_level(crop_window.max[0], scale[0]) - to_level(crop_window.min[0], scale[0]) + 1;
        // The crop bounds are inclusive, hence the + 1: rows 100 to 299 at scale 0.5 cover level
        // rows 50 to 149, which is 100 rows.
        const std::size_t covered_h = to_level(crop_window.max[1], scale[1]) - to_level(crop_window.min[1], scale[1]) + 1;
        m_level_targets.push_back(static_cast<std::int64_t>(covered_w * covered_h));

        if (w <= 32 && h <= 32)
            break;

        w = std::max<std::size_t>(32, w / 2);
        h = std::max<std::size_t>(32, h / 2);
    }

    // Atomics can be neither copied nor moved, so they live in a plain array. clear() gives them
    // their values and needs the levels and targets complete.
    m_remaining_samples.reset(new std::atomic<std::int64_t>[m_levels.size()]);

    clear();
}

LocalSampleAccumulationBuffer::~LocalSampleAccumulationBuffer() = default;

std::size_t LocalSampleAccumulationBuffer::get_level_count() const
{
    return m_levels.size();
}

Vector2u LocalSampleAccumulationBuffer::get_level_size(const std::size_t level) const
{
    return Vector2u(m_levels[level]->get_width(), m_levels[level]->get_height());
}

std::size_t LocalSampleAccumulationBuffer::get_current_level() const
{
    return static_cast<std::size_t>(m_current_level.load());
}

bool LocalSampleAccumulationBuffer::lock(std::mutex& mutex, const std::uint32_t sleep_ms, IAbortSwitch& abort_switch)
{
    // The mutex is tried before the switch is looked at, so a free mutex is taken even when the
    // switch is set. On true the caller holds the mutex and has to release it.
    while (!mutex.try_lock())
    {
        foundation::sleep(sleep_ms);

        if (abort_switch.is_aborted())
            return false;
    }

    return true;
}

void LocalSampleAccumulationBuffer::wait_for_storers()
{
    while (m_active_storers.load() != 0)
        foundation::sleep(5);
}

void LocalSampleAccumulationBuffer::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Storers do not take the mutex again once registered, so waiting with it held cannot
    // deadlock, and no new storer can register until the levels are reset.
    wait_for_storers();

    m_sample_count.store(0);

    for (std::size_t i = 0; i < m_levels.size(); ++i)
    {
        m_levels[i]->clear();
        m_remaining_samples[i].store(m_level_targets[i]);
    }

    m_current_level.store(static_cast<std::int32_t>(m_levels.size() - 1));
}

void LocalSampleAccumulationBuffer::store_samples(
    const std::size_t   sample_count,
    const Sample        samples[],
    IAbortSwitch&       abort_switch)
{
    if (!lock(m_mutex, 1, abort_switch))
        return;

    // Registering under the mutex means that clear() either sees this storer and waits for it, or
    // has finished before it enters.
    ++m_active_storers;
    m_mutex.unlock();

    // Taken once: if another storer lowers the current level meanwhile, this batch merely feeds
    // some coarser levels too.
    const std::int32_t level_count = m_current_level.load() + 1;
    std::size_t position = 0;

    for (std::int32_t i = 0; i < level_count; ++i)
    {
        AccumulatorTile& level = *m_levels[i];
        const Vector2f& scale = m_level_scales[i];

        for (std::size_t j = 0; j < sample_count; ++j, ++position)
        {
            // The position runs on across the levels, so the polls stay evenly spaced however
            // small the batch is.
            if (position % AbortPollPeriod == 0 && abort_switch.is_aborted())
            {
                // Without this, an aborted storer would keep clear() waiting for ever.
                --m_active_storers;
                return;
            }

            const Sample& sample = samples[j];
            if (sample.m_x < 0 || sample.m_y < 0)
                continue;

            level.atomic_add(
                Vector2u(
                    to_level(static_cast<std::size_t>(sample.m_x), scale[0]),
                    to_level(static_cast<std::size_t>(sample.m_y), scale[1])),
                &sample.m_color[0]);
        }
    }

    --m_active_storers;
    m_sample_count.fetch_add(sample_count);

    const std::int32_t current_level = m_current_level.load();
    if (current_level == 0)
        return;

    // The counters are signed because they may pass below zero. For an uncropped 256 x 256 frame
    // the targets are 65536, 16384, 4096 and 1024; a first batch of 5000 samples leaves 4096 -
    // 5000 = -904 on level 2, and the current level goes from 3 to 2.
    for (std::int32_t i = 0; i <= current_level; ++i)
        m_remaining_samples[i].fetch_sub(static_cast<std::int64_t>(sample_count));

    std::int32_t expected = m_current_level.load();
    if (expected == 0)
        return;

    // Finest level first, so one large batch can skip several levels.
    for (std::int32_t i = 0; i < expected; ++i)
    {
        if (m_remaining_samples[i].load() <= 0)
        {
            // A level that another thread chose meanwhile stands.
            m_current_level.compare_exchange_strong(expected, i);
            return;
        }
    }
}

void LocalSampleAccumulationBuffer::develop_to_frame(
    const Frame&        frame,
    IAbortSwitch&       abort_switch)
{
    if (!lock(m_develop_mutex, 5, abort_switch))
        return;

    // lock() has already taken the mutex; the guard adopts it, to release it on return or
    // exception.
    std::lock_guard<std::mutex> lock(m_develop_mutex, std::adopt_lock);

    // Read once, so that all tiles of this development come from the same level.
    const AccumulatorTile& level = *m_levels[m_current_level.load()];
    for_each_frame_tile(frame, abort_switch,
        [this, &level](Tile& tile, const std::size_t origin_x, const std::size_t origin_y, const AABB2u& rect)
        {
            develop_to_tile(tile, m_width, m_height, level, origin_x, origin_y, rect);
        });
}

void LocalSampleAccumulationBuffer::develop_to_tile(
    Tile&                   tile,
    const std::size_t       image_width,
    const std::size_t       image_height,
    const AccumulatorTile&  level,
    const std::size_t       origin_x,
    const std::size_t       origin_y,
    const AABB2u&           rect)
{
    // Bounds are inclusive, so an empty rectangle has its minimum above its maximum. One that is
    // empty on y alone falls through the row loop.
    if (rect.min[0] > rect.max[0])
        return;

    const std::size_t level_width = level.get_width();
    const std::size_t level_height = level.get_height();
    const std::size_t tile_width = tile.get_width();

    // Where the image is an exact power-of-two multiple of the level, a shift maps
    // columns; either way each level pixel's colour is computed once per run.
    const bool shifted =
        image_width % level_width == 0 && is_pow2(image_width / level_width);
    // From 1920 to 480 columns the ratio is 4 and the shift 2, so column 7 reads level column 1.
    // From 1920 to 32 the ratio is 60, no power of two, and the division is used.
    const std::size_t shift = shifted ? log2_int(image_width / level_width) : 0;

    for (std::size_t y = rect.min[1]; y <= rect.max[1]; ++y)
    {
        const std::size_t level_y = y * level_height / image_height;

        // No level column has this value, so the first pixel of each row computes its colour
        // instead of reusing one from the row above.
        std::size_t previous_level_x = ~std::size_t(0);
        float color[4] = { 0.0f, 0.0f, 0.0f, 0.0f };

        for (std::size_t x = rect.min[0]; x <= rect.max[0]; ++x)
        {
            const std::size_t level_x = shifted ? x >> shift : x * level_width / image_width;

            if (level_x != previous_level_x)
            {
                // Storers may be adding to this pixel: its channels are read atomically.
                const float* p = reinterpret_cast<const float*>(level.pixel(level_x, level_y));
                const float weight = load_relaxed(p[0]);
                // A pixel without samples has weight zero and develops to zero in all four
                // channels, not to a division by zero.
                const float scale = weight > 0.0f ? 1.0f / weight : 0.0f;

                for (std::size_t c = 0; c < 4; ++c)
                    color[c] = load_relaxed(p[c + 1]) * scale;

                previous_level_x = level_x;
            }

            // Tile pixels are indexed row by row from the tile's own corner: with the origin at
            // column 64, image column 70 is tile column 6.
            tile.set_pixel((x - origin_x) + (y - origin_y) * tile_width, color, 4);
        }
    }
}

}   // namespace renderer
