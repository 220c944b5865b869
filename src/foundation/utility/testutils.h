#pragma once

#include <string>

namespace foundation
{

// Replace contents with every character of a text file; false if it cannot be opened.
bool load_text_file(const std::string& filename, std::string& contents);

// True when both files load and are identical byte for byte.
bool compare_text_files(const std::string& filename1, const std::string& filename2);

}   // namespace foundation
