#pragma once

#include <string>

namespace foundation
{

// The image library's error text, or the fallback when it gave none, naming the file
// when the text does not already.
std::string image_file_error_text(const std::string& text, const std::string& filename, const char* fallback);

}   // namespace foundation
