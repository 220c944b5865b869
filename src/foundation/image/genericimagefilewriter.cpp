/*
 * Collects canvases with one output spec each, then writes them together to a temporary file that
 * takes the final name only after a completeness check. m_canvases and m_specs grow together, so
 * an index names the same image in both. write() obtains the temporary path, opens the OpenImageIO
 * output on it, sends each canvas as rows of tiles gathered in a buffer, closes, checks and
 * commits. Where the format accepts a proxy, the bytes pass through CheckedFile, which holds the
 * first failure for the check to report; other formats are read back instead.
 */
#include "foundation/image/genericimagefilewriter.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/icanvas.h"
#include "foundation/image/imagefileerror.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/tile.h"
#include "foundation/utility/fileformat.h"
#include "foundation/utility/filereplacement.h"
#include "foundation/utility/string.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace bf = boost::filesystem;

namespace foundation
{

namespace
{
    // Serves both for the type stored in the file and for the type of the pixels handed to the
    // library; a format outside the list maps to UNKNOWN rather than throwing.
    OIIO::TypeDesc to_type_desc(const PixelFormat format)
    {
        switch (format)
        {
          case PixelFormatUInt8: return OIIO::TypeDesc::UINT8;
          case PixelFormatUInt16: return OIIO::TypeDesc::UINT16;
          case PixelFormatUInt32: return OIIO::TypeDesc::UINT32;
          case PixelFormatHalf: return OIIO::TypeDesc::HALF;
          case PixelFormatFloat: return OIIO::TypeDesc::FLOAT;
          case PixelFormatDouble: return OIIO::TypeDesc::DOUBLE;
          default: return OIIO::TypeDesc::UNKNOWN;
        }
    }

    // Two floats separated by white space.
    void parse_xy(const std::string& text, float& x, float& y)
    {
        std::istringstream stream(text);
        std::string sx, sy, rest;
        stream >> sx >> sy;
        // A third word makes the last extraction succeed, which counts as an error: "0.64 0.33" is
        // accepted, while "0.64" and "0.64 0.33 1" both throw.
        if (sx.empty() || sy.empty() || (stream >> rest))
            throw ExceptionStringConversionError();
        x = from_string<float>(sx);
        y = from_string<float>(sy);
    }

    //
    // A new file that an image library writer writes through, keeping the first failure
    // of a write, a seek or the close. The library's writers of several formats ignore
    // failed writes (PNG, Targa, BMP, GIF, JPEG 2000), libjpeg ends the process on one,
    // and OpenEXR's tiled writer waits forever after one: so the failure stays here,
    // and from then on writes are taken without touching the file, which lets the
    // format's writer run to its end. finish() reports it.
    //

    class CheckedFile
      : public OIIO::Filesystem::IOProxy
    {
      public:
        // Check failed() for the result.
        explicit CheckedFile(const std::string& filename)
          : IOProxy(filename, Write)
          , m_file(std::fopen(filename.c_str(), "w+b"))
        {
            // The constructor does not throw when the file cannot be opened. It records errno, and
            // m_file stays null, which the other methods take as "do not touch the file".
            if (m_file == nullptr)
                fail();
        }

        ~CheckedFile() override
        {
            // Closes the file only if finish() has not done so, since finish() sets m_file to
            // null. A failure of this close goes unreported, so success has to be established
            // through finish().
            if (m_file != nullptr)
                std::fclose(m_file);
        }

        const char* proxytype() const override
        {
            return "checked file";
        }

        bool failed() const
        {
            return m_error != 0;
        }

        // The reason of the first failure.
        std::string failure() const
        {
            return std::generic_category().message(m_error);
        }

        // Writes out what is buffered and closes the file; false when it is incomplete.
        bool finish()
        {
            if (m_file != nullptr)
            {
                // After an earlier failure there is nothing worth flushing, but the stream below
                // is still closed so that its descriptor is released.
                if (!failed() && std::fflush(m_file) != 0)
                    fail();

                if (std::fclose(m_file) != 0)
                    fail();

                // fclose() invalidates the stream even when it fails. The null pointer keeps the
                // destructor from closing it twice and turns later writes into no-ops, so finish()
                // can be called again and gives the same answer.
                m_file = nullptr;
            }

            return !failed();
        }

        bool seek(const std::int64_t offset) override
        {
            // A negative offset is refused without being recorded as a failure of the file, and
            // the position stays where it was.
            if (offset < 0)
                return false;

            // Only the logical position changes. The C stream is moved by the next read or write,
            // so seeking back and forth between two writes costs nothing.
            m_pos = offset;
            return true;
        }

        std::size_t read(void* buf, const std::size_t size) override
        {
            const std::size_t count = read_at(buf, size, m_pos);
            m_pos += static_cast<std::int64_t>(count);
            return count;
        }

        std::size_t write(const void* buf, const std::size_t size) override
        {
            // The position advances and the full size is returned even when nothing reached the
            // disk, because the format's writer has to see success to carry on to its end.
            write_at(buf, size, m_pos);
            m_pos += static_cast<std::int64_t>(size);
            return size;
        }

        std::size_t pread(void* buf, const std::size_t size, const std::int64_t offset) override
        {
            // Positioning the shared stream and transferring the bytes must happen as one step, or
            // another positioned call could move the stream in between. m_pos is neither used nor
            // changed here.
            std::lock_guard<std::mutex> lock(m_mutex);
            return read_at(buf, size, offset);
        }

        std::size_t pwrite(const void* buf, const std::size_t size, const std::int64_t offset) override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            write_at(buf, size, offset);
            return size;
        }

