/*
 * Opens a progressive reader, sizes an Image from the canvas properties it reports, and hands
 * every tile to that image before closing. An exception at any step unwinds both the image and the
 * reader, whose destructor closes the file.
 */
#include "foundation/image/genericimagefilereader.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"

#include <memory>

namespace foundation
{

Image* GenericImageFileReader::read(const char* filename, ImageAttributes* image_attributes)
{
    GenericProgressiveImageFileReader reader;
    reader.open(filename);

    CanvasProperties props;
    reader.read_canvas_properties(props);

    if (image_attributes != nullptr)
        reader.read_image_attributes(*image_attributes);

    std::unique_ptr<Image> image(
        new Image(
            props.m_canvas_width,
            props.m_canvas_height,
            props.m_tile_width,
            props.m_tile_height,
            props.m_channel_count,
            props.m_pixel_format));

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
            image->set_tile(tx, ty, reader.read_tile(tx, ty));
    }

    reader.close();

    // Ownership passes to the caller only here; until then the unique_ptr frees a half-filled
    // image if a tile read throws.
    return image.release();
}

}   // namespace foundation
