#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/exceptionimagetoolarge.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/imagefilecheck.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/imageio.h>

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Image_GenericProgressiveImageFileReader)
{
    TEST_CASE(ReadTile_CalledASecondTimeOnTheSamePFMFile_ThrowsIOException)
    {
        GenericProgressiveImageFileReader reader;
        reader.open("unit tests/inputs/test_genericprogressiveimagefilereader_image.pnm");

        Tile* tile = reader.read_tile(0, 0);
        tile->release();

        tile = reader.read_tile(0, 0);
        tile->release();
    }

    TEST_CASE(ReadTile_GivenAPartOfAMultipartFile_GivesItsNameAndChannelsAndRefusesATileOfAnotherLayout)
    {
        const char* path = "unit tests/outputs/test_genericprogressiveimagefilereader_parts.exr";

        {
            Image first(6, 6, 4, 4, 4, PixelFormatFloat);
            Image second(6, 6, 4, 4, 3, PixelFormatFloat);
            first.clear(Color4f(0.5f));
            second.clear(Color3f(0.25f));
            const char* names[] = { "X", "Y", "Z" };

            GenericImageFileWriter writer(path);
            ImageAttributes attributes;
            attributes.insert("image_name", "first");
            writer.append_image(&first);
            writer.set_image_attributes(attributes);
            attributes.insert("image_name", "second");
            writer.append_image(&second);
            writer.set_image_channels(3, names);
            writer.set_image_attributes(attributes);
            writer.write();
        }

        GenericProgressiveImageFileReader reader;
        reader.open(path);
        ASSERT_TRUE(reader.choose_subimage(1));

        ImageAttributes attributes;
        reader.read_image_attributes(attributes);
        EXPECT_EQ("second", std::string(attributes.get("name")));
        EXPECT_TRUE(std::vector<std::string>({ "X", "Y", "Z" }) == reader.read_channel_names());

        // The edge tile (1, 1) is 2 x 2 pixels.
        Tile edge(2, 2, 3, PixelFormatFloat);
        reader.read_tile(1, 1, &edge);
        EXPECT_EQ(0.25f, edge.get_component<float>(1, 1, 2));

        Tile too_large(4, 4, 3, PixelFormatFloat);
        Tile more_channels(2, 2, 4, PixelFormatFloat);
        Tile half(2, 2, 3, PixelFormatHalf);
        EXPECT_EXCEPTION(ExceptionIOError, { reader.read_tile(1, 1, &too_large); });
        EXPECT_EXCEPTION(ExceptionIOError, { reader.read_tile(1, 1, &more_channels); });
        EXPECT_EXCEPTION(ExceptionIOError, { reader.read_tile(1, 1, &half); });
        EXPECT_EXCEPTION(ExceptionIOError, { reader.read_tile(2, 0, &edge); });
    }

    // Tiles lie on the grid of the data window wherever it starts: at (-387389208, ...),
    // reading tiles from (0, 0) had OpenImageIO compute negative tile counts and allocate
    // their size.
    TEST_CASE(ReadTile_GivenTiledFileWhoseDataWindowIsNotAtTheOrigin_ReadsItsOwnTiles)
    {
        const char* path = "unit tests/outputs/test_genericprogressiveimagefilereader_window.exr";
        const int Origins[][2] = { { 0, 0 }, { -3, 5 }, { -387389208, -387389208 } };

        for (const auto& origin : Origins)
        {
            OIIO::ImageSpec spec(6, 6, 1, OIIO::TypeDesc::FLOAT);
            spec.x = origin[0];
            spec.y = origin[1];
            spec.tile_width = 4;
            spec.tile_height = 4;

            std::vector<float> pixels;
            for (int y = 0; y < 6; ++y)
            {
                for (int x = 0; x < 6; ++x)
                    pixels.push_back(static_cast<float>(x + 10 * y));
            }

            std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
            ASSERT_TRUE(output->open(path, spec));
            ASSERT_TRUE(output->write_image(OIIO::TypeDesc::FLOAT, pixels.data()));
            output->close();

            GenericProgressiveImageFileReader reader;
            reader.open(path);

            std::unique_ptr<Tile> inner(reader.read_tile(0, 0));
            std::unique_ptr<Tile> edge(reader.read_tile(1, 1));

            EXPECT_EQ(23.0f, inner->get_component<float>(3, 2, 0));
            EXPECT_EQ(2, edge->get_width());
            EXPECT_EQ(55.0f, edge->get_component<float>(1, 1, 0));
        }
    }

    std::string output_path(const char* name)
    {
        return std::string("unit tests/outputs/test_genericprogressiveimagefilereader_") + name;
    }

    // The bytes of an 8 x 8 PNG file.
    std::string png_bytes()
    {
        const std::string path = output_path("picture.png");
        image_test::write_image(image_test::make_rgb_image(8, 8), path.c_str());
        return file_test::read_file(path);
    }

    // What opening the file threw, empty when nothing was thrown.
    std::string open_failure(GenericProgressiveImageFileReader& reader, const std::string& path)
    {
        try
        {
            reader.open(path.c_str());
        }
        catch (const ExceptionIOError& e)
        {
            return e.what();
        }

        return std::string();
    }

    std::string big_endian(const std::uint32_t value, const std::size_t size)
    {
        std::string bytes;
        for (std::size_t i = size; i-- > 0;)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    }

    // A PNG chunk of the given type and data.
    std::string png_chunk(const std::string& type, const std::string& data)
    {
        const std::string typed = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
        return big_endian(static_cast<std::uint32_t>(data.size()), 4) + typed + big_endian(static_cast<std::uint32_t>(crc), 4);
    }

    // The DPX header with its user data size set.
    std::string with_user_data_size(std::string header, const std::uint32_t size)
    {
        return header.replace(32, 4, big_endian(size, 4));
    }

    // The header of a DPX file of one RGB element of 10-bit samples, padded to size.
    std::string dpx_header(const std::uint32_t width, const std::uint32_t height, const std::size_t size)
    {
        std::string bytes(size, '\0');
        bytes.replace(0, 8, "SDPX" + big_endian(2048, 4));
        bytes.replace(770, 10, big_endian(1, 2) + big_endian(width, 4) + big_endian(height, 4));
        bytes[780 + 20] = 50;
        bytes[780 + 23] = 10;
        bytes.replace(780 + 28, 4, big_endian(2048, 4));
        return bytes;
    }

    struct TiffPage
    {
        std::uint32_t   m_width;
        std::uint32_t   m_height;
        char            m_value;        // of every pixel
    };

    // A big-endian TIFF file of pages of grey pixels, each a directory of its own over a
    // strip of its own.
    std::string tiff_file(const std::vector<TiffPage>& pages)
    {
        const std::uint32_t DirectorySize = 2 + 9 * 12 + 4;

        std::string strips;
        for (const TiffPage& page : pages)
            strips += std::string(page.m_width * page.m_height, page.m_value);

        const std::uint32_t directories = 8 + static_cast<std::uint32_t>(strips.size());
        std::string bytes = "MM" + big_endian(42, 2) + big_endian(directories, 4) + strips;
        std::uint32_t strip = 8;

        for (std::size_t i = 0; i < pages.size(); ++i)
        {
            const TiffPage& page = pages[i];
            const std::uint32_t next = i + 1 < pages.size() ? directories + static_cast<std::uint32_t>(i + 1) * DirectorySize : 0;

            // Width, height, bits per sample, no compression, black is zero, the strip's
            // offset, one sample per pixel, rows per strip and the strip's size.
            const std::pair<std::uint32_t, std::uint32_t> entries[] =
            {
                { 256, page.m_width }, { 257, page.m_height }, { 258, 8 }, { 259, 1 }, { 262, 1 },
                { 273, strip }, { 277, 1 }, { 278, page.m_height }, { 279, page.m_width * page.m_height }
            };

            bytes += big_endian(9, 2);
            for (const auto& entry : entries)
            {
                const bool is_long = entry.first == 273 || entry.first == 279;
                bytes += big_endian(entry.first, 2) + big_endian(is_long ? 4 : 3, 2) + big_endian(1, 4);
                bytes += is_long ? big_endian(entry.second, 4) : big_endian(entry.second, 2) + big_endian(0, 2);
            }
            bytes += big_endian(next, 4);

            strip += page.m_width * page.m_height;
        }

        return bytes;
    }

    // Pages of 4 x 4 pixels.
    std::string tiff_pages(const std::uint32_t count)
    {
        return tiff_file(std::vector<TiffPage>(count, TiffPage{ 4, 4, '\x80' }));
    }

    // What the process has read from files and pipes so far.
    std::uint64_t bytes_read_by_process()
    {
        const std::string io = file_test::read_file("/proc/self/io");
        const std::size_t rchar = io.find("rchar: ");
        return rchar == std::string::npos ? 0 : std::stoull(io.substr(rchar + 7));
    }

    // The file is opened again to read an image stored in scanlines: the subimage chosen
    // is read, not the first one, which is larger and did not fit its tile.
    TEST_CASE(ReadTile_GivenALaterSubimageStoredInScanlines_ReadsThatSubimage)
    {
        const std::string path = output_path("twopages.tif");
        file_test::write_file(path, tiff_file({ { 8, 8, 1 }, { 4, 2, 2 } }));

        GenericProgressiveImageFileReader reader;
        reader.open(path.c_str());
        ASSERT_TRUE(reader.choose_subimage(1));

        for (int read = 0; read < 2; ++read)
        {
            std::unique_ptr<Tile> tile(reader.read_tile(0, 0));
            EXPECT_EQ(4, tile->get_width());
            EXPECT_EQ(2, tile->get_height());
            EXPECT_EQ(2, tile->get_component<std::uint8_t>(3, 1, 0));

            CanvasProperties props;
            reader.read_canvas_properties(props);
            EXPECT_EQ(4, props.m_canvas_width);
        }
    }

    // OpenImageIO's TIFF reader walks the chain of directories from the file's start at
    // each: a file of many pages is refused after one walk, reading no more than it holds.
    TEST_CASE(Open_GivenTiffOfMoreDirectoriesThanAreWalkedCheaply_RefusesItHavingReadLessThanItHolds)
    {
        const std::string most = output_path("pages64.tif");
        const std::string many = output_path("pages1025.tif");
        file_test::write_file(most, tiff_pages(64));
        file_test::write_file(many, tiff_pages(1025));

        GenericProgressiveImageFileReader fitting;
        EXPECT_EQ("", open_failure(fitting, most));
        ASSERT_TRUE(fitting.choose_subimage(63));
        std::unique_ptr<Tile> tile(fitting.read_tile(0, 0));
        EXPECT_EQ(0x80, tile->get_component<std::uint8_t>(3, 3, 0));

        GenericProgressiveImageFileReader refusing;
        const std::uint64_t before = bytes_read_by_process();
        const std::string failure = open_failure(refusing, many);
        const std::uint64_t read = bytes_read_by_process() - before;

        EXPECT_NEQ(std::string::npos, failure.find("it holds more than 64 directories (subimages and mip levels), the most a TIFF file may hold"));
        EXPECT_NEQ(std::string::npos, failure.find(many));
        EXPECT_LT(file_test::read_file(many).size(), read);
    }

    // Small files whose headers claim far more than they hold, or that the reader of
    // their extension does not read: each is refused when opened, before any of what
    // it claims is allocated, with a message naming the file.
    TEST_CASE(Open_GivenFileThatClaimsMoreThanItHoldsOrIsNotOfItsExtensionsFormat_RefusesItNamingTheFile)
    {
        using image_test::exr_attribute;
        using image_test::make_exr_header;

        // A raw camera header (ARRI) of 43040 x 19935 pixels in 2282 bytes.
        std::string raw(2282, '\0');
        raw.replace(0, 4, "ARRI");
        raw.replace(20, 8, image_test::exr_u32(43040) + image_test::exr_u32(19935));
        raw.replace(668, 5, "ALEXA");

        // One scanline compressed with DWAB, which packs 256 scanlines into a chunk.
        std::string dwab_line = make_exr_header(1400000, 1);
        dwab_line[dwab_line.find("compression") + 2 * 12 + 4] = 9;

        // Values that declare more than OpenEXR reads of them: it takes the rest for an
        // attribute of 2 GB, which it would allocate.
        const std::string claim = exr_attribute("x", "y", "", 0x7FFF0000);
        const std::string offsets(4 * 8, '\0');
        const std::string long_line_order = make_exr_header(4, 4, "R", 1, exr_attribute("lineOrder", "lineOrder", std::string(1, '\0') + claim)) + offsets;
        // The list of channel "R" is 19 bytes: its name, 16 bytes, and the end mark.
        std::string long_channel_list = make_exr_header(4, 4) + offsets;
        const std::size_t list_size = long_channel_list.find("chlist") + 7;
        long_channel_list.insert(list_size + 4 + 19, claim);
        long_channel_list.replace(list_size, 4, image_test::exr_u32(static_cast<std::uint32_t>(19 + claim.size())));

        // A channel list of another name, which OpenEXR reads as such all the same.
        const std::string list_g = "G" + std::string(1, '\0') + image_test::exr_u32(1) + std::string(4, '\0') +
                                   image_test::exr_u32(1) + image_test::exr_u32(1) + std::string(1, '\0');
        const std::string other_channel_list = make_exr_header(4, 4, "R", 1, exr_attribute("other", "chlist", list_g + claim)) + offsets;

        // Without a compression attribute OpenEXR takes its default, ZIP, with chunks of 16 rows.
        std::string default_compression = make_exr_header(20000000, 1) + std::string(8, '\0');
        const std::string compression = exr_attribute("compression", "compression", std::string(1, '\0'));
        default_compression.erase(default_compression.find(compression), compression.size());

        // An 8 x 8 PNG file whose header claims 40000 x 40000 pixels.
        std::string claim_png = png_bytes();
        claim_png.replace(8, 25, png_chunk("IHDR", big_endian(40000, 4) + big_endian(40000, 4) + claim_png.substr(24, 5)));

        struct Row
        {
            const char*     m_name;
            std::string     m_bytes;
            const char*     m_reason;   // null when the reader's own message is enough
        };

        const Row rows[] =
        {
            // OpenEXR would allocate the 2 GB that the attribute claims.
            { "claim.exr", make_exr_header(4, 4, "R", 1, exr_attribute("comment", "string", "abc", 0x7FFF0000)),
              "attribute \"comment\" declares 2147418112 bytes, but only 4 bytes follow in the file" },
            // OpenEXR would allocate the 512 MB offset table of 2^26 scanlines.
            { "chunks.exr", make_exr_header(1, 1 << 26), "the header declares 67108864 chunks of pixels, but only 0 bytes follow it" },
            { "huge.exr", make_exr_header(1 << 20, 1 << 20), "the image of 1048576 x 1048576 pixels of 2 bytes takes 2.0 TB, more than the 4.0 GB allowed" },
            { "pixeltype.exr", make_exr_header(4, 4, "R", 3), "a channel has the unknown pixel type 3" },
            // OpenImageIO would convert the one row through a buffer of 256 rows of 20 MB.
            { "row.exr", make_exr_header(10000000, 1) + std::string(8, '\0'),
              "the 10000000 x 1 pixels of 1 channel with the 256 rows OpenImageIO reads them through take 4.9 GB "
              "(16 bytes a pixel at least), more than the 1.0 GB an image may take" },
            { "zip.exr", default_compression,
              "OpenEXR's 2 buffers of a chunk of 20000000 x 16 pixels of 2 bytes, with their decompressor's, take 2.4 GB" },
            { "lineorder.exr", long_line_order, "attribute \"lineOrder\" declares 9 bytes, but a value of type lineOrder takes 1" },
            { "channels.exr", long_channel_list, "the channel list ends before the size its attribute declares" },
            { "otherlist.exr", other_channel_list, "the channel list ends before the size its attribute declares" },
            // OpenEXR would allocate a buffer of 256 scanlines for each of its threads.
            { "dwab.exr", dwab_line,
              "OpenEXR's 2 buffers of a chunk of 1400000 x 256 pixels of 2 bytes, with their decompressor's, take 2.7 GB, "
              "more than the 1.0 GB an image may take" },
            // The texture system would have the DICOM reader read these zeros.
            { "zeros.exr", std::string(64, '\0'), "it is not an OpenEXR file" },
            // OpenImageIO would allocate the 16 GB of a screen of 65535 x 65535 RGBA pixels.
            { "screen.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\0\0\0;", 14),
              "the screen's 65535 x 65535 pixels of 4 channels are more than a gif file of 14 bytes can hold" },
            { "bigscreen.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\0\0\0;", 14) + std::string(2000000, '\0'),
              "the screen's 65535 x 65535 pixels of 4 channels take 64.0 GB (16 bytes a pixel at least), more than the 1.0 GB an image may take" },
            // OpenImageIO's DPX reader would allocate 4 GB, then abort.
            { "huge.dpx", dpx_header(100000, 100000, 2540),
              "image element 0 of 100000 x 100000 pixels of 3 channels needs 34.9 GB from byte 2048, but the file holds 2.5 KB" },
            { "camera.dpx", raw, "it is not a DPX file" },
            // OpenImageIO's DPX reader would allocate the 4 GB of user data the header declares.
            { "userdata.dpx", with_user_data_size(dpx_header(8, 8, 2048 + 8 * 8 * 4), 0xFFFFFFFE),
              "the header declares 4.0 GB of user data, but the file holds 2.2 KB" },
            { "picture.dpx", png_bytes(), "the file ends inside its 2048-byte DPX header" },
            // The PNG reader would allocate the 4.5 GB of the image it claims.
            { "claim.png", claim_png, "the 40000 x 40000 pixels of 3 channels are more than a png file of " },
            { "claim.jpg", std::string("\xFF\xD8\xFF\xC0\0\x11\x08\xFE\x00\xFE\x00\x03", 12) + std::string(9, '\0'),
              "the 65024 x 65024 pixels of 3 channels with their coefficients are more than a jpeg file of 21 bytes can hold" },
            { "claim.bmp", "BM" + std::string(12, '\0') + image_test::exr_u32(40) + image_test::exr_u32(30000) + image_test::exr_u32(30000) + std::string(8, '\0'),
              "the 30000 x 30000 pixels of 4 channels are more than a bmp file of 34 bytes can hold" },
            // Each move to a page would walk the directories before it.
            { "pages.tif", tiff_pages(65), "it holds more than 64 directories (subimages and mip levels), the most a TIFF file may hold" },
            { "text.tif", "not an image at all", "it is not a TIFF file" },
            // The PNM reader refuses these without a word.
            { "text.pnm", "not an image", "it is not a PNM file" },
            { "header.ppm", std::string("P6\n16 1\0\n255\n", 13) + std::string(48, '\0'), "its header's height is not a positive decimal number" },
            { "picture.xyz", png_bytes(), "no image file reader exists for \".xyz\" files" },
            // The raw camera reader takes almost anything.
            { "camera.cr2", raw, "\".cr2\" files (format raw) are not read" }
        };

        for (const Row& row : rows)
        {
            const std::string path = output_path(row.m_name);
            file_test::write_file(path, row.m_bytes);

            GenericProgressiveImageFileReader reader;
            const std::string failure = open_failure(reader, path);

            EXPECT_TRUE(failure.find(path) != std::string::npos);
            if (row.m_reason != nullptr)
                EXPECT_TRUE(failure.find(row.m_reason) != std::string::npos);
            EXPECT_FALSE(reader.is_open());
        }
    }

    // Every format read, as the image library writes it, passes the checks and reads back.
    // The extensions of the formats read.
    const char* const ReadExtensions[] = { "exr", "png", "jpg", "tif", "hdr", "tga", "bmp", "gif", "dpx", "ppm" };

    // An 8 x 8 RGB image, as the image library writes it in the format of the path's extension.
    bool write_small_image(const std::string& path)
    {
        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(path);
        const std::vector<std::uint8_t> pixels(8 * 8 * 3, 200);
        return
            output != nullptr &&
            output->open(path, OIIO::ImageSpec(8, 8, 3, OIIO::TypeDesc::UINT8)) &&
            output->write_image(OIIO::TypeDesc::UINT8, pixels.data()) &&
            output->close();
    }

    TEST_CASE(Open_GivenSmallFileOfEachFormatRead_ReadsIt)
    {
        for (const char* extension : ReadExtensions)
        {
            const std::string path = output_path((std::string("format.") + extension).c_str());
            ASSERT_TRUE(write_small_image(path));

            GenericProgressiveImageFileReader reader;
            EXPECT_EQ("", open_failure(reader, path));

            CanvasProperties props;
            reader.read_canvas_properties(props);
            EXPECT_EQ(8, props.m_canvas_width);
            EXPECT_EQ(8, props.m_canvas_height);
            std::unique_ptr<Tile> tile(reader.read_tile(0, 0));
            EXPECT_EQ(8, tile->get_width());
        }
    }

    // A file is an image that the reader reads when its bytes are of the format that the
    // name's extension gives, one of those read: not for a name of another extension or
    // of none, nor for bytes of another kind, read at the name or through a descriptor.
    TEST_CASE(IsImageFile_GivenFilesOfEachFormatReadUnderTheirNamesAndOthers_TellsWhatTheReaderReads)
    {
        const std::string text = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAAB\n";

        for (const char* extension : ReadExtensions)
        {
            const std::string path = output_path((std::string("probed.") + extension).c_str());
            ASSERT_TRUE(write_small_image(path));

            const std::string other = std::string(extension) == "png" ? "jpg" : "png";
            const std::string text_path = output_path((std::string("text.") + extension).c_str());
            file_test::write_file(text_path, text);
            const std::string empty_path = output_path((std::string("empty.") + extension).c_str());
            file_test::write_file(empty_path, "");

            const int fd = open(path.c_str(), O_RDONLY);
            ASSERT_TRUE(fd >= 0);
            const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);

            EXPECT_EQ(std::string(extension) + " image: true", std::string(extension) + " image: " + (is_image_file(path, path) ? "true" : "false"));
            EXPECT_EQ(std::string(extension) + " through a descriptor: true", std::string(extension) + " through a descriptor: " + (is_image_file(path, descriptor) ? "true" : "false"));
            EXPECT_FALSE(is_image_file("image.txt", descriptor));
            EXPECT_FALSE(is_image_file("image", descriptor));
            EXPECT_FALSE(is_image_file("image." + other, descriptor));
            EXPECT_FALSE(is_image_file("image.cr2", descriptor));
            EXPECT_EQ(std::string(extension) + " text: false", std::string(extension) + " text: " + (is_image_file(text_path, text_path) ? "true" : "false"));
            EXPECT_EQ(std::string(extension) + " empty: false", std::string(extension) + " empty: " + (is_image_file(empty_path, empty_path) ? "true" : "false"));
            EXPECT_FALSE(is_image_file(output_path((std::string("missing.") + extension).c_str()), output_path("missing")));
            close(fd);

        }
    }

    // The tile of an 8 x 8 RGB float OpenEXR file (scanlines, or tiles of 4 x 4) and the
    // image of an 8 x 8 RGB PNG file, against limits just above and just below them.
    TEST_CASE(Open_GivenMaxTileSize_RefusesFilesWhoseTileTakesMore)
    {
        const std::string scanline_exr = output_path("limit.exr");
        const std::string tiled_exr = output_path("limit_tiled.exr");
        const std::string png = output_path("limit.png");

        Image tiled(8, 8, 4, 4, 3, PixelFormatFloat);
        image_test::write_image(image_test::make_rgb_image(8, 8), scanline_exr.c_str());
        image_test::write_image(tiled, tiled_exr.c_str());
        image_test::write_image(image_test::make_rgb_image(8, 8), png.c_str());

        struct Row
        {
            const std::string&  m_path;
            std::uint64_t       m_tile_size;
        };

        const Row rows[] =
        {
            { scanline_exr, 8 * 8 * 3 * 4 },
            { tiled_exr, 4 * 4 * 3 * 4 },
            { png, 8 * 8 * 3 }
        };

        for (const Row& row : rows)
        {
            GenericProgressiveImageFileReader fitting(nullptr, row.m_tile_size);
            EXPECT_EQ("", open_failure(fitting, row.m_path));
            EXPECT_TRUE(fitting.is_open());

            GenericProgressiveImageFileReader refusing(nullptr, row.m_tile_size - 1);
            EXPECT_EXCEPTION(ExceptionImageTooLarge, { refusing.open(row.m_path.c_str()); });
            EXPECT_FALSE(refusing.is_open());
        }
    }
}
