#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace foundation { class Image; }
namespace foundation { class Tile; }

namespace foundation
{

//
// In-place conversions of whole tiles and images between linear RGB and sRGB, with
// the fast transfer functions. Tiles of 3 channels hold colours, tiles of 4 channels
// premultiplied colours with alpha last; other tiles are left unchanged. Results are
// clamped to [0, 1]. The image forms create missing tiles, as zeros.
//

void convert_srgb_to_linear_rgb(Tile& tile);
void convert_linear_rgb_to_srgb(Tile& tile);

void convert_srgb_to_linear_rgb(Image& image);
void convert_linear_rgb_to_srgb(Image& image);

// The largest finite half float.
constexpr float MaxHalfFloat = 65504.0f;

// The image when its finite channel values all lie within the range of half floats;
// otherwise a copy of it, made in storage, with the values beyond that range clamped
// to its ends, +/-MaxHalfFloat, which a conversion to half floats would make infinite.
// Sets count to how many were clamped. NaNs and infinities are kept.
const Image& limit_to_half_float_range(const Image& image, std::unique_ptr<Image>& storage, std::size_t& count);

// True for the extensions of formats that store linear data: .exr, .tiff, .tif, .hdr.
bool is_linear_image_file_format(const std::string& path);

}   // namespace foundation