        std::size_t size() const override
        {
            // The highest end of any write so far, not a query of the disk. It keeps growing after
            // a failure, so the format's writer sees a size that agrees with the writes it made.
            return static_cast<std::size_t>(m_size);
        }

      private:
        std::FILE*      m_file;
        int             m_error = 0;            // errno of the first failure
        std::int64_t    m_size = 0;
        std::int64_t    m_stream_pos = 0;       // where the C stream stands
        bool            m_stream_reading = false;
        std::mutex      m_mutex;

        void fail()
        {
            // Later failures are often consequences of the first, so they do not replace it. A
            // short transfer need not set errno; EIO then stands in, since a zero m_error would
            // mean that nothing failed.
            if (m_error == 0)
                m_error = errno != 0 ? errno : EIO;
        }

        // A C stream must be positioned between a write and a read; positioning it
        // otherwise would write out its buffer.
        bool move_stream(const std::int64_t offset, const bool reading)
        {
            // Consecutive writes skip the seek: after 100 bytes written at offset 0, m_stream_pos
            // is 100, and a write at 100 goes straight to the buffer. A read at 100 would seek
            // even though the offset matches, because the direction changes.
            if (offset != m_stream_pos || reading != m_stream_reading)
            {
                if (fseeko(m_file, offset, SEEK_SET) != 0)
                    return false;

                m_stream_pos = offset;
                m_stream_reading = reading;
            }

            return true;
        }

        // Returns the number of bytes read, which is smaller than size at the end of the file. A
        // short read is left to the caller to judge and is not recorded as a failure; a failed
        // seek is.
        std::size_t read_at(void* buf, const std::size_t size, const std::int64_t offset)
        {
            if (m_file == nullptr || failed())
                return 0;

            if (!move_stream(offset, true))
            {
                fail();
                return 0;
            }

            const std::size_t count = std::fread(buf, 1, size, m_file);
            // The tracked position moves by what was really read, so that the next call compares
            // its offset with where the stream stands.
            m_stream_pos += static_cast<std::int64_t>(count);

            return count;
        }

        void write_at(const void* buf, const std::size_t size, const std::int64_t offset)
        {
            // Done before the failure test so that size() stays consistent when writes are being
            // dropped. Writing 50 bytes at offset 100 makes the size at least 150; rewriting a
            // header at offset 0 leaves it alone.
            m_size = std::max(m_size, offset + static_cast<std::int64_t>(size));

            if (m_file == nullptr || failed())
                return;

            // A partial write counts as a failure. m_stream_pos is then out of date, which does no
            // harm because no later call uses the stream for reading or writing once failed() is
            // true.
            if (!move_stream(offset, false) || std::fwrite(buf, 1, size, m_file) != size)
            {
                fail();
                return;
            }

            m_stream_pos += static_cast<std::int64_t>(size);
        }
    };
}

struct GenericImageFileWriter::Impl
{
    std::string                         m_filename;

