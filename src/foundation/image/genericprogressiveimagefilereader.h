#pragma once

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
// A file is read only by the reader of the format its extension names. What a file
// declares is checked before any pixel is read: a subimage whose tile (whole image,
// without tiles) would take more than the maximum tile size is refused, at open and
// at choose_subimage, with ExceptionImageTooLarge naming the file; OpenEXR files are
// checked against their own size first (exrfilecheck.h).
//

class GenericProgressiveImageFileReader
  : public IProgressiveImageFileReader
{
  public:
    // 4 GiB: room for a 16384 x 16384 image of three float channels.
    static constexpr std::uint64_t DefaultMaxTileSize = std::uint64_t(1) << 32;

    explicit GenericProgressiveImageFileReader(
        Logger*             logger = nullptr,
        const std::uint64_t max_tile_size = DefaultMaxTileSize);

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
