#include "foundation/image/imagefilecheck.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/exceptionimagetoolarge.h"
#include "foundation/image/exrfilecheck.h"
#include "foundation/image/imagefileerror.h"
#include "foundation/utility/fileformat.h"
#include "foundation/utility/string.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // Formats read, with the most pixels that one byte of the file may hold; 0 where
    // the compression has no such bound, or where the bound depends on the file (TIFF:
    // max_pixels_per_byte(); GIF, DPX, JPEG and BMP: checked before opening).
    struct AcceptedFormat
    {
        const char* m_name;
        double      m_max_pixels_per_byte;
    };

    const AcceptedFormat AcceptedFormats[] =
    {
        { "openexr", 0.0 },
        { "png", 1032.0 * 8.0 },        // deflate at most 1032:1, of 1-bit pixels
        { "jpeg", 0.0 },
        { "tiff", 0.0 },
        { "hdr", 16.0 },                // runs of 127 pixels in 2 bytes for each of 4 components
        { "targa", 64.0 },              // runs of 128 pixels of 1 byte in 2 bytes
        { "bmp", 0.0 },
        { "gif", 0.0 },
        { "dpx", 0.0 },
        { "pnm", 8.0 }                  // uncompressed, 1-bit pixels
    };

    // What the renderer builds over an image's pixels (the importance map of an
    // environment map) takes up to this much a pixel besides the pixel itself: a pixel
    // counts as at least this many bytes.
    const double MinPixelCost = 16.0;

    // A file may hold more subimages (parts, frames) than any image of a project needs.
    const int MaxSubimageCount = 1024;
    const int MaxLevelCount = 64;

    // OpenImageIO's TIFF reader walks the chain of directories (subimages and mip levels)
    // from the file's start each time it moves to one, and the texture system moves to
    // each as it opens a file: n directories cost n x n / 2 reads.
    const std::size_t MaxTiffDirectoryCount = 64;

    std::string read_error_text(const std::string& text, const std::string& filename)
    {
        return image_file_error_text(text, filename, "failed to read image file");
    }

    // What is known of the file being checked.
    struct Context
    {
        const std::string&      m_filename;
        const ImageFileLimits&  m_limits;
        std::string             m_format;
        std::uint64_t           m_file_size;

        [[noreturn]] void refuse(const std::string& reason) const
        {
            throw ExceptionIOError(read_error_text(reason, m_filename).c_str());
        }

        std::string describe(const double width, const double height, const double channels) const
        {
            return
                to_text(width) + " x " + to_text(height) + " pixels of " + to_text(channels) + " " +
                plural(static_cast<std::uint64_t>(channels), "channel", "channels");
        }

        static std::string to_text(const double value)
        {
            return std::to_string(static_cast<unsigned long long>(value));
        }

        static std::string size_text(const double bytes)
        {
            return bytes >= 1.8e19 ? std::string("more than 16 EB") : pretty_size(static_cast<std::uint64_t>(bytes));
        }

        // Refuses more pixels than a file of this size holds at a bound on the pixels
        // a byte of the format holds (none when 0).
        void check_pixels(const std::string& what, const double pixels, const double max_pixels_per_byte) const
        {
            if (max_pixels_per_byte > 0.0 && pixels > static_cast<double>(m_file_size) * max_pixels_per_byte)
                refuse(what + " are more than a " + m_format + " file of " + pretty_size(m_file_size) + " can hold");
        }

        static double cost(const double pixels, const double pixel_size)
        {
            return pixels * std::max(pixel_size, MinPixelCost);
        }

        // Refuses pixels that cost more than the image limit.
        void check_cost(const std::string& what, const double bytes) const
        {
            if (bytes > static_cast<double>(m_limits.m_max_image_size))
            {
                refuse(
                    what + " take " + size_text(bytes) + " (" + to_text(MinPixelCost) + " bytes a pixel at least), "
                    "more than the " + pretty_size(m_limits.m_max_image_size) + " an image may take");
            }
        }

        void check_claim(
            const std::string&  what,
            const double        pixels,
            const double        pixel_size,
            const double        max_pixels_per_byte) const
        {
            check_pixels(what, pixels, max_pixels_per_byte);
            check_cost(what, cost(pixels, pixel_size));
        }
    };

    // OpenImageIO's input format of each file extension (lower case, with its dot).
    std::map<std::string, std::string> make_input_formats()
    {
        // "openexr:exr,sxr,mxr;tiff:tif,tiff,...".
        std::vector<std::string> formats;
        split(OIIO::get_string_attribute("extension_list"), ";", formats);

        std::map<std::string, std::string> result;

        for (const std::string& format : formats)
        {
            const std::size_t colon = format.find(':');
            if (colon == std::string::npos)
                continue;

            std::vector<std::string> extensions;
            split(format.substr(colon + 1), ",", extensions);

            for (std::string extension : extensions)
            {
                std::transform(extension.begin(), extension.end(), extension.begin(),
                    [](const unsigned char c) { return static_cast<char>(std::tolower(c)); });
                result.emplace("." + extension, format.substr(0, colon));
            }
        }

        return result;
    }

    // OpenImageIO's format of the path's extension, empty when it has none.
    std::string find_input_format(const std::string& path)
    {
        static const std::map<std::string, std::string> formats = make_input_formats();

        const auto i = formats.find(get_lowercase_extension(path));
        return i == formats.end() ? std::string() : i->second;
    }

    const AcceptedFormat* find_accepted_format(const std::string& name)
    {
        for (const AcceptedFormat& format : AcceptedFormats)
        {
            if (name == format.m_name)
                return &format;
        }

        return nullptr;
    }

    const AcceptedFormat& get_accepted_format(const std::string& path, const std::string& filename)
    {
        const std::string extension = get_lowercase_extension(path);
        const std::string name = find_input_format(path);

        if (name.empty())
        {
            throw ExceptionIOError(
                read_error_text(
                    extension.empty() ? "the file name has no extension to choose the image format by"
                                      : "no image file reader exists for \"" + extension + "\" files",
                    filename).c_str());
        }

        if (const AcceptedFormat* format = find_accepted_format(name))
            return *format;

        throw ExceptionIOError(
            read_error_text(
                "\"" + extension + "\" files (format " + name + ") are not read: only OpenEXR, PNG, JPEG, "
                "TIFF, HDR, Targa, BMP, GIF, DPX and PNM files are",
                filename).c_str());
    }

    // The file's bytes at known offsets, zeros past its end.
    class Bytes
    {
      public:
        Bytes(std::ifstream& file, const std::uint64_t offset, const std::size_t count)
          : m_bytes(count, 0)
        {
            file.clear();
            if (file.seekg(static_cast<std::streamoff>(offset)))
                file.read(reinterpret_cast<char*>(m_bytes.data()), static_cast<std::streamsize>(count));
            m_count = static_cast<std::size_t>(file.gcount());
            file.clear();
        }

        std::size_t count() const { return m_count; }

        std::uint32_t u8(const std::size_t i) const { return m_bytes[i]; }

        std::uint32_t u16(const std::size_t i, const bool big_endian) const
        {
            return big_endian ? (u8(i) << 8 | u8(i + 1)) : (u8(i) | u8(i + 1) << 8);
        }

        std::uint32_t u32(const std::size_t i, const bool big_endian) const
        {
            return
                big_endian ? (u16(i, true) << 16 | u16(i + 2, true))
                           : (u16(i, false) | u16(i + 2, false) << 16);
        }

        std::uint64_t u64(const std::size_t i, const bool big_endian) const
        {
            const std::uint64_t high = u32(big_endian ? i : i + 4, big_endian);
            return high << 32 | u32(big_endian ? i + 4 : i, big_endian);
        }

      private:
        std::vector<std::uint8_t>   m_bytes;
        std::size_t                 m_count;
    };

    // OpenImageIO's GIF reader allocates the logical screen, four bytes per pixel, as it
    // opens the file. An LZW code of at least 9 bits yields at most 4096 pixels.
    void check_gif(std::ifstream& file, const Context& context)
    {
        const Bytes header(file, 0, 10);
        if (header.count() < 10 || header.u32(0, true) != 0x47494638)     // "GIF8"
            context.refuse("it is not a GIF file");

        const double width = header.u16(6, false);
        const double height = header.u16(8, false);

        context.check_claim("the screen's " + context.describe(width, height, 4), width * height, 4.0, 4096.0);
    }

    // OpenImageIO's DPX reader allocates each image element as it moves to it, and
    // expects the pixels where the header says they are.
    void check_dpx(std::ifstream& file, const Context& context)
    {
        const Bytes header(file, 0, 2048);
        if (header.count() < 2048)
            context.refuse("the file ends inside its 2048-byte DPX header");

        const bool big_endian = header.u32(0, true) == 0x53445058;     // "SDPX"
        if (!big_endian && header.u32(0, false) != 0x53445058)
            context.refuse("it is not a DPX file");

        const std::uint32_t image_offset = header.u32(4, big_endian);
        const std::uint32_t element_count = header.u16(770, big_endian);
        const double width = header.u32(772, big_endian);
        const double height = header.u32(776, big_endian);

        if (element_count < 1 || element_count > 8)
            context.refuse("the header declares " + std::to_string(element_count) + " image elements (1 to 8 exist)");

        if (width < 1.0 || height < 1.0)
            context.refuse("the header declares an empty image");

        // The reader allocates the user data that follows the header as it opens the file.
        const std::uint32_t user_size = header.u32(32, big_endian);
        if (user_size != 0xFFFFFFFFu && 2048.0 + user_size > static_cast<double>(context.m_file_size))
        {
            context.refuse(
                "the header declares " + Context::size_text(user_size) + " of user data, but the file holds " +
                pretty_size(context.m_file_size));
        }

        double pixel_size = 0.0;

        for (std::size_t i = 0; i < element_count; ++i)
        {
            const std::size_t e = 780 + 72 * i;
            const std::uint32_t descriptor = header.u8(e + 20);
            const std::uint32_t bit_depth = header.u8(e + 23);
            const std::uint32_t encoding = header.u16(e + 26, big_endian);
            const std::uint32_t element_offset = header.u32(e + 28, big_endian);

            double channels;
            switch (descriptor)
            {
              case 0: case 1: case 2: case 3: case 4: case 6: case 8: channels = 1.0; break;
              case 7: case 100: channels = 2.0; break;
              case 50: case 101: case 102: channels = 3.0; break;
              case 51: case 52: case 103: channels = 4.0; break;
              default:
                if (descriptor >= 150 && descriptor <= 156)
                    channels = descriptor - 148.0;
                else context.refuse("image element " + std::to_string(i) + " has the unknown descriptor " + std::to_string(descriptor));
            }

            if (bit_depth != 1 && bit_depth != 8 && bit_depth != 10 && bit_depth != 12 &&
                bit_depth != 16 && bit_depth != 32 && bit_depth != 64)
                context.refuse("image element " + std::to_string(i) + " has the unknown bit depth " + std::to_string(bit_depth));

            if (encoding != 0)
                context.refuse("image element " + std::to_string(i) + " is run-length encoded, which is not read");

            // Samples are stored at least this tightly, without compression.
            const double stored = std::ceil(width * channels * bit_depth / 8.0) * height;
            const double offset = element_offset != 0 && element_offset != 0xFFFFFFFFu ? element_offset : image_offset;

            if (offset + stored > static_cast<double>(context.m_file_size))
            {
                context.refuse(
                    "image element " + std::to_string(i) + " of " + context.describe(width, height, channels) +
                    " needs " + Context::size_text(stored) + " from byte " + Context::to_text(offset) +
                    ", but the file holds " + pretty_size(context.m_file_size));
            }

            pixel_size = std::max(pixel_size, channels * (bit_depth <= 8 ? 1.0 : bit_depth <= 16 ? 2.0 : bit_depth / 8.0));
        }

        context.check_claim(
            "the " + std::to_string(element_count) + " " + plural(element_count, "element", "elements") + " of " +
            Context::to_text(width) + " x " + Context::to_text(height) + " pixels",
            width * height * element_count, pixel_size, 0.0);
    }

    // libjpeg allocates the whole image's coefficients (two bytes a sample) of a
    // progressive file as decoding starts, and fills a truncated file with zeros.
    void check_jpeg(std::ifstream& file, const Context& context)
    {
        std::uint64_t position = 2;

        for (;;)
        {
            const Bytes marker(file, position, 10);
            if (marker.count() < 4 || marker.u8(0) != 0xFF)
                return;     // the reader reports what it cannot read

            const std::uint32_t code = marker.u8(1);
            const std::uint32_t length = marker.u16(2, true);

            const bool is_frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
            if (is_frame)
            {
                const double height = marker.u16(5, true);
                const double width = marker.u16(7, true);
                const double channels = marker.u8(9);

                if (height < 1.0)
                    context.refuse("the frame has no height");

                // Huffman-coded sequential frames spend at least 2 bits on each 8 x 8
                // block, and libjpeg takes at most 10 blocks to the unit that covers the
                // largest sampling: under 1024 samples a byte.
                const bool sequential = code == 0xC0 || code == 0xC1;
                context.check_claim(
                    "the " + context.describe(width, height, channels) + " with their coefficients",
                    width * height, channels * 2.0, sequential ? 1024.0 : 0.0);
                return;
            }

            if (code == 0xD8 || code == 0xD9 || code == 0xDA)
                return;

            position += 2 + length;
        }
    }

    // OpenImageIO's BMP reader decodes run-length encoded pixels as it opens the file.
    void check_bmp(std::ifstream& file, const Context& context)
    {
        const Bytes header(file, 0, 30);
        if (header.count() < 30 || header.u16(0, true) != 0x424D)         // "BM"
            context.refuse("it is not a BMP file");

        const std::uint32_t header_size = header.u32(14, false);
        double width, height;

        if (header_size == 12)
        {
            width = header.u16(18, false);
            height = header.u16(20, false);
        }
        else
        {
            width = std::abs(static_cast<double>(static_cast<std::int32_t>(header.u32(18, false))));
            height = std::abs(static_cast<double>(static_cast<std::int32_t>(header.u32(22, false))));
        }

        // Runs of 255 pixels in 2 bytes.
        context.check_claim("the " + context.describe(width, height, 4), width * height, 4.0, 128.0);
    }

    // OpenImageIO's PNM reader refuses other files, and headers it cannot read, without
    // a word: the magic number, then the width, the height and (but for bitmaps and
    // float maps) the maximum value, decimal numbers between blanks and comments.
    void check_pnm(std::ifstream& file, const Context& context)
    {
        const Bytes header(file, 0, 1024);
        const char kind = static_cast<char>(header.u8(1));

        if (header.count() < 2 || header.u8(0) != 'P' || !((kind >= '1' && kind <= '6') || kind == 'f' || kind == 'F'))
            context.refuse("it is not a PNM file (they begin with P1 to P6, Pf or PF)");

        const char* Names[] = { "width", "height", "maximum value" };
        const std::size_t count = kind == '1' || kind == '4' || kind == 'f' || kind == 'F' ? 2 : 3;
        std::size_t i = 2;

        for (std::size_t n = 0; n < count; ++n)
        {
            // Blanks, and comments to the end of their line.
            while (i < header.count() && (std::isspace(static_cast<int>(header.u8(i))) || header.u8(i) == '#'))
            {
                if (header.u8(i) == '#')
                {
                    while (i < header.count() && header.u8(i) != '\n')
                        ++i;
                }
                else ++i;
            }

            std::uint64_t value = 0;
            const std::size_t begin = i;
            while (i < header.count() && std::isdigit(static_cast<int>(header.u8(i))) && value < 0xFFFFFFFFu)
                value = value * 10 + (header.u8(i++) - '0');

            if (i == begin || value == 0 || i == header.count() || !std::isspace(static_cast<int>(header.u8(i))))
                context.refuse(std::string("its header's ") + Names[n] + " is not a positive decimal number");
        }
    }

    // Counts the directories of a TIFF file (classic or BigTIFF), walking their chain once,
    // before the reader walks it again for each. A chain that ends outside the file or
    // comes back to a directory is left to the reader.
    void check_tiff(std::ifstream& file, const Context& context)
    {
        const Bytes header(file, 0, 16);
        const bool big_endian = header.u16(0, true) == 0x4D4D;          // "MM"
        const std::uint32_t version = header.u16(2, big_endian);
        if (header.count() < 8 || (!big_endian && header.u16(0, true) != 0x4949) || (version != 42 && version != 43))
            context.refuse("it is not a TIFF file");

        const bool big_tiff = version == 43;
        const std::size_t count_size = big_tiff ? 8 : 2;
        const std::size_t entry_size = big_tiff ? 20 : 12;
        const std::size_t offset_size = big_tiff ? 8 : 4;

        std::vector<std::uint64_t> directories;
        std::uint64_t offset = big_tiff ? header.u64(8, big_endian) : header.u32(4, big_endian);

        while (offset != 0 && std::find(directories.begin(), directories.end(), offset) == directories.end())
        {
            if (directories.size() == MaxTiffDirectoryCount)
            {
                context.refuse(
                    "it holds more than " + std::to_string(MaxTiffDirectoryCount) +
                    " directories (subimages and mip levels), the most a TIFF file may hold");
            }

            directories.push_back(offset);

            const Bytes count(file, offset, count_size);
            const std::uint64_t entries = big_tiff ? count.u64(0, big_endian) : count.u16(0, big_endian);
            if (count.count() < count_size || entries > context.m_file_size)
                return;

            const Bytes next(file, offset + count_size + entries * entry_size, offset_size);
            if (next.count() < offset_size)
                return;

            offset = big_tiff ? next.u64(0, big_endian) : next.u32(0, big_endian);
        }
    }

    // The most pixels a byte of this file may hold, 0 when unbounded.
    double max_pixels_per_byte(const Context& context, const AcceptedFormat& format, const OIIO::ImageSpec& spec)
    {
        if (context.m_format == "tiff")
        {
            const std::string compression = spec.get_string_attribute("compression");
            if (compression == "none") return 8.0;
            if (compression == "zip") return 1032.0 * 8.0;
            return 0.0;
        }

        return format.m_max_pixels_per_byte;
    }

    // The rows of the buffer through which OpenImageIO converts the scanlines it reads:
    // 64 MB of them, at least as many as its "read_chunk" (256), in whole strips of a
    // TIFF file, however few rows the image has. Only what exceeds those 64 MB, which
    // any image may cost, counts with the image.
    const double ScanlineBufferSize = 67108864.0;

    double scanline_buffer_rows(const OIIO::ImageSpec& spec, const double row_size)
    {
        const double rows = std::max(std::max(1.0, std::floor(ScanlineBufferSize / row_size)), 256.0);
        const double strip_rows = std::max(spec.get_int_attribute("tiff:RowsPerStrip", 1), 1);
        return std::ceil(rows / strip_rows) * strip_rows;
    }

    // Measures every subimage and level of the open file.
    void check_open_file(OIIO::ImageInput& input, const Context& context, const AcceptedFormat& format)
    {
        double pixel_total = 0.0;
        double cost_total = 0.0;
        double pixels_per_byte = 0.0;
        int count = 0;

        for (int subimage = 0; input.seek_subimage(subimage, 0); ++subimage)
        {
            if (subimage == MaxSubimageCount)
                context.refuse("it holds more than " + std::to_string(MaxSubimageCount) + " subimages");

            for (int level = 0; level == 0 || input.seek_subimage(subimage, level); ++level)
            {
                if (level == MaxLevelCount)
                    context.refuse("it holds more than " + std::to_string(MaxLevelCount) + " mip levels");

                const OIIO::ImageSpec& spec = input.spec();

                if (spec.width <= 0 || spec.height <= 0 || spec.depth <= 0 || spec.nchannels <= 0)
                    context.refuse("invalid image dimensions");

                const double w = spec.width, h = spec.height, d = spec.depth;
                const double channels = spec.nchannels;
                const double pixel_size = channels * static_cast<double>(spec.format.size());
                const bool tiled = spec.tile_width > 0 && spec.tile_height > 0;
                const double tw = tiled ? spec.tile_width : w;
                const double th = tiled ? spec.tile_height : h;
                const double td = tiled ? std::max(spec.tile_depth, 1) : d;

                // The pixels the file holds, then what they cost in whole tiles.
                pixel_total += w * h * d;
                cost_total += Context::cost(std::ceil(w / tw) * tw * std::ceil(h / th) * th * std::ceil(d / td) * td, pixel_size);
                pixels_per_byte = std::max(pixels_per_byte, max_pixels_per_byte(context, format, spec));
                ++count;

                const std::string what =
                    count == 1 ? "the " + context.describe(w, h, channels)
                               : "the pixels of its " + std::to_string(count) + " images (subimages and mip levels)";
                // An image stored in scanlines is read whole, and through a buffer of
                // rows when its pixels are converted (by the texture system): what the
                // buffer takes beyond what any image may cost counts with the image.
                const double buffer_rows = tiled ? 0.0 : scanline_buffer_rows(spec, w * pixel_size);
                const double buffer_size = std::max(buffer_rows * w * pixel_size - ScanlineBufferSize, 0.0);
                const std::string buffer_text =
                    buffer_size > 0.0 ? " with the " + Context::to_text(buffer_rows) + " rows OpenImageIO reads " : "";

                context.check_pixels(what, pixel_total, pixels_per_byte);
                context.check_cost(what + (buffer_size > 0.0 ? buffer_text + "them through" : ""), cost_total + buffer_size);

                const double tile_size = tw * th * td * pixel_size + buffer_size;
                if (tile_size > static_cast<double>(context.m_limits.m_max_tile_size))
                {
                    throw ExceptionImageTooLarge(
                        read_error_text(
                            std::string(tiled ? "a tile" : "the image") + " of " + context.describe(tw, th, channels) +
                            (buffer_size > 0.0 ? buffer_text + "it through" : "") +
                            " takes " + Context::size_text(tile_size) + ", more than the " +
                            pretty_size(context.m_limits.m_max_tile_size) + " allowed",
                            context.m_filename).c_str());
                }
            }
        }

        if (count == 0)
            context.refuse("it holds no image");

        if (!input.seek_subimage(0, 0))
            context.refuse(input.geterror());
    }

    std::uint64_t get_file_size(std::ifstream& file)
    {
        file.seekg(0, std::ios::end);
        const std::streamoff end = file.tellg();
        file.clear();
        return end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }

    // The text of a reader that could not open the file: its own, else the library's,
    // else what is known.
    std::string open_error_text(OIIO::ImageInput& input, const std::string& format)
    {
        std::string text = input.geterror();
        if (text.empty())
            text = OIIO::geterror();
        if (text.empty())
            text = "the " + format + " reader refuses it without saying why";
        return text;
    }
}

