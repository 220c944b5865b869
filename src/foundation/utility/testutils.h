#pragma once

#include <string>

namespace foundation { class Image; }

namespace foundation
{

// Replace contents with every character of a text file; false if it cannot be opened.
bool load_text_file(const std::string& filename, std::string& contents);

// True when both files load and are identical byte for byte.
bool compare_text_files(const std::string& filename1, const std::string& filename2);

// Same canvas size and channel count, and every channel of every pixel equal within
// eps relatively (absolutely against zero). Images have at most 4 channels.
bool are_images_feq(const Image& image1, const Image& image2, const float eps);

}   // namespace foundation
