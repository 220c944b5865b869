/*
 * Reads an image tile by tile through OpenImageIO, presenting an untiled image as a single tile of
 * canvas size. Opening a file or choosing a subimage passes the library's spec through
 * read_spec(), which sets the canvas properties that the later calls rely on. The public
 * read_tile() methods size or verify the destination tile, then Impl fetches the pixels in the
 * file's own type. A file must be open before attributes, channel names, subimages or tiles are
 * requested.
 */
#include "foundation/image/genericprogressiveimagefilereader.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/exceptionunsupportedimageformat.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/image/imagefileerror.h"
#include "foundation/image/imagefilepath.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/tostring.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // Signed integers share the unsigned format of the same width, so a tile has the byte size of
    // the pixels read into it. Types without an equivalent, such as 64-bit integers, throw.
    PixelFormat to_pixel_format(const OIIO::TypeDesc& type)
    {
        switch (type.basetype)
        {
          case OIIO::TypeDesc::UINT8:
          case OIIO::TypeDesc::INT8: return PixelFormatUInt8;
          case OIIO::TypeDesc::UINT16:
          case OIIO::TypeDesc::INT16: return PixelFormatUInt16;
          case OIIO::TypeDesc::UINT32:
          case OIIO::TypeDesc::INT32: return PixelFormatUInt32;
          case OIIO::TypeDesc::HALF: return PixelFormatHalf;
          case OIIO::TypeDesc::FLOAT: return PixelFormatFloat;
          case OIIO::TypeDesc::DOUBLE: return PixelFormatDouble;
          default: throw ExceptionUnsupportedImageFormat();
        }
    }

    std::string read_error_text(const std::string& text, const std::string& filename)
    {
        return image_file_error_text(text, filename, "failed to read image file");
    }
}

struct GenericProgressiveImageFileReader::Impl
{
    Logger*                             m_logger;
    ImageFileLimits                     m_limits;
    std::string                         m_filename;
    std::unique_ptr<OIIO::ImageInput>   m_input;
    bool                                m_supports_random_access;
    bool                                m_is_tiled;
    CanvasProperties                    m_props;

    void open()
    {
        // Drops the previous input first, so that is_open() returns false if anything below
        // throws.
        m_input.reset();

        // Refuses URLs and what is not a regular file before anything reads it.
        const std::string path = get_image_file_path_on_disk(m_filename);

        // The limits apply each time, including when read_tile() opens the same file again;
        // m_filename is kept for that purpose.
        m_input = open_image_file(path, m_filename, m_limits);

        m_supports_random_access = m_input->supports("random_access") != 0;

        // A file refused for what it declares is not kept open.
        try
        {
            read_spec(m_input->spec());
        }
        catch (const ExceptionIOError&)
        {
            m_input.reset();
            throw;
        }
    }

    // Computes everything that can be refused before assigning the members, so a spec that is
    // rejected leaves the earlier properties in place.
    void read_spec(const OIIO::ImageSpec& spec)
    {
        // Zero and negative sizes must be stopped here, because the conversions to size_t below
        // would turn -1 into an enormous dimension.
        if (spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0)
            throw ExceptionIOError(read_error_text("invalid image dimensions", m_filename).c_str());

        const bool is_tiled = spec.tile_width >= 1 && spec.tile_height >= 1 && spec.tile_depth >= 1;
        const PixelFormat pixel_format = to_pixel_format(spec.format);

        m_is_tiled = is_tiled;
        // An untiled image gets a tile as large as its canvas, and therefore a grid of one tile at
        // (0, 0).
        m_props = CanvasProperties(
            static_cast<std::size_t>(spec.width),
            static_cast<std::size_t>(spec.height),
            static_cast<std::size_t>(is_tiled ? spec.tile_width : spec.width),
            static_cast<std::size_t>(is_tiled ? spec.tile_height : spec.height),
            static_cast<std::size_t>(spec.nchannels),
            pixel_format);
    }

    [[noreturn]] void throw_input_error() const
    {
        throw ExceptionIOError(read_error_text(m_input->geterror(), m_filename).c_str());
    }