std::unique_ptr<OIIO::ImageInput> open_image_file(
    const std::string&      path,
    const std::string&      filename,
    const ImageFileLimits&  limits)
{
    // Applies to every later open, the texture system's included; one OpenEXR thread
    // keeps the buffers that check_exr_file counts.
    static const bool library_set = []
    {
        OIIO::attribute("try_all_readers", 0);
        OIIO::attribute("exr_threads", 1);
        return true;
    }();
    (void)library_set;

    const AcceptedFormat& format = get_accepted_format(path, filename);

    // Unbuffered: the checks read only the bytes they look at.
    std::ifstream file;
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(path, std::ios::binary);
    if (!file)
        throw ExceptionIOError(read_error_text("the file cannot be opened", filename).c_str());

    const Context context{ filename, limits, format.m_name, get_file_size(file) };

    // The checks of the readers that allocate what they declare as they open, of one
    // that does not say why it refuses a file, and of one that rereads its file.
    if (context.m_format == "openexr")
        check_exr_file(path.c_str(), limits.m_max_tile_size, limits.m_max_image_size);
    else if (context.m_format == "gif")
        check_gif(file, context);
    else if (context.m_format == "dpx")
        check_dpx(file, context);
    else if (context.m_format == "jpeg")
        check_jpeg(file, context);
    else if (context.m_format == "bmp")
        check_bmp(file, context);
    else if (context.m_format == "pnm")
        check_pnm(file, context);
    else if (context.m_format == "tiff")
        check_tiff(file, context);

    file.close();

    std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(format.m_name);
    if (!input)
        throw ExceptionIOError(read_error_text(OIIO::geterror(), filename).c_str());

    OIIO::ImageSpec spec;
    if (!input->open(path, spec))
        throw ExceptionIOError(read_error_text(open_error_text(*input, format.m_name), filename).c_str());

    check_open_file(*input, context, format);

    return input;
}

void check_image_file(const std::string& path, const ImageFileLimits& limits)
{
    std::unique_ptr<OIIO::ImageInput> input = open_image_file(path, path, limits);
    input->close();
}

bool is_image_file(const std::string& filename, const std::string& path)
{
    const AcceptedFormat* format = find_accepted_format(find_input_format(filename));
    if (format == nullptr)
        return false;

    const std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::create(format->m_name);
    return input != nullptr && input->valid_file(path);
}

}   // namespace foundation
