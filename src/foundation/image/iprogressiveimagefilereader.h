#pragma once

#include "foundation/core/concepts/noncopyable.h"

#include <cstddef>

namespace foundation { class CanvasProperties; }
namespace foundation { class ImageAttributes; }
namespace foundation { class Tile; }

namespace foundation
{

// Interface of readers that hand out an image file one tile at a time.
class IProgressiveImageFileReader
  : public NonCopyable
{
  public:
    virtual ~IProgressiveImageFileReader() = default;

    virtual void open(const char* filename) = 0;
    virtual void close() = 0;
    virtual bool is_open() const = 0;

    virtual void read_canvas_properties(CanvasProperties& props) = 0;
    virtual void read_image_attributes(ImageAttributes& attrs) = 0;

    // A new tile owned by the caller.
    virtual Tile* read_tile(const std::size_t tile_x, const std::size_t tile_y) = 0;
};

}   // namespace foundation
