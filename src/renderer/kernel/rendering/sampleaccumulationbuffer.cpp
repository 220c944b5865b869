/*
 * Walks the tiles of a frame's image row by row on the calling thread and hands each to a callback
 * with its place in the image.
 */
#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"

#include "renderer/modeling/frame/frame.h"

#include "foundation/image/canvasproperties.h"
#include "foundation/image/image.h"
#include "foundation/image/tile.h"
#include "foundation/math/vector.h"
#include "foundation/utility/job/iabortswitch.h"

using namespace foundation;

namespace renderer
{

void SampleAccumulationBuffer::for_each_frame_tile(
    const Frame&                frame,
    IAbortSwitch&               abort_switch,
    const DevelopTile&          develop)
{
    Image& image = frame.image();
    const CanvasProperties& props = image.properties();

    for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
    {
        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
        {
            // Tested before every tile, so from here an abort takes effect between tiles and the
            // remaining ones are left untouched.
            if (abort_switch.is_aborted())
                return;

            const std::size_t origin_x = tx * props.m_tile_width;
            const std::size_t origin_y = ty * props.m_tile_height;

            // The crop box is tile-local, so the origin shifts it: with 64-pixel tiles, tile 2
            // starts at x = 128 and local column 3 becomes 131.
            const AABB2u crop_box = frame.get_tile_crop_box(tx, ty);
            const Vector2u origin(origin_x, origin_y);
            const AABB2u rect(crop_box.min + origin, crop_box.max + origin);

            develop(image.tile(tx, ty), origin_x, origin_y, rect);
        }
    }
}

}   // namespace renderer
