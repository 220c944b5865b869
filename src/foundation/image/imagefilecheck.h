#pragma once

#include <OpenImageIO/oiioversion.h>

#include <cstdint>
#include <memory>
#include <string>

OIIO_NAMESPACE_BEGIN
class ImageInput;
OIIO_NAMESPACE_END

namespace foundation
{

//
// Opens image files from strangers so that what a reader allocates follows from what
// the file holds. The format is the one the file's extension names, and only that
// format's reader reads the file (OpenImageIO would otherwise hand a file its reader
// refuses to every other reader). Only the formats whose claims are checked are read:
// OpenEXR, PNG, JPEG, TIFF, Radiance HDR, Targa, BMP, GIF, DPX and PNM; any other
// extension is refused naming the file and the format.
//
// Before the reader sees the file, the headers of the formats whose readers allocate
// what they declare as they open (OpenEXR, GIF, DPX, JPEG, BMP) are checked against
// the file's size, and the directories of a TIFF file, which its reader walks from the
// file's start at each, are counted (at most 64). Once it is open, every subimage (at
// most 1024) and mip level (at most 64 a subimage) is measured: where a format cannot
// compress beyond a known ratio the pixels must fit in what the file holds at that
// ratio; their pixels together, counted in whole tiles and at 16 bytes a pixel at
// least (what the renderer builds over them), may take at most max_image_size bytes; a
// tile may take at most max_tile_size (ExceptionImageTooLarge).
// Other refusals throw ExceptionIOError; every message names the file and the reason,
// and a file the reader cannot open gives the reader's own message.
//
// Thread safety: the functions may be called from any thread.
//

struct ImageFileLimits
{
    // 1 GiB: the pixels of every subimage and level of one file, 64 million pixels.
    static constexpr std::uint64_t DefaultMaxImageSize = std::uint64_t(1) << 30;

    // 4 GiB: room for a 16384 x 16384 image of three float channels.
    static constexpr std::uint64_t DefaultMaxTileSize = std::uint64_t(1) << 32;

    std::uint64_t   m_max_image_size = DefaultMaxImageSize;
    std::uint64_t   m_max_tile_size = DefaultMaxTileSize;
};

// The reader of the file at that path (on disk, as get_image_file_path_on_disk gives
// it), open at subimage 0 and mip level 0 once every check has passed. Error texts
// name the file as filename.
std::unique_ptr<OIIO::ImageInput> open_image_file(
    const std::string&      path,
    const std::string&      filename,
    const ImageFileLimits&  limits = ImageFileLimits());

// The same checks, the file closed again: for files that another part of OpenImageIO
// (its texture system) opens afterwards. Only the extension's reader is tried by any
// part of OpenImageIO once this or open_image_file has been called.
void check_image_file(const std::string& path, const ImageFileLimits& limits = ImageFileLimits());

// True when the file is of a format that the file name's extension names and that
// open_image_file reads, as that format's reader tells from the bytes it begins with
// (OpenImageIO's valid_file()): an image that the reader reads, whatever its size. The
// bytes are read at path, which may name the same file as filename another way (an
// open descriptor's /proc/self/fd entry). The path must not lead to a named pipe or a
// device, whose open would block or act.
bool is_image_file(const std::string& filename, const std::string& path);

}   // namespace foundation
