#pragma once

#include "foundation/image/color.h"
#include "foundation/math/aabb.h"

#include <cstddef>
#include <vector>

namespace foundation { class Image; }

namespace foundation
{

//
// Turns a scalar measured per pixel (the red channel or the relative luminance)
// into a false colour taken from a palette of linear RGB colours, value 0 at the
// first entry and value 1 at the last. An empty palette gives black, a palette of
// one entry that colour.
// Crop windows are inclusive pixel boxes.
//

class ColorMap
{
  public:
    void set_palette_from_array(const float* values, const std::size_t entry_count);

    // The first row of the image, first three channels (decode sRGB palettes first).
    void set_palette_from_image_file(const Image& image);

    // Values outside [0, 1] give the colour of the nearest end, a NaN the first colour.
    Color3f evaluate_palette(const float x) const;

    static AABB2u get_full_crop_window(const Image& image);

    static void find_min_max_red_channel(const Image& image, const AABB2u& crop_window, float& min_val, float& max_val);
    static void find_min_max_red_channel(const Image& image, float& min_val, float& max_val);

    static void find_min_max_relative_luminance(const Image& image, const AABB2u& crop_window, float& min_val, float& max_val);
    static void find_min_max_relative_luminance(const Image& image, float& min_val, float& max_val);

    // Replace the colour of every pixel of the window; other channels keep their values.
    void remap_red_channel(Image& image, const AABB2u& crop_window, const float min_val, const float max_val) const;
    void remap_red_channel(Image& image, const float min_val, const float max_val) const;

    void remap_relative_luminance(Image& image, const AABB2u& crop_window, const float min_val, const float max_val) const;
    void remap_relative_luminance(Image& image, const float min_val, const float max_val) const;

  private:
    std::vector<Color3f> m_palette;

    template <typename Measure>
    static void find_min_max(const Image& image, const AABB2u& crop_window, float& min_val, float& max_val, Measure measure);

    template <typename Measure>
    void remap(Image& image, const AABB2u& crop_window, const float min_val, const float max_val, Measure measure) const;
};

}   // namespace foundation
