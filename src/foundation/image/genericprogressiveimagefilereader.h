#pragma once

#include "foundation/image/imagefilecheck.h"
#include "foundation/image/iprogressiveimagefilereader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace foundation { class Logger; }

namespace foundation
{

//
// Reads image files through OpenImageIO one tile at a time, keeping the file's own
// tiling, or the whole image as one tile when the file has none. Pixels come in the
// file's own type. Open failures and read failures throw ExceptionIOError, pixel
// types without a pixel format ExceptionUnsupportedImageFormat. The attributes of a
// subimage carry its name, when it has one, under "name".
//
// Files are opened and checked by open_image_file (imagefilecheck.h): only by the
// reader of the format their extension names, refused when a tile (the whole image,
// without tiles) would take more than the maximum tile size (ExceptionImageTooLarge)
// or all their subimages and levels more than the maximum image size, before any
// pixel is read.
//

class GenericProgressiveImageFileReader
  : public IProgressiveImageFileReader
{
  public:
    static constexpr std::uint64_t DefaultMaxTileSize = ImageFileLimits::DefaultMaxTileSize;
    static constexpr std::uint64_t DefaultMaxImageSize = ImageFileLimits::DefaultMaxImageSize;

    explicit GenericProgressiveImageFileReader(
        Logger*             logger = nullptr,
        const std::uint64_t max_tile_size = DefaultMaxTileSize,
        const std::uint64_t max_image_size = DefaultMaxImageSize);

    ~GenericProgressiveImageFileReader() override;

    void open(const char* filename) override;
    void close() override;
    bool is_open() const override;

    void read_canvas_properties(CanvasProperties& props) override;
    void read_image_attributes(ImageAttributes& attrs) override;

    Tile* read_tile(const std::size_t tile_x, const std::size_t tile_y) override;

    // The channel names of the chosen subimage, in order.
    std::vector<std::string> read_channel_names() const;

    // The tile must have the size of that tile, the channel count and the pixel format;
    // a tile of another layout is refused with ExceptionIOError.
    void read_tile(const std::size_t tile_x, const std::size_t tile_y, Tile* output_tile);

    // Moves to a subimage at mip level 0; false (properties unchanged) when impossible.
    bool choose_subimage(const std::size_t subimage);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}   // namespace foundation
