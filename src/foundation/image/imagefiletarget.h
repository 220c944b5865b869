#pragma once

#include <string>

namespace foundation
{

// Tells, before anything is rendered, whether an image file could be written at the
// path by the generic image file writer: the file name has an extension, a writer
// exists for it, nothing but a file stands at the path, and the nearest existing
// directory above it is a directory the process may create files in (missing
// directories below it are created when the file is written). Otherwise false, with
// the reason in a few words. Nothing is created or written.
bool can_write_image_file(const std::string& filepath, std::string& reason);

}   // namespace foundation