    // The file that the output writes through, when its format lets it; declared
    // before the output, which holds it until destroyed.
    std::unique_ptr<CheckedFile>        m_file;

    std::unique_ptr<OIIO::ImageOutput>  m_writer;
    std::vector<const ICanvas*>         m_canvases;
    std::vector<OIIO::ImageSpec>        m_specs;

    // The file is written under a temporary name beside the final one, and renamed
    // only once complete, so that a failed write never leaves a file looking whole.
    std::string                         m_partial_filename;

    [[noreturn]] void throw_error(const std::string& text) const
    {
        // Messages from the library may mention the temporary path, which means nothing to the
        // user, so the final name is put in its place. The path is still empty when the
        // constructor reports an error, and there is nothing to replace then.
        const std::string message =
            m_partial_filename.empty() ? text : replace(text, m_partial_filename, m_filename);
        throw ExceptionIOError(image_file_error_text(message, m_filename, "failed to write image file").c_str());
    }

    [[noreturn]] void throw_writer_error() const
    {
        throw_error(m_writer->geterror());
    }

    // Fills the newest spec from the newest canvas, so append_image() must have pushed both
    // beforehand. Everything set here is a default that the setters may override afterwards.
    void set_image_spec()
    {
        const CanvasProperties& props = m_canvases.back()->properties();
        OIIO::ImageSpec& spec = m_specs.back();

        spec.x = 0;
        spec.y = 0;
        spec.width = static_cast<int>(props.m_canvas_width);
        spec.height = static_cast<int>(props.m_canvas_height);
        spec.full_x = 0;
        spec.full_y = 0;
        spec.full_width = spec.width;
        spec.full_height = spec.height;

        if (can_write_tiles(props))
        {
            spec.tile_width = static_cast<int>(props.m_tile_width);
            spec.tile_height = static_cast<int>(props.m_tile_height);
        }
        else
        {
            // A zero tile width marks the image as scanline output; write_image() tests this same
            // field to choose between write_tiles() and write_scanlines().
            spec.tile_width = 0;
            spec.tile_height = 0;
        }

        // Default names exist for up to four channels; a canvas with three gets R, G and B. With
        // more than four, the channel count and names have to come from set_image_channels().
        if (props.m_channel_count <= 4)
        {
            static const char* ChannelNames[] = { "R", "G", "B", "A" };
            set_image_channels(props.m_channel_count, ChannelNames);
        }

        spec.set_format(to_type_desc(props.m_pixel_format));
    }

    // TIFF tiles must be multiples of 16 pixels; other tile sizes go out as scanlines.
    bool can_write_tiles(const CanvasProperties& props) const
    {
        // The extension is taken from the final file name, so the decision does not depend on how
        // the temporary file is called. For TIFF, 64x64 tiles are kept, while a 100x100 tile size
        // gives scanlines because 100 % 16 is 4.
        if (!m_writer->supports("tiles"))
            return false;

        const std::string ext = get_lowercase_extension(m_filename);
        if (ext == ".tif" || ext == ".tiff")
            return props.m_tile_width % 16 == 0 && props.m_tile_height % 16 == 0;

        return true;
    }

    // The array must hold channel_count names. They are copied into the spec, so it need not
    // outlive the call.
    void set_image_channels(const std::size_t channel_count, const char** channel_names)
    {
        OIIO::ImageSpec& spec = m_specs.back();

        spec.nchannels = static_cast<int>(channel_count);
        spec.channelnames.clear();

        for (std::size_t i = 0; i < channel_count; ++i)
        {
            spec.channelnames.push_back(channel_names[i]);
            // Only a channel named exactly "A" is marked as alpha.
            if (std::strcmp(channel_names[i], "A") == 0)
                spec.alpha_channel = static_cast<int>(i);
        }
    }

