/*
 * Finds the range of a per-pixel measure and repaints pixels with palette colours according to
 * where they fall in that range. The public functions come in pairs, one with a crop window and
 * one that supplies the full canvas, and end in two shared templates that take the measure as a
 * function. A typical run sets a palette, finds the minimum and maximum, then remaps with them.
 * Finding the range needs no palette, and remapping overwrites the values it measured, so the
 * range has to be found first.
 */
#include "foundation/image/colormap.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

#include <limits>

namespace foundation
{

namespace
{
    // Plain functions with a fixed signature, so they can be passed as the measure; luminance
    // itself is a template.
    float red(const Color3f& c) { return c.r; }
    float relative_luminance(const Color3f& c) { return luminance(c); }
}

// Needs 3 * entry_count floats in values and replaces any earlier palette.
void ColorMap::set_palette_from_array(const float* values, const std::size_t entry_count)
{
    m_palette.resize(entry_count);

    for (std::size_t i = 0; i < entry_count; ++i)
        m_palette[i] = Color3f(values[i * 3 + 0], values[i * 3 + 1], values[i * 3 + 2]);
}

void ColorMap::set_palette_from_image_file(const Image& image)
{
    const std::size_t width = image.properties().m_canvas_width;
    // Sized first, because the loop reads each pixel straight into its entry. Each column of row 0
    // becomes one entry.
    m_palette.resize(width);

    for (std::size_t i = 0; i < width; ++i)
        image.get_pixel(i, 0, m_palette[i]);
}

Color3f ColorMap::evaluate_palette(const float x) const
{
    const std::size_t n = m_palette.size();

    // Too short to interpolate: black, or the single colour.
    if (n < 2)
        return n == 0 ? Color3f(0.0f) : m_palette[0];

    // Outside [0, 1] the nearest end holds; a NaN reads as 0.
    const float v = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;

    // With 5 entries, 0.6 gives t = 2.4, i = 2 and f = 0.4, so 0.6 of entry 2 plus 0.4 of entry 3.
    // The cap on i keeps i + 1 inside the palette: 1.0 gives t = 4, i = 3 and f = 1, which is
    // exactly entry 4.
    const float t = v * static_cast<float>(n - 1);
    const std::size_t ti = static_cast<std::size_t>(t);
    const std::size_t i = ti < n - 2 ? ti : n - 2;
    const float f = t - static_cast<float>(i);

    return (1.0f - f) * m_palette[i] + f * m_palette[i + 1];
}

AABB2u ColorMap::get_full_crop_window(const Image& image)
{
    const CanvasProperties& props = image.properties();

    // The upper corner is the last pixel, not one past it, as the loops over a window include both
    // ends.
    return AABB2u(
        Vector2u(0, 0),
        Vector2u(props.m_canvas_width - 1, props.m_canvas_height - 1));
}

template <typename Measure>
void ColorMap::find_min_max(const Image& image, const AABB2u& crop_window, float& min_val, float& max_val, Measure measure)
{
    // Both limits start at the opposite extreme, so the first number met replaces them. A NaN
    // fails both comparisons and is skipped; if nothing but NaN is met, min_val stays above
    // max_val.
    min_val = std::numeric_limits<float>::max();
    max_val = -std::numeric_limits<float>::max();

    for (std::size_t y = crop_window.min[1]; y <= crop_window.max[1]; ++y)
    {
        for (std::size_t x = crop_window.min[0]; x <= crop_window.max[0]; ++x)
        {
            Color3f c;
            image.get_pixel(x, y, c);

            const float v = measure(c);
            if (v < min_val)
                min_val = v;
            if (v > max_val)
                max_val = v;
        }
    }
}

template <typename Measure>
void ColorMap::remap(Image& image, const AABB2u& crop_window, const float min_val, const float max_val, Measure measure) const
{
    const CanvasProperties& props = image.properties();
    // A range of zero would mean dividing by zero, so the whole window takes the value 0 and with
    // it the first palette entry.
    const bool constant = max_val == min_val;
    const float range = max_val - min_val;

    for (std::size_t y = crop_window.min[1]; y <= crop_window.max[1]; ++y)
    {
        for (std::size_t x = crop_window.min[0]; x <= crop_window.max[0]; ++x)
        {
            float v = 0.0f;

            if (!constant)
            {
                Color3f c;
                image.get_pixel(x, y, c);

                // A division, not a product with the reciprocal, so that the maximum maps
                // to exactly 1 and takes the palette's last color.
                v = (measure(c) - min_val) / range;
                // A NaN passes through this clamp and is turned into 0 by evaluate_palette.
                v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
            }

            // Splits the canvas position into a tile and a pixel within it: with tiles 32 wide, x
            // = 70 is column 6 of tile 2.
            image.tile(x / props.m_tile_width, y / props.m_tile_height).set_pixel(
                x % props.m_tile_width, y % props.m_tile_height, evaluate_palette(v));
        }
    }
}

void ColorMap::find_min_max_red_channel(const Image& image, const AABB2u& crop_window, float& min_val, float& max_val)
{
    find_min_max(image, crop_window, min_val, max_val, red);
}

void ColorMap::find_min_max_red_channel(const Image& image, float& min_val, float& max_val)
{
    find_min_max_red_channel(image, get_full_crop_window(image), min_val, max_val);
}

void ColorMap::find_min_max_relative_luminance(const Image& image, const AABB2u& crop_window, float& min_val, float& max_val)
{
    find_min_max(image, crop_window, min_val, max_val, relative_luminance);
}

void ColorMap::find_min_max_relative_luminance(const Image& image, float& min_val, float& max_val)
{
    find_min_max_relative_luminance(image, get_full_crop_window(image), min_val, max_val);
}

void ColorMap::remap_red_channel(Image& image, const AABB2u& crop_window, const float min_val, const float max_val) const
{
    remap(image, crop_window, min_val, max_val, red);
}

void ColorMap::remap_red_channel(Image& image, const float min_val, const float max_val) const
{
    remap_red_channel(image, get_full_crop_window(image), min_val, max_val);
}

void ColorMap::remap_relative_luminance(Image& image, const AABB2u& crop_window, const float min_val, const float max_val) const
{
    remap(image, crop_window, min_val, max_val, relative_luminance);
}

void ColorMap::remap_relative_luminance(Image& image, const float min_val, const float max_val) const
{
    remap_relative_luminance(image, get_full_crop_window(image), min_val, max_val);
}

}   // namespace foundation
