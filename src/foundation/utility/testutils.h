#pragma once

#include "foundation/math/vector.h"

#include <cstddef>
#include <string>
#include <vector>

namespace foundation { class Image; }

namespace foundation
{

// Replace contents with every character of a text file; false if it cannot be opened.
bool load_text_file(const std::string& filename, std::string& contents);

// True when both files load and are identical byte for byte.
bool compare_text_files(const std::string& filename1, const std::string& filename2);

// Same canvas size and channel count, and every channel of every pixel equal within
// eps relatively (absolutely against zero).
bool are_images_feq(const Image& image1, const Image& image2, const float eps);

// Rescales the points into the unit square: 80% of it along their larger extent,
// centred, aspect ratio kept. An empty vector is left alone.
void fit_point_cloud_to_image(std::vector<Vector2d>& points);

// White dots on opaque black at positions in the unit square, written in the
// format of the file name's extension; lets the image writer's exceptions through.
void write_point_cloud_image(
    const std::string&              filename,
    const std::size_t               width,
    const std::size_t               height,
    const std::vector<Vector2d>&    points);

void write_point_cloud_image(
    const std::string&              filename,
    const std::vector<Vector2d>&    points);

}   // namespace foundation