    // Translates the known keys into the names that OpenImageIO uses, converting to numbers where
    // the library expects them. A key that is not in the list is passed on as a string under its
    // own name.
    void set_generic_image_attributes(const ImageAttributes& attributes)
    {
        OIIO::ImageSpec& spec = m_specs.back();

        for (StringDictionary::const_iterator i = attributes.begin(); i != attributes.end(); ++i)
        {
            const std::string key = i.key();
            const std::string value = i.value();

            if (key == "author")
                spec.attribute("Artist", value);
            else if (key == "copyright")
                spec.attribute("Copyright", value);
            else if (key == "title")
                spec.attribute("DocumentName", value);
            else if (key == "description")
                spec.attribute("ImageDescription", value);
            else if (key == "date")
                spec.attribute("DateTime", value);
            else if (key == "software")
                spec.attribute("Software", value);
            else if (key == "computer")
                spec.attribute("HostComputer", value);
            else if (key == "image_name")
                spec.attribute("oiio:subimagename", value);
            else if (key == "color_space")
                spec.attribute("oiio:ColorSpace", value == "linear" ? std::string("Linear") : value);
            else if (key == "compression")
                spec.attribute("compression", value);
            else if (key == "compression_quality")
                spec.attribute("CompressionQuality", from_string<int>(value));
            else if (key == "dpi")
            {
                // Written as dots per centimeter.
                const float dpcm = static_cast<float>(from_string<std::size_t>(value) / 2.54);
                // For example, a dpi of 300 becomes 300 / 2.54, about 118.11 dots per centimeter.
                spec.attribute("XResolution", dpcm);
                spec.attribute("YResolution", dpcm);
                spec.attribute("ResolutionUnit", "cm");
            }
            else if (key == "dither")
                spec.attribute("oiio:dither", from_string<int>(value));
            else spec.attribute(key, value);
        }
    }

