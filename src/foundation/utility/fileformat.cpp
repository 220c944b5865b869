/*
 * Splits a lower-case extension off a file name and raises the error for an unsupported one.
 */
#include "foundation/utility/fileformat.h"

#include "foundation/core/exceptions/exceptionunsupportedfileformat.h"

#include <algorithm>
#include <cctype>

namespace foundation
{

std::string get_lowercase_extension(const std::string& filename)
{
    const std::size_t slash = filename.find_last_of('/');
    const std::size_t name_begin = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = filename.find_last_of('.');

    // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the name
    // begins at 4, so the result is empty.
    if (dot == std::string::npos || dot < name_begin)
        return std::string();

    std::string extension = filename.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });

    return extension;
}

void throw_unsupported_file_format(const std::string& filename)
{
    throw ExceptionUnsupportedFileFormat(filename.c_str());
}

}   // namespace foundation
