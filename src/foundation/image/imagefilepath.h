#pragma once

#include <string>

namespace foundation
{

// The name under which the image library may open the file: its absolute path, which
// no reader takes for a URL or a protocol. Throws ExceptionIOError naming the file for
// a URL ("http://...", also after a directory: "textures/http://...") and for something
// on disk that is no regular file (a directory, a device, a pipe): the image library is
// asked for files on disk only. A missing file is left for the image library to report.
std::string get_image_file_path_on_disk(const std::string& filename);

}   // namespace foundation
