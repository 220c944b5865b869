/*
 * Walks the headers of an OpenEXR file with a bounds-checked reader, gathers what each part
 * declares, and compares the memory and the chunk offsets this implies with the caller's limits
 * and the file's real size. Parsing comes first, then the size checks of each part, then the chunk
 * total over all parts, because the later arithmetic relies on ranges that the earlier steps
 * enforce. Any step gives up by throwing an internal Failure, which the public function turns into
 * an exception naming the file. Only after all this does the OpenEXR library open the file and
 * apply its own checks.
 */
#include "foundation/image/exrfilecheck.h"

#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/exceptionimagetoolarge.h"
#include "foundation/utility/countof.h"
#include "foundation/utility/regularfile.h"
#include "foundation/utility/string.h"

#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfMultiPartInputFile.h>

#include <fcntl.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace foundation
{

namespace
{
    // The first four bytes of an OpenEXR file, 76 2F 31 01 in hexadecimal, read as a little-endian
    // number.
    const std::uint32_t Magic = 20000630;
    // The flags are bits of the version word that follows the magic number.
    const std::uint32_t TiledFlag = 0x200;
    const std::uint32_t NonImageFlag = 0x800;
    const std::uint32_t MultiPartFlag = 0x1000;
    const std::size_t MaxNameLength = 255;

    // Scanlines per chunk of each compression, in the order of its code.
    const std::uint64_t LinesPerChunk[] = { 1, 1, 1, 16, 32, 16, 32, 32, 32, 256 };

    // Carries a reason out of the nested parsing code, which does not know the filename;
    // check_exr_file adds it and picks the exception type by m_too_large.
    struct Failure
    {
        std::string m_reason;
        bool        m_too_large;
    };

    // Being noreturn, it can stand where a value is due, as in the default case of channel_size.
    [[noreturn]] void fail(const std::string& reason, const bool too_large = false)
    {
        throw Failure{ reason, too_large };
    }

    // What one header declares, as far as the checks need it. The m_has_ flags tell an absent
    // attribute from one that was read, and check_part tests them before the sizes are used.
    struct Part
    {
        bool            m_has_data_window = false;
        // Held in 64 bits because a window from the lowest to the highest 32-bit coordinate is
        // 4294967296 pixels wide.
        std::int64_t    m_width = 0;
        std::int64_t    m_height = 0;
        bool            m_has_channels = false;
        std::uint64_t   m_pixel_size = 0;           // bytes, every channel at full resolution
        std::uint8_t    m_compression = 3;          // OpenEXR reads a header over its defaults: ZIP
        bool            m_has_tiles = false;
        std::uint64_t   m_tile_width = 0;
        std::uint64_t   m_tile_height = 0;
        std::uint8_t    m_level_mode = 0;           // one level, mipmap, ripmap
        std::uint8_t    m_rounding_mode = 0;        // down, up
        std::string     m_type;
        std::int64_t    m_chunk_count = -1;         // the "chunkCount" attribute, -1 when absent
    };

    // Reads the file front to back, never past its end.
    class Reader
    {
      public:
        // The file must stand at its beginning, since positions are counted from 0.
        Reader(std::FILE* file, const std::uint64_t size)
          : m_file(file)
          , m_size(size)
          , m_position(0)
        {
        }

        std::uint64_t remaining() const
        {
            return m_size - m_position;
        }

        std::uint64_t position() const
        {
            return m_position;
        }

        // Either delivers all count bytes or fails, so callers never see a partly filled buffer.
        void read(void* bytes, const std::size_t count)
        {
            if (count > remaining() || std::fread(bytes, 1, count, m_file) != count)
                fail("the file ends inside its header");
            m_position += count;
        }

        void skip(const std::uint64_t count)
        {
            // The count is compared first because fseek can move past the end of a file without an
            // error, and m_position would then exceed m_size.
            if (count > remaining() || std::fseek(m_file, static_cast<long>(count), SEEK_CUR) != 0)
                fail("the file ends inside its header");
            m_position += count;
        }

        std::uint8_t read_u8()
        {
            std::uint8_t byte;
            read(&byte, 1);
            return byte;
        }

        std::uint32_t read_u32()
        {
            std::uint8_t bytes[4];
            read(bytes, 4);
            return get_u32(bytes);
        }

        // A name ended by a zero byte; empty for the zero byte alone.
        std::string read_name()
        {
            std::string name;

            for (;;)
            {
                const char c = static_cast<char>(read_u8());
                if (c == '\0')
                    return name;
                // Tested before the character is added, so 255 characters pass and a 256th fails.
                // This also bounds the name when no zero byte follows.
                if (name.size() == MaxNameLength)
                    fail("a name in the header is longer than " + std::to_string(MaxNameLength) + " characters");
                name += c;
            }
        }

        // Puts the bytes together lowest first, whatever the byte order of the machine: 10 02 00
        // 00 gives 0x210. Signed fields are cast from the result.
        static std::uint32_t get_u32(const std::uint8_t* bytes)
        {
            return
                static_cast<std::uint32_t>(bytes[0]) |
                static_cast<std::uint32_t>(bytes[1]) << 8 |
                static_cast<std::uint32_t>(bytes[2]) << 16 |
                static_cast<std::uint32_t>(bytes[3]) << 24;
        }

      private:
        std::FILE*          m_file;
        const std::uint64_t m_size;
        // Never greater than m_size, as read and skip check before they add; remaining() therefore
        // cannot wrap around.
        std::uint64_t       m_position;
    };

    std::uint64_t channel_size(const std::uint32_t pixel_type)
    {
        // UINT, HALF, FLOAT.
        switch (pixel_type)
        {
          case 0: return 4;
          case 1: return 2;
          case 2: return 4;
          default: fail("a channel has the unknown pixel type " + std::to_string(pixel_type));
        }
    }

    // The size of a pixel of the channels of a list.
    std::uint64_t read_channels(const std::vector<std::uint8_t>& value)
    {
        std::uint64_t pixel_size = 0;
        std::size_t i = 0;

        for (;;)
        {
            std::string name;
            while (i < value.size() && value[i] != 0)
                name += static_cast<char>(value[i++]);

            // No zero byte was found to end the name. An empty value ends up here as well, at the
            // first pass.
            if (i == value.size())
                fail("the channel list is cut short");

            ++i;

            // OpenEXR reads the list up to its end mark, and names of at most 255
            // characters, whatever size the attribute declares: anything else would
            // have it read the rest of the header from another place than this check.
            if (name.empty())
            {
                if (i != value.size())
                    fail("the channel list ends before the size its attribute declares");
                break;
            }

            if (name.size() > MaxNameLength)
                fail("a channel name is longer than " + std::to_string(MaxNameLength) + " characters");

            // A channel's name is followed by 16 bytes: the pixel type at offset 0 and the
            // samplings at 8 and 12 are used here. i is at most value.size(), so the subtraction
            // cannot wrap.
            if (value.size() - i < 16)
                fail("the channel list is cut short");

            const std::uint32_t pixel_type = Reader::get_u32(&value[i]);
            const std::int32_t x_sampling = static_cast<std::int32_t>(Reader::get_u32(&value[i + 8]));
            const std::int32_t y_sampling = static_cast<std::int32_t>(Reader::get_u32(&value[i + 12]));
            i += 16;

            // The samplings are read as signed numbers, so 0xFFFFFFFF is -1 and is refused here.
            if (x_sampling < 1 || y_sampling < 1)
                fail("channel \"" + name + "\" has a sampling below 1");

            // Subsampled channels count in full, which makes the sum an upper bound: three HALF
            // channels give 6 bytes. It cannot overflow, because every channel takes more than 16
            // bytes of a value shorter than 2 GB.
            pixel_size += channel_size(pixel_type);
        }

        return pixel_size;
    }

    // The sizes of the values of OpenEXR's attribute types that it reads in full
    // whatever size an attribute declares.
    struct FixedSizeType
    {
        const char*     m_name;
        std::int32_t    m_size;
    };

    const FixedSizeType FixedSizeTypes[] =
    {
        { "box2f", 16 }, { "box2i", 16 }, { "chromaticities", 32 }, { "compression", 1 },
        { "deepImageState", 1 }, { "double", 8 }, { "envmap", 1 }, { "float", 4 }, { "int", 4 },
        { "keycode", 28 }, { "lineOrder", 1 }, { "m33d", 72 }, { "m33f", 36 }, { "m44d", 128 },
        { "m44f", 64 }, { "rational", 8 }, { "tiledesc", 9 }, { "timecode", 8 }, { "v2d", 16 },
        { "v2f", 8 }, { "v2i", 8 }, { "v3d", 24 }, { "v3f", 12 }, { "v3i", 12 }
    };

    // OpenEXR reads a value of such a type, or a float vector, as its type says: a
    // declared size that differs would have it read the next attribute from elsewhere
    // than this check does (and allocate what garbage declares).
    void check_value_size(const std::string& name, const std::string& type, const std::int32_t size)
    {
        // Types outside the table pass with any size; for them only the bound against the rest of
        // the file, tested in read_header, applies.
        for (const FixedSizeType& fixed : FixedSizeTypes)
        {
            if (type == fixed.m_name && size != fixed.m_size)
            {
                fail(
                    "attribute \"" + name + "\" declares " + std::to_string(size) + " bytes, but a value of type " +
                    type + " takes " + std::to_string(fixed.m_size));
            }
        }

        // For example, 12 bytes are three floats, while 10 bytes are refused.
        if (type == "floatvector" && size % 4 != 0)
            fail("attribute \"" + name + "\" declares " + std::to_string(size) + " bytes, which is no number of floats");
    }

    // Reads one header's attributes, the file positioned at its first one; false when
    // the header is empty (the end of a multipart file's header list).
    bool read_header(Reader& reader, Part& part)
    {
        bool empty = true;

        for (;;)
        {
            const std::string name = reader.read_name();
            // An empty name ends the header. If it is the very first name, the header held no
            // attribute and the result is false.
            if (name.empty())
                return !empty;

            empty = false;

            const std::string type = reader.read_name();
            const std::int32_t size = static_cast<std::int32_t>(reader.read_u32());

            // Bounds the buffer that read_value allocates: a header cannot ask for more memory
            // than the file has bytes left. The sign is tested first, as the cast would turn -1
            // into a huge number.
            if (size < 0 || static_cast<std::uint64_t>(size) > reader.remaining())
            {
                fail(
                    "attribute \"" + name + "\" declares " + std::to_string(size) + " bytes, but only " +
                    std::to_string(reader.remaining()) + " bytes follow in the file");
            }

            check_value_size(name, type, size);

            // Checks the declared type and size before the value is used; -1 accepts any size. The
            // fixed offsets into value below rely on the exact sizes asked for here.
            const auto expect = [&](const char* expected_type, const std::int32_t expected_size)
            {
                if (type != expected_type || (expected_size >= 0 && size != expected_size))
                    fail("attribute \"" + name + "\" is not of type " + expected_type);
            };

            std::vector<std::uint8_t> value;
            // Takes in the whole value, size bytes, and so leaves the reader at the next
            // attribute.
            const auto read_value = [&]()
            {
                value.resize(static_cast<std::size_t>(size));
                reader.read(value.data(), value.size());
            };

            // Each branch must consume exactly size bytes or fail; otherwise the next name would
            // be read from the middle of a value.
            if (name == "dataWindow")
            {
                expect("box2i", 16);
                read_value();
                // The cast to 32 bits restores the sign before the number is widened, so windows
                // that start at negative coordinates are measured correctly.
                const std::int64_t min_x = static_cast<std::int32_t>(Reader::get_u32(&value[0]));
                const std::int64_t min_y = static_cast<std::int32_t>(Reader::get_u32(&value[4]));
                const std::int64_t max_x = static_cast<std::int32_t>(Reader::get_u32(&value[8]));
                const std::int64_t max_y = static_cast<std::int32_t>(Reader::get_u32(&value[12]));
                // Both corners belong to the window: 0 to 1919 is 1920 pixels.
                part.m_width = max_x - min_x + 1;
                part.m_height = max_y - min_y + 1;
                part.m_has_data_window = true;

                if (part.m_width < 1 || part.m_height < 1)
                    fail("the data window is empty");
            }
            else if (name == "channels")
            {
                expect("chlist", -1);
                read_value();
                part.m_pixel_size = read_channels(value);
                part.m_has_channels = true;
            }
            else if (name == "compression")
            {
                expect("compression", 1);
                part.m_compression = reader.read_u8();

                // Keeps the code within LinesPerChunk, which chunk_count and check_part index with
                // it without a further test.
                if (part.m_compression >= countof(LinesPerChunk))
                    fail("the compression " + std::to_string(part.m_compression) + " is unknown");
            }
            else if (name == "tiles")
            {
                expect("tiledesc", 9);
                read_value();
                part.m_tile_width = Reader::get_u32(&value[0]);
                part.m_tile_height = Reader::get_u32(&value[4]);
                // One byte holds both modes, the level mode in its low four bits and the rounding
                // in its high four: 0x11 is a mipmap rounded up.
                part.m_level_mode = value[8] & 0x0F;
                part.m_rounding_mode = value[8] >> 4;
                part.m_has_tiles = true;

                // Tile sides of at least 1 are needed later, where chunk_count divides by them.
                if (part.m_tile_width < 1 || part.m_tile_height < 1 || part.m_level_mode > 2 || part.m_rounding_mode > 1)
                    fail("the tile description is invalid");
            }
            else if (name == "type")
            {
                expect("string", -1);
                // The type is kept as a string and compared with short names, so a long one is
                // refused before it is read.
                if (size > 32)
                    fail("the part type is invalid");
                read_value();
                part.m_type.assign(value.begin(), value.end());
            }
            else if (name == "chunkCount")
            {
                expect("int", 4);
                part.m_chunk_count = static_cast<std::int32_t>(reader.read_u32());

                if (part.m_chunk_count < 0)
                    fail("the chunk count is negative");
            }
            else if (type == "chlist")
            {
                // OpenEXR reads a channel list up to its end mark whatever its name.
                read_value();
                // The pixel size is dropped: the call is made for the failures it raises on a
                // malformed list.
                read_channels(value);
            }
            else reader.skip(static_cast<std::uint64_t>(size));
        }
    }

    // The product, or the largest value when it does not fit.
    std::uint64_t saturated_product(const std::uint64_t a, const std::uint64_t b)
    {
        std::uint64_t product;
        // Saturating keeps an overflowing size above the limits it is compared with, where a
        // wrapped product could come out small and pass.
        return __builtin_mul_overflow(a, b, &product) ? ~std::uint64_t(0) : product;
    }

    std::uint64_t saturated_sum(const std::uint64_t a, const std::uint64_t b)
    {
        std::uint64_t sum;
        return __builtin_add_overflow(a, b, &sum) ? ~std::uint64_t(0) : sum;
    }

    std::uint64_t ceil_div(const std::uint64_t a, const std::uint64_t b)
    {
        // Written without a + b - 1, which could overflow. b must not be 0. 1080 lines in chunks
        // of 16 give 67 + 1 = 68.
        return a / b + (a % b != 0 ? 1 : 0);
    }

    // The number of levels and the size of a level of a side, as OpenEXR rounds them.
    std::uint64_t level_count(const std::uint64_t size, const bool round_up)
    {
        // size must be at least 1, which the data window check ensures. For 5, the loop ends at
        // count = 3 since 8 >= 5.
        std::uint64_t count = 0;
        while ((std::uint64_t(1) << count) < size)
            ++count;

        // count = ceil(log2(size)); floor(log2(size)) is one less unless size is a power of 2.
        const bool power_of_two = (size & (size - 1)) == 0;
        // A side of 5 has 3 levels rounded down (5, 2, 1) and 4 rounded up (5, 3, 2, 1); a side of
        // 1 has one level either way.
        return (round_up || power_of_two ? count : count - 1) + 1;
    }

    std::uint64_t level_size(const std::uint64_t size, const std::uint64_t level, const bool round_up)
    {
        const std::uint64_t s = round_up ? ceil_div(size, std::uint64_t(1) << level) : size >> level;
        // The shorter side of a mipmap reaches 1 before the longer one does and stays there: 2 >>
        // 3 is 0, but the level is still one pixel wide.
        return s > 0 ? s : 1;
    }

    // The tiles of a side summed over its levels.
    std::uint64_t tile_count(const std::uint64_t size, const std::uint64_t tile_size, const std::uint64_t levels, const bool round_up)
    {
        std::uint64_t count = 0;
        // With tiles of 64, a side of 100 rounded down has the levels 100, 50, 25, 12, 6, 3 and 1,
        // which take 2 + 6 = 8 tiles.
        for (std::uint64_t l = 0; l < levels; ++l)
            count += ceil_div(level_size(size, l, round_up), tile_size);
        return count;
    }

    // The chunks OpenEXR keeps an offset of.
    std::uint64_t chunk_count(const Part& part, const bool tiled)
    {
        const std::uint64_t w = static_cast<std::uint64_t>(part.m_width);
        const std::uint64_t h = static_cast<std::uint64_t>(part.m_height);

        if (!tiled)
            return ceil_div(h, LinesPerChunk[part.m_compression]);

        const bool round_up = part.m_rounding_mode == 1;
        const std::uint64_t tw = part.m_tile_width;
        const std::uint64_t th = part.m_tile_height;

        switch (part.m_level_mode)
        {
          case 0:
            return saturated_product(ceil_div(w, tw), ceil_div(h, th));

          case 1:
            {
                // Both sides of a mipmap shrink together, so the longer one sets the number of
                // levels.
                const std::uint64_t levels = level_count(std::max(w, h), round_up);
                std::uint64_t count = 0;
                for (std::uint64_t l = 0; l < levels; ++l)
                {
                    count = saturated_sum(
                        count,
                        saturated_product(
                            ceil_div(level_size(w, l, round_up), tw),
                            ceil_div(level_size(h, l, round_up), th)));
                }
                return count;
            }

          default:
            // A ripmap has a level for every pair of a horizontal and a vertical level, so the sum
            // over all pairs is the product of the two sums: 8 tiles along each side make 64.
            return
                saturated_product(
                    tile_count(w, tw, level_count(w, round_up), round_up),
                    tile_count(h, th, level_count(h, round_up), round_up));
        }
    }

    // Must run before chunk_count for the same part, which relies on the data window and, for
    // tiles, on the tile description being there.
    void check_part(const Part& part, const bool tiled, const std::uint64_t max_tile_size, const std::uint64_t max_buffer_size)
    {
        if (!part.m_has_data_window || !part.m_has_channels)
            fail("a part has no data window or no channel list");

        if (tiled && !part.m_has_tiles)
            fail("a tiled part has no tile description");

        // The pixels a reader holds at once: one tile, or a whole image of scanlines.
        const std::uint64_t held_size =
            tiled
                ? saturated_product(saturated_product(part.m_tile_width, part.m_tile_height), part.m_pixel_size)
                : saturated_product(
                      saturated_product(static_cast<std::uint64_t>(part.m_width), static_cast<std::uint64_t>(part.m_height)),
                      part.m_pixel_size);

        // This limit fails with too_large set and so reaches the caller as ExceptionImageTooLarge;
        // the buffer limit further down ends in a plain ExceptionIOError.
        if (held_size > max_tile_size)
        {
            fail(
                std::string(tiled ? "a tile" : "the image") + " of " +
                std::to_string(tiled ? part.m_tile_width : static_cast<std::uint64_t>(part.m_width)) + " x " +
                std::to_string(tiled ? part.m_tile_height : static_cast<std::uint64_t>(part.m_height)) +
                " pixels of " + std::to_string(part.m_pixel_size) + " bytes takes " +
                (held_size == ~std::uint64_t(0) ? std::string("more than 16 EB") : pretty_size(held_size)) +
                ", more than the " + pretty_size(max_tile_size) + " allowed",
                true);
        }

        // OpenEXR allocates the buffers of two chunks (a tile, or the scanlines that its
        // compression packs together, however few the image has) as it opens a part,
        // each with a decompressor's buffers, which take up to as much again (measured
        // at opening: 0.6 times as much for ZIP, 0.9 for PIZ and B44A).
        const std::uint64_t chunk_size =
            tiled
                ? saturated_product(saturated_product(part.m_tile_width, part.m_tile_height), part.m_pixel_size)
                : saturated_product(
                      saturated_product(static_cast<std::uint64_t>(part.m_width), LinesPerChunk[part.m_compression]),
                      part.m_pixel_size);
        const bool compressed = part.m_compression != 0;
        // For scanlines 1920 pixels wide, 8 bytes a pixel, in chunks of 16 lines, a chunk is
        // 245760 bytes; two buffers, doubled for the decompressors, make 983040.
        const std::uint64_t buffer_size = saturated_product(chunk_size, ExrBufferCount * (compressed ? 2 : 1));

        if (buffer_size > max_buffer_size)
        {
            fail(
                "OpenEXR's " + std::to_string(ExrBufferCount) + " buffers of " +
                std::string(tiled ? "a tile" : "a chunk") + " of " +
                std::to_string(tiled ? part.m_tile_width : static_cast<std::uint64_t>(part.m_width)) + " x " +
                std::to_string(tiled ? part.m_tile_height : LinesPerChunk[part.m_compression]) +
                " pixels of " + std::to_string(part.m_pixel_size) + " bytes" +
                (compressed ? ", with their decompressor's," : "") + " take " +
                (buffer_size == ~std::uint64_t(0) ? std::string("more than 16 EB") : pretty_size(buffer_size)) +
                ", more than the " + pretty_size(max_buffer_size) + " an image may take");
        }
    }

    // Expects the file at its beginning. file_size is the limit that all reads and the offset
    // tables are held to.
    void check_structure(std::FILE* file, const std::uint64_t file_size, const std::uint64_t max_tile_size, const std::uint64_t max_buffer_size)
    {
        Reader reader(file, file_size);

        if (reader.read_u32() != Magic)
            fail("it is not an OpenEXR file");

        const std::uint32_t version = reader.read_u32();
        const bool multipart = (version & MultiPartFlag) != 0;

        if ((version & NonImageFlag) != 0)
            fail("it holds deep data, which is not read");

        std::vector<Part> parts;
        std::vector<bool> tiled;

        // A single-part file has exactly one header and no empty one after it, so the loop runs
        // once. A multipart file goes on until an empty header ends its list.
        do
        {
            Part part;
            if (!read_header(reader, part))
            {
                // An empty header is a valid end only after at least one part of a multipart file.
                if (!multipart || parts.empty())
                    fail("a header is empty");
                break;
            }

            // Matches any type that begins with these four letters; a part without a type has an
            // empty string here, which does not match.
            if (part.m_type.compare(0, 4, "deep") == 0)
                fail("it holds deep data, which is not read");

            parts.push_back(part);
            // In a multipart file each part's type tells how it is stored; in a single-part file
            // the version word does. tiled runs parallel to parts.
            tiled.push_back(multipart ? part.m_type == "tiledimage" : (version & TiledFlag) != 0);
        } while (multipart);

        std::uint64_t total_chunks = 0;

        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            check_part(parts[i], tiled[i], max_tile_size, max_buffer_size);

            std::uint64_t chunks = chunk_count(parts[i], tiled[i]);
            // A declared count can only raise the computed one, so a header cannot hide chunks by
            // declaring fewer. Absent (-1) and 0 leave the computed count.
            if (parts[i].m_chunk_count > 0)
                chunks = std::max(chunks, static_cast<std::uint64_t>(parts[i].m_chunk_count));

            // Summed over all parts, because the tables of all of them must fit in the same
            // remaining bytes; 68 chunks need 544.
            total_chunks = saturated_sum(total_chunks, chunks);
        }

        // Every chunk has an 8-byte entry in the offset tables that follow the headers.
        if (saturated_product(total_chunks, 8) > reader.remaining())
        {
            fail(
                "the header declares " + std::to_string(total_chunks) + " chunks of pixels, but only " +
                std::to_string(reader.remaining()) + " bytes follow it");
        }
    }

    struct FileCloser
    {
        void operator()(std::FILE* file) const
        {
            std::fclose(file);
        }
    };

    std::string refusal_text(const char* filename, const std::string& reason)
    {
        return "failed to read image file \"" + std::string(filename) + "\": " + reason;
    }
}