    void read_tile(const std::size_t tile_x, const std::size_t tile_y, Tile* output_tile)
    {
        // Copied by value, because open() below may destroy the input that owns the spec.
        const OIIO::TypeDesc format = m_input->spec().format;

        if (!m_is_tiled)
        {
            // Without random access the whole image can only be read again from its start:
            // the file is opened again, and taken back to the subimage being read, whose
            // pixels the tile was made for.
            if (!m_supports_random_access)
            {
                // Must be read before open(), which replaces the input and starts over at subimage
                // 0.
                const int subimage = m_input->current_subimage();
                open();

                if (subimage != 0)
                {
                    if (!m_input->seek_subimage(subimage, 0))
                        throw_input_error();
                    // open() has set the properties of subimage 0, so they are read again for the
                    // subimage in use.
                    read_spec(m_input->spec());
                }
            }

            // Of more depth than one, the image would not fit.
            if (output_tile->get_size() != m_input->spec().image_bytes())
                throw ExceptionIOError(read_error_text("the image does not fit its tile", m_filename).c_str());

            if (!m_input->read_image(
                    m_input->current_subimage(),
                    0,
                    0,
                    static_cast<int>(m_props.m_channel_count),
                    format,
                    output_tile->get_storage()))
                throw_input_error();

            return;
        }

        const std::size_t origin_x = tile_x * m_props.m_tile_width;
        const std::size_t origin_y = tile_y * m_props.m_tile_height;
        // The subtractions cannot wrap, because the public read_tile() has already checked the
        // indices against the tile counts. With a canvas 100 wide and 64-pixel tiles, tile 1 has
        // its origin at 64 and 36 pixels remaining.
        const std::size_t remaining_width = m_props.m_canvas_width - origin_x;
        const std::size_t remaining_height = m_props.m_canvas_height - origin_y;

        // Tiles lie on the grid of the data window, which need not start at (0, 0):
        // outside it OpenImageIO computes negative tile counts, and allocates their size.
        const OIIO::ImageSpec& spec = m_input->spec();
        // If the data window starts at x = -10, the tile whose origin is 64 is requested at 54.
        const int x = spec.x + static_cast<int>(origin_x);
        const int y = spec.y + static_cast<int>(origin_y);

        // A tile that lies entirely inside the canvas has the same size in memory as in the file,
        // so it is read straight into the destination.
        if (remaining_width >= m_props.m_tile_width && remaining_height >= m_props.m_tile_height)
        {
            if (!m_input->read_tile(x, y, spec.z, format, output_tile->get_storage()))
                throw_input_error();
            return;
        }

        // Edge tile: the file stores it at full size.
        Tile full_tile(m_props.m_tile_width, m_props.m_tile_height, m_props.m_channel_count, m_props.m_pixel_format);

        if (!m_input->read_tile(x, y, spec.z, format, full_tile.get_storage()))
            throw_input_error();

        // Only the part inside the canvas is copied, row by row because the two tiles differ in
        // row length. For 36 remaining pixels of a 64-pixel tile, each row gives its first 36
        // pixels.
        const std::size_t width = std::min(m_props.m_tile_width, remaining_width);
        const std::size_t height = std::min(m_props.m_tile_height, remaining_height);

        for (std::size_t y = 0; y < height; ++y)
            std::memcpy(output_tile->pixel(0, y), full_tile.pixel(0, y), width * m_props.m_pixel_size);
    }
};

GenericProgressiveImageFileReader::GenericProgressiveImageFileReader(
    Logger*             logger,
    const std::uint64_t max_tile_size,
    const std::uint64_t max_image_size)
  : impl(new Impl())
{
    impl->m_logger = logger;
    impl->m_limits.m_max_tile_size = max_tile_size;
    impl->m_limits.m_max_image_size = max_image_size;
    impl->m_supports_random_access = false;
    impl->m_is_tiled = false;
}

GenericProgressiveImageFileReader::~GenericProgressiveImageFileReader()
{
    // Does nothing when the file was already closed or never opened.
    close();
}

void GenericProgressiveImageFileReader::open(const char* filename)
{
    // The name is copied, so the caller's string need not outlive the call.
    impl->m_filename = filename;
    impl->open();
}

void GenericProgressiveImageFileReader::close()
{
    if (impl->m_input)
    {
        impl->m_input->close();
        impl->m_input.reset();
    }
}

bool GenericProgressiveImageFileReader::is_open() const
{
    return impl->m_input != nullptr;
}

void GenericProgressiveImageFileReader::read_canvas_properties(CanvasProperties& props)
{
    // Returns what the last successful read_spec() stored, without touching the file. After
    // choose_subimage() it has to be called again, since subimages may differ in size and format.
    props = impl->m_props;
}