    // Has to run after set_generic_image_attributes(), because it overwrites the resolution that
    // the general mapping stored in centimeters. For other extensions it leaves the spec
    // untouched.
    void set_exr_image_attributes(const ImageAttributes& attributes)
    {
        if (get_lowercase_extension(m_filename) != ".exr")
            return;

        OIIO::ImageSpec& spec = m_specs.back();

        // OpenEXR keeps pixels per inch, and OpenImageIO divides a resolution given in
        // centimetres by 2.54 where it should multiply: EXR files get it in inches.
        if (attributes.exist("dpi"))
        {
            const float dpi = static_cast<float>(from_string<std::size_t>(attributes.get("dpi")));
            spec.attribute("XResolution", dpi);
            spec.attribute("YResolution", dpi);
            spec.attribute("ResolutionUnit", "in");
        }

        if (attributes.exist("dwa_compression_lvl"))
            spec.attribute("openexr:dwaCompressionLevel", from_string<float>(attributes.get("dwa_compression_lvl")));

        static const char* ChromaticityKeys[] =
        {
            "red_xy_chromaticity", "green_xy_chromaticity", "blue_xy_chromaticity", "white_xy_chromaticity"
        };

        for (const char* key : ChromaticityKeys)
        {
            // The chromaticities form a single attribute of eight floats, so they are written only
            // when all four pairs are present.
            if (!attributes.exist(key))
                return;
        }

        float chromaticities[8];
        // The order of the keys fixes the layout: red takes slots 0 and 1, green 2 and 3, blue 4
        // and 5, white 6 and 7.
        for (std::size_t i = 0; i < 4; ++i)
            parse_xy(attributes.get(ChromaticityKeys[i]), chromaticities[i * 2 + 0], chromaticities[i * 2 + 1]);

        spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), chromaticities);
    }

    // Gives the output a checked file to write through, when its format lets it.
    void create_file()
    {
        if (!m_writer->supports("ioproxy"))
            return;

        m_file.reset(new CheckedFile(m_partial_filename));
        if (m_file->failed())
            throw_error(m_file->failure());

        // The output must receive the proxy before it is opened, which is why both writing methods
        // call create_file() first. The output only borrows the pointer; m_file keeps ownership.
        m_writer->set_ioproxy(m_file.get());
    }

    // Throws when the file was not written completely. A file that the image library
    // wrote under its own name is read back in full, since the library does not
    // report every failed write to such files.
    void check_file()
    {
        if (m_file != nullptr)
        {
            // Must come after the output is closed, since formats may write their last data on
            // closing. The buffered bytes then reach the file here, and this is where a disk that
            // fills up at the very end is noticed.
            if (!m_file->finish())
                throw_error(m_file->failure());
            return;
        }

        std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(m_partial_filename);
        if (!input)
            throw_error("the file cannot be read back: " + OIIO::geterror());

        for (int i = 0; i < static_cast<int>(m_specs.size()); ++i)
        {
            if (!input->seek_subimage(i, 0))
                throw_error("the file cannot be read back: " + input->geterror());

            const OIIO::ImageSpec& spec = input->spec();
            // The buffer is sized for the type stored in the file, and UNKNOWN asks read_image()
            // for that same native type. The pixels are not compared with the canvas; being able
            // to read them all is the test.
            std::vector<std::uint8_t> pixels(spec.image_bytes(true));

            if (!input->read_image(i, 0, 0, spec.nchannels, OIIO::TypeDesc::UNKNOWN, pixels.data()))
                throw_error("the file cannot be read back: " + input->geterror());
        }
    }

    void write_single_image()
    {
        create_file();

        if (!m_writer->open(m_partial_filename, m_specs[0], OIIO::ImageOutput::Create))
            throw_writer_error();

        write_image(0);
        close_file();
    }

    void write_multiple_images()
    {
        // Checked before create_file() and open(), so an unsuitable format is refused before any
        // output is started.
        if (!m_writer->supports("multiimage"))
            throw ExceptionIOError("file format is unable to write multiple images");

        create_file();

        // This form of open() announces the specs of all the subimages at once, which multipart
        // EXR needs for its headers, and leaves subimage 0 ready to be written.
        if (!m_writer->open(m_partial_filename, static_cast<int>(m_specs.size()), m_specs.data()))
            throw_writer_error();

        for (std::size_t i = 0; i < m_specs.size(); ++i)
        {
            // Subimage 0 is already open, so only the following ones are appended, in the order in
            // which they were announced.
            if (i > 0 && !m_writer->open(m_partial_filename, m_specs[i], OIIO::ImageOutput::AppendSubimage))
                close_and_throw();

            write_image(i);
        }

        close_file();
    }

    // Pixels go out one row of tiles per call: tiled formats then compress the
    // tiles of a row in parallel, and scanline formats get whole rows.
    void write_image(const std::size_t index)
    {
        const ICanvas& canvas = *m_canvases[index];
        const CanvasProperties& props = canvas.properties();
        const OIIO::ImageSpec& spec = m_specs[index];
        // The type of the pixels in memory, which may differ from spec.format after
        // set_image_output_format(); the library converts between the two while writing.
        const OIIO::TypeDesc format = to_type_desc(props.m_pixel_format);
        const OIIO::stride_t pixel_size = static_cast<OIIO::stride_t>(props.m_pixel_size);
        const OIIO::stride_t row_size = pixel_size * spec.width;

        // Holds one full row of tiles. For a canvas 100 pixels wide with 32x32 tiles and 12 bytes
        // per pixel, a row of pixels takes 1200 bytes and the buffer 32 * 1200 = 38400.
        std::vector<std::uint8_t> buffer(props.m_tile_height * static_cast<std::size_t>(row_size));

        for (std::size_t ty = 0; ty < props.m_tile_count_y; ++ty)
        {
            const int y = static_cast<int>(ty * props.m_tile_height);
            // The last row may be shorter: with a height of 70 and tiles of 32, it starts at y =
            // 64 and has 6 rows, so the call below covers 64 to 70 and ignores the rest of the
            // buffer.
            const int rows = static_cast<int>(copy_tile_row(canvas, ty, buffer.data()));

            const bool written =
                spec.tile_width > 0
                    ? m_writer->write_tiles(
                          0, spec.width, y, y + rows, 0, 1, format, buffer.data(), pixel_size, row_size)
                    : m_writer->write_scanlines(
                          y, y + rows, 0, format, buffer.data(), pixel_size, row_size);

            if (!written)
                close_and_throw();
        }
    }

    // Copies the tiles of a row side by side, as rows of the canvas; returns the row count.
    static std::size_t copy_tile_row(const ICanvas& canvas, const std::size_t ty, std::uint8_t* buffer)
    {
        const CanvasProperties& props = canvas.properties();
        const std::size_t row_size = props.m_canvas_width * props.m_pixel_size;
        std::size_t rows = 0;

        for (std::size_t tx = 0; tx < props.m_tile_count_x; ++tx)
        {
            const Tile& tile = canvas.tile(tx, ty);
            const std::size_t tile_row_size = tile.get_width() * props.m_pixel_size;
            // With 32-pixel tiles of 12-byte pixels, tile 3 starts 3 * 32 * 12 = 1152 bytes into
            // the row. On a canvas 100 pixels wide it holds 4 pixels, or 48 bytes, and ends
            // exactly at 1200.
            std::uint8_t* tile_origin = buffer + tx * props.m_tile_width * props.m_pixel_size;

            for (std::size_t y = 0; y < tile.get_height(); ++y)
                std::memcpy(tile_origin + y * row_size, tile.pixel(0, y), tile_row_size);

            // The tiles of one row share their height, so the value from the last one stands for
            // all of them.
            rows = tile.get_height();
        }

        return rows;
    }

    void close_file()
    {
        if (!m_writer->close())
            throw_writer_error();
    }

    [[noreturn]] void close_and_throw()
    {
        // The message is fetched before closing, because closing may use the same error slot of
        // the output.
        const std::string text = m_writer->geterror();
        close_file();
        throw_error(text);
    }
};