void check_exr_file(const char* filename, const std::uint64_t max_tile_size, const std::uint64_t max_buffer_size)
{
    std::string problem;
    const std::unique_ptr<std::FILE, FileCloser> file(open_regular_file(filename, O_RDONLY, "rb", problem));
    if (file == nullptr)
        throw ExceptionIOError(refusal_text(filename, "it cannot be opened: " + problem).c_str());

    // Stays 0 when the size cannot be found, in which case the first read in check_structure fails
    // instead of running without a limit.
    std::uint64_t file_size = 0;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
    {
        const long end = std::ftell(file.get());
        // ftell returns -1 on failure, which must not become a huge unsigned size.
        file_size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }

    try
    {
        // Measuring left the file at its end, while Reader counts from the beginning.
        if (std::fseek(file.get(), 0, SEEK_SET) != 0)
            fail("its size cannot be determined");

        check_structure(file.get(), file_size, max_tile_size, max_buffer_size);
    }
    catch (const Failure& failure)
    {
        const std::string text = refusal_text(filename, failure.m_reason);

        if (failure.m_too_large)
            throw ExceptionImageTooLarge(text.c_str());

        throw ExceptionIOError(text.c_str());
    }

    // What OpenEXR then reads of the headers is bounded by the checks above.
    try
    {
        // The second argument is the number of threads, 1, in line with the buffer count that
        // check_part reckons with.
        const Imf::MultiPartInputFile exr_file(filename, 1);

        for (int i = 0; i < exr_file.parts(); ++i)
        {
            const Imf::Header& header = exr_file.header(i);
            // The arguments tell the library whether the part is tiled and whether the file is
            // multipart, as its rules differ between them. A header that breaks them throws.
            header.sanityCheck(header.hasTileDescription(), exr_file.parts() > 1);
        }
    }
    catch (const std::exception& e)
    {
        // Gives the library's own errors the same type and form of message as those found above.
        throw ExceptionIOError(refusal_text(filename, e.what()).c_str());
    }
}

}   // namespace foundation
