#pragma once

namespace foundation { class APIString; }

namespace renderer
{

// Converts an image into a tiled, mip-mapped texture file with OpenImageIO. out_depth
// is "sint8", "uint8", "uint16", "sint16", "half" or "float"; "default" (or any other
// name) keeps the input's data type. Returns false with OpenImageIO's messages in
// error_msg on failure; error_msg is left untouched on success.
bool oiio_make_texture(
    const char*             in_filepath,
    const char*             out_filepath,
    const char*             in_colorspace,
    const char*             out_depth,
    foundation::APIString&  error_msg);

}   // namespace renderer
