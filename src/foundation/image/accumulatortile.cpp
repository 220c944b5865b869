/*
 * Sums samples into float pixels whose first channel is a sample count, so dividing the other
 * channels by it gives the mean. Both add functions share the crop test and pixel layout, and
 * differ in whether concurrent calls may touch the same pixel. Call clear() before the first
 * sample.
 */
#include "foundation/image/accumulatortile.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace foundation
{

namespace
{
    // Lock-free float addition: retry the compare-and-swap with the bits it returns.
    void atomic_float_add(float* target, const float value)
    {
        static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(float), "atomic floats need 32 bits");
        auto* bits = reinterpret_cast<std::atomic<std::uint32_t>*>(target);

        std::uint32_t expected = bits->load(std::memory_order_relaxed);
        for (;;)
        {
            float current;
            std::memcpy(&current, &expected, sizeof(current));

            const float sum = current + value;
            std::uint32_t desired;
            std::memcpy(&desired, &sum, sizeof(desired));

            // On failure, expected receives the value now stored. If a thread adding 1 read 2 but
            // finds 5, it retries and stores 6.
            if (bits->compare_exchange_weak(expected, desired, std::memory_order_relaxed))
                return;
        }
    }
}

AccumulatorTile::AccumulatorTile(
    const std::size_t   width,
    const std::size_t   height,
    const std::size_t   channel_count)
  : AccumulatorTile(
        width,
        height,
        channel_count,
        AABB2u(Vector2u(0, 0), Vector2u(width - 1, height - 1)))
{
}

// One channel is added for the count: 3 requested channels give 4 floats per pixel.
AccumulatorTile::AccumulatorTile(
    const std::size_t   width,
    const std::size_t   height,
    const std::size_t   channel_count,
    const AABB2u&       crop_window)
  : Tile(width, height, channel_count + 1, PixelFormatFloat)
  , m_crop_window(crop_window)
{
}

void AccumulatorTile::clear()
{
    std::memset(m_pixel_array, 0, m_array_size);
}

void AccumulatorTile::add(const Vector2u& pi, const float* values)
{
    if (!is_inside(pi))
        return;

    float* p = reinterpret_cast<float*>(pixel(pi[0], pi[1]));
    p[0] += 1.0f;

    // Here m_channel_count includes the count channel, so values must hold one float fewer.
    for (std::size_t i = 0; i < m_channel_count - 1; ++i)
        p[i + 1] += values[i];
}

void AccumulatorTile::atomic_add(const Vector2u& pi, const float* values)
{
    if (!is_inside(pi))
        return;

    float* p = reinterpret_cast<float*>(pixel(pi[0], pi[1]));
    atomic_float_add(&p[0], 1.0f);

    for (std::size_t i = 0; i < m_channel_count - 1; ++i)
        atomic_float_add(&p[i + 1], values[i]);
}

}   // namespace foundation