GenericImageFileWriter::GenericImageFileWriter(const char* filename)
  : impl(new Impl())
{
    impl->m_filename = filename;
    // The format is chosen from the file name alone and the disk is not touched yet. With no
    // output object to ask, the reason comes from the library's global error.
    impl->m_writer = OIIO::ImageOutput::create(impl->m_filename);

    if (!impl->m_writer)
        impl->throw_error(OIIO::geterror());
}

GenericImageFileWriter::~GenericImageFileWriter() = default;

std::size_t GenericImageFileWriter::get_image_count() const
{
    return impl->m_canvases.size();
}

void GenericImageFileWriter::append_image(const ICanvas* image)
{
    impl->m_canvases.push_back(image);
    // The spec starts with an unknown type and is completed by set_image_spec(), which works on
    // the last element of both vectors; hence both pushes come first.
    impl->m_specs.push_back(OIIO::ImageSpec(OIIO::TypeDesc::UNKNOWN));
    impl->set_image_spec();
}

void GenericImageFileWriter::set_image_output_format(const PixelFormat output_pixel_format)
{
    // Changes only the type stored in the file. At least one image must have been appended, as
    // with the other setters, since back() needs a non-empty vector.
    impl->m_specs.back().set_format(to_type_desc(output_pixel_format));
}

void GenericImageFileWriter::set_image_channels(const std::size_t channel_count, const char** channel_names)
{
    impl->set_image_channels(channel_count, channel_names);
}

void GenericImageFileWriter::set_image_attributes(const ImageAttributes& image_attributes)
{
    impl->set_generic_image_attributes(image_attributes);
    impl->set_exr_image_attributes(image_attributes);
}

void GenericImageFileWriter::write()
{
    if (impl->m_canvases.empty())
        return;

    std::unique_ptr<FileReplacement> replacement;
    try
    {
        replacement = std::make_unique<FileReplacement>(impl->m_filename);
    }
    catch (const ExceptionIOError& e)
    {
        // Thrown again through throw_error() so that the message is built in the same way as for
        // the other failures.
        impl->throw_error(e.what());
    }

    // From here on, throw_error() replaces this path in its messages, and the opening and checking
    // steps use it as their target.
    impl->m_partial_filename = replacement->get_temporary_path();

    try
    {
        if (impl->m_canvases.size() == 1)
            impl->write_single_image();
        else impl->write_multiple_images();

        impl->check_file();
    }
    catch (...)
    {
        // The space of the partial file comes back now rather than with the writer.
        if (impl->m_file != nullptr)
            impl->m_file->finish();
        // finish() reports through its return value instead of throwing, so the exception that
        // goes on is the original one. Whatever the output still writes when it is destroyed is
        // dropped, because the checked file is closed.
        throw;
    }

    try
    {
        // Reached only after check_file() has accepted the file, so an incomplete one is not moved
        // over the existing one.
        replacement->commit();
    }
    catch (const bf::filesystem_error& e)
    {
        // The path in this text is replaced too, so the user reads that the final name could not
        // be moved into place, followed by the system's reason.
        impl->throw_error(
            "failed to move " + impl->m_partial_filename + " into place: " + e.code().message());
    }
}

}   // namespace foundation