// Turns each attribute into text according to its base type and adds it under the library's own
// name.
void GenericProgressiveImageFileReader::read_image_attributes(ImageAttributes& attrs)
{
    const OIIO::ImageSpec& spec = impl->m_input->spec();

    for (const OIIO::ParamValue& attr : spec.extra_attribs)
    {
        std::string value;

        switch (attr.type().basetype)
        {
          case OIIO::TypeDesc::UINT32:
            value = to_string(*static_cast<const unsigned int*>(attr.data()));
            break;
          case OIIO::TypeDesc::INT32:
            value = to_string(*static_cast<const int*>(attr.data()));
            break;
          case OIIO::TypeDesc::FLOAT:
            value = to_string(*static_cast<const float*>(attr.data()));
            break;
          case OIIO::TypeDesc::DOUBLE:
            value = to_string(*static_cast<const double*>(attr.data()));
            break;
          case OIIO::TypeDesc::STRING:
            // For strings, the attribute's data is a pointer to the characters, not the characters
            // themselves, hence the extra level of indirection.
            value = to_string(*static_cast<const char* const*>(attr.data()));
            break;
          default:
            // Continues the loop rather than the switch, so an attribute of another type is left
            // out altogether.
            continue;
        }

        attrs.insert(attr.name().c_str(), value);

        // The subimage name is stored twice, under the library's key and under the plain key
        // "name".
        if (attr.name() == "oiio:subimagename")
            attrs.insert("name", value);
    }
}

std::vector<std::string> GenericProgressiveImageFileReader::read_channel_names() const
{
    return impl->m_input->spec().channelnames;
}

Tile* GenericProgressiveImageFileReader::read_tile(const std::size_t tile_x, const std::size_t tile_y)
{
    const CanvasProperties& props = impl->m_props;

    std::size_t width = props.m_canvas_width;
    std::size_t height = props.m_canvas_height;

    if (impl->m_is_tiled)
    {
        // Edge tiles are cut to the canvas: with a width of 100 and 64-pixel tiles, tile 1 is 36
        // wide. For tile 2 the subtraction wraps to a huge value and the width becomes 64, but the
        // call below rejects the index.
        width = std::min(props.m_tile_width, props.m_canvas_width - tile_x * props.m_tile_width);
        height = std::min(props.m_tile_height, props.m_canvas_height - tile_y * props.m_tile_height);
    }

    // The unique_ptr frees the tile if reading throws; the caller owns it once it is returned.
    std::unique_ptr<Tile> tile(new Tile(width, height, props.m_channel_count, props.m_pixel_format));
    read_tile(tile_x, tile_y, tile.get());
    return tile.release();
}

void GenericProgressiveImageFileReader::read_tile(const std::size_t tile_x, const std::size_t tile_y, Tile* output_tile)
{
    const CanvasProperties& props = impl->m_props;

    // The index tests come first, so the tile sizes are queried only for tiles that exist. Every
    // property has to match, because the pixels are written directly into the tile's storage.
    const bool fits =
        tile_x < props.m_tile_count_x &&
        tile_y < props.m_tile_count_y &&
        output_tile->get_width() == (impl->m_is_tiled ? props.get_tile_width(tile_x) : props.m_canvas_width) &&
        output_tile->get_height() == (impl->m_is_tiled ? props.get_tile_height(tile_y) : props.m_canvas_height) &&
        output_tile->get_channel_count() == props.m_channel_count &&
        output_tile->get_pixel_format() == props.m_pixel_format;

    if (!fits)
        throw ExceptionIOError(read_error_text("tile " + to_string(tile_x) + ", " + to_string(tile_y) + " does not fit the destination tile", impl->m_filename).c_str());

    impl->read_tile(tile_x, tile_y, output_tile);
}

bool GenericProgressiveImageFileReader::choose_subimage(const std::size_t subimage)
{
    // When the subimage does not exist, false is returned and the stored properties remain those
    // from before the call.
    if (!impl->m_input->seek_subimage(static_cast<int>(subimage), 0))
        return false;

    // Refreshes the properties and the tiled flag, on which the size checks and origins in
    // read_tile() depend.
    impl->read_spec(impl->m_input->spec());
    return true;
}

}   // namespace foundation
