/*
 * Settles on one message first, then appends the file name if absent.
 */
#include "foundation/image/imagefileerror.h"

namespace foundation
{

std::string image_file_error_text(const std::string& text, const std::string& filename, const char* fallback)
{
    std::string result = text.empty() ? std::string(fallback) : text;

    // An empty filename is found at position 0, so nothing is appended.
    if (result.find(filename) == std::string::npos)
        result += " (file \"" + filename + "\")";

    return result;
}

}   // namespace foundation
