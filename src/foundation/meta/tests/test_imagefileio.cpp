/*
 * Writes images to real files under the unit test output folder, reads them back and checks what
 * reached the disk. The usual test fills a small image, writes it through write_image() or its own
 * writer, then inspects the file with OpenImageIO directly, by read_spec(), or with the readers
 * under test. Failure tests catch the exception and check its message as well as the files left
 * behind. The tests share the output folder but no file names, so they can run in any order.
 */
#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/core/lanterrow.h"
#include "foundation/core/exceptions/exceptionstringconversionerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/meta/tests/filetestutils.h"
#include "foundation/meta/tests/imagetestutils.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"

#include <OpenImageIO/imageio.h>

#include <boost/filesystem.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace bf = boost::filesystem;
using namespace foundation;

TEST_SUITE(Foundation_Image_ImageFileIO)
{
    using namespace std;

    const string Outputs = "unit tests/outputs/";

    // Every pixel distinct, so that misplaced tiles show.
    void fill_with_gradient(Image& image)
    {
        const CanvasProperties& props = image.properties();
        for (size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (size_t x = 0; x < props.m_canvas_width; ++x)
            {
                // Pixel (99, 49) becomes (0.7734375, 0.3828125, 0.578125, 1). The divisors are
                // powers of two, so at the sizes used here the values are exact in float and in
                // half, and tests can compare them with EXPECT_EQ. Sides up to 128 keep the values
                // below 1, clear of clamping in 8-bit files.
                const Color4f c(x / 128.0f, y / 128.0f, (x + y) / 256.0f, 1.0f);
                // Division picks the tile and the remainder the pixel inside it: with 4-pixel
                // tiles, x = 9 is offset 1 in tile 2. Three-channel images take the first three
                // values of the color, so an image may have at most four channels.
                image.tile(x / props.m_tile_width, y / props.m_tile_height).set_pixel(
                    x % props.m_tile_width, y % props.m_tile_height, &c[0], props.m_channel_count);
            }
        }
    }

    // Reads the header through OpenImageIO itself, so that the writer is judged independently of
    // the readers tested here. The spec is returned by value because the input that owns it is
    // destroyed on return.
    OIIO::ImageSpec read_spec(const string& filename, const int subimage = 0)
    {
        unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(filename);
        if (!input)
            throw ExceptionIOError(filename.c_str());
        input->seek_subimage(subimage, 0);
        return input->spec();
    }

    // Appends the image before setting its attributes, the order kept throughout this suite for
    // attributes, channel names and output formats. Exceptions of the writer pass through to the
    // caller.
    void write_image(const string& filename, const Image& image, const ImageAttributes* attributes = nullptr)
    {
        GenericImageFileWriter writer(filename.c_str());
        writer.append_image(&image);
        if (attributes != nullptr)
            writer.set_image_attributes(*attributes);
        writer.write();
    }

    // Looks for temporary files left behind by a failed write. The scan covers the output folder
    // itself but not its subfolders, and a leftover from an earlier run counts as well.
    bool has_partial_files()
    {
        for (bf::directory_iterator i(Outputs), e; i != e; ++i)
        {
            if (file_test::is_replacement_temporary(i->path().filename().string()))
                return true;
        }
        return false;
    }

    TEST_CASE(Write_GivenNoImage_CreatesNoFile)
    {
        const string filename = Outputs + "test_imagefileio_empty.exr";
        // Drops the file of an earlier run, which would make the last check fail. A missing file
        // is no error for remove().
        bf::remove(filename);

        GenericImageFileWriter writer(filename.c_str());
        writer.write();

        EXPECT_EQ(0, writer.get_image_count());
        EXPECT_FALSE(bf::exists(filename));
    }

    // The alpha channel follows from the channel count: three channels give -1, OpenImageIO's
    // value for no alpha, and four put it at index 3, without a call to set_image_channels().
    TEST_CASE(Write_GivenThreeAndFourChannelCanvases_NamesChannelsAndAlpha)
    {
        Image rgb(4, 4, 4, 4, 3, PixelFormatFloat);
        Image rgba(4, 4, 4, 4, 4, PixelFormatFloat);
        rgb.clear(Color3f(0.5f));
        rgba.clear(Color4f(0.5f));

        write_image(Outputs + "test_imagefileio_rgb.exr", rgb);
        write_image(Outputs + "test_imagefileio_rgba.exr", rgba);

        const OIIO::ImageSpec rgb_spec = read_spec(Outputs + "test_imagefileio_rgb.exr");
        const OIIO::ImageSpec rgba_spec = read_spec(Outputs + "test_imagefileio_rgba.exr");

        EXPECT_EQ(3, rgb_spec.nchannels);
        EXPECT_EQ(-1, rgb_spec.alpha_channel);
        EXPECT_EQ(4, rgba_spec.nchannels);
        EXPECT_EQ(3, rgba_spec.alpha_channel);
        EXPECT_EQ(string("A"), string(rgba_spec.channelnames[3]));
    }

    TEST_CASE(Write_GivenCustomChannelNames_WritesThem)
    {
        // The pixels are half and no output format is set, so the HALF check at the end shows that
        // the file takes its depth from the image.
        Image image(2, 2, 2, 2, 5, PixelFormatHalf);
        image.clear(Color<float, 5>(0.25f));

        GenericImageFileWriter writer((Outputs + "test_imagefileio_channels.exr").c_str());
        writer.append_image(&image);
        const char* names[5] = { "R", "G", "B", "A", "Z" };
        writer.set_image_channels(5, names);
        writer.write();

        const OIIO::ImageSpec spec = read_spec(Outputs + "test_imagefileio_channels.exr");

        EXPECT_EQ(5, spec.nchannels);
        EXPECT_EQ(string("Z"), string(spec.channelnames[4]));
        EXPECT_TRUE(spec.format == OIIO::TypeDesc::HALF);
    }

    // PNG holds one image per file. append_image() accepts both images and write() refuses them,
    // leaving neither the target nor a temporary file.
    TEST_CASE(Write_GivenTwoImagesAndFormatWithoutSubimages_ThrowsAndCreatesNoFile)
    {
        const string filename = Outputs + "test_imagefileio_two.png";
        bf::remove(filename);

        Image image(2, 2, 2, 2, 3, PixelFormatFloat);

        GenericImageFileWriter writer(filename.c_str());
        writer.append_image(&image);
        writer.append_image(&image);

        bool thrown = false;
        try
        {
            writer.write();
        }
        catch (const ExceptionIOError& e)
        {
            thrown = string(e.what()) == "file format is unable to write multiple images";
        }

        EXPECT_TRUE(thrown);
        EXPECT_FALSE(bf::exists(filename));
        EXPECT_FALSE(has_partial_files());
    }

    TEST_CASE(Write_GivenTwoImagesAsEXR_WritesSubimagesThatChooseSubimageReads)
    {
        // The parts of a multipart EXR share their display window.
        Image image1(3, 5, 4, 4, 4, PixelFormatFloat);
        Image image2(3, 5, 2, 2, 3, PixelFormatHalf);
        fill_with_gradient(image1);
        fill_with_gradient(image2);

        const string filename = Outputs + "test_imagefileio_multipart.exr";
        GenericImageFileWriter writer(filename.c_str());
        writer.append_image(&image1);
        writer.append_image(&image2);
        writer.write();

        GenericProgressiveImageFileReader reader;
        reader.open(filename.c_str());

        CanvasProperties props;
        EXPECT_TRUE(reader.choose_subimage(1));
        reader.read_canvas_properties(props);
        EXPECT_EQ(3, props.m_canvas_width);
        EXPECT_EQ(3, props.m_channel_count);
        EXPECT_EQ(PixelFormatHalf, props.m_pixel_format);

        // Tiles of 2x2 over 3x5 pixels make a 2x3 grid, so tile (1, 2) is the corner one and
        // starts at pixel (2, 4). That gives the color (2/128, 4/128, 6/256), which half stores
        // exactly. The caller owns the returned tile and must free it.
        unique_ptr<Tile> tile(reader.read_tile(1, 2));
        Color3f c;
        tile->get_pixel(0, 0, c);
        EXPECT_EQ(Color3f(2 / 128.0f, 4 / 128.0f, 6 / 256.0f), c);

        // Index 2 is one past the last subimage. The refusal must leave the reader open and
        // usable.
        EXPECT_FALSE(reader.choose_subimage(2));
        reader.read_canvas_properties(props);
        EXPECT_EQ(3, props.m_canvas_width);
    }

    TEST_CASE(WriteAndRead_GivenEdgeTilesInTiledAndScanlineFormats_KeepsEveryPixel)
    {
        // With 4x4 tiles, 10x7 pixels need 3x2 tiles, the last column 2 pixels wide and the last
        // row 3 high, so there are partial tiles in both directions.
        Image image(10, 7, 4, 4, 4, PixelFormatFloat);
        fill_with_gradient(image);

        const char* Names[] = { "test_imagefileio_edges.exr", "test_imagefileio_edges.tif" };
        for (const char* name : Names)
        {
            write_image(Outputs + name, image);

            GenericImageFileReader reader;
            unique_ptr<Image> result(reader.read((Outputs + name).c_str()));

            EXPECT_TRUE(are_images_feq(image, *result, 1.0e-6f));
        }

        // Scanline output of 8-bit data, checked at 8-bit precision.
        write_image(Outputs + "test_imagefileio_edges.png", image);
        GenericImageFileReader reader;
        unique_ptr<Image> result(reader.read((Outputs + "test_imagefileio_edges.png").c_str()));
        // The float original cannot match 8-bit data, so it is converted to UInt8 first. The
        // gradient's alpha of 1 matters too: premultiplied and straight colors are then equal.
        EXPECT_TRUE(are_images_feq(Image(image, 4, 4, PixelFormatUInt8), *result, 1.0e-6f));
    }

    TEST_CASE(Read_GivenTiledFileWithPartialEdgeTiles_CropsThem)
    {
        Image image(100, 50, 64, 64, 3, PixelFormatFloat);
        fill_with_gradient(image);
        write_image(Outputs + "test_imagefileio_tiled.exr", image);

        GenericProgressiveImageFileReader reader;
        reader.open((Outputs + "test_imagefileio_tiled.exr").c_str());

        CanvasProperties props;
        reader.read_canvas_properties(props);
        EXPECT_EQ(2, props.m_tile_count_x);
        EXPECT_EQ(1, props.m_tile_count_y);

        // Tile (1, 0) starts at x = 64, so 100 - 64 = 36 columns remain, and the canvas height
        // cuts it to 50 rows. Its last pixel (35, 49) is canvas pixel (99, 49), hence the blue of
        // 148 / 256.
        unique_ptr<Tile> tile(reader.read_tile(1, 0));
        EXPECT_EQ(36, tile->get_width());
        EXPECT_EQ(50, tile->get_height());

        Color3f c;
        tile->get_pixel(35, 49, c);
        EXPECT_EQ(Color3f(99 / 128.0f, 49 / 128.0f, 148 / 256.0f), c);
    }

    // A scanline file has no tiles of its own, so the reader presents the whole canvas as one. The
    // source's 4x2 tiles of 32x32 leave no trace in the PNG. Pixel values are not compared here.
    TEST_CASE(Read_GivenScanlineFile_GivesOneTile)
    {
        Image image(100, 50, 32, 32, 3, PixelFormatUInt8);
        write_image(Outputs + "test_imagefileio_scanline.png", image);

        GenericProgressiveImageFileReader reader;
        reader.open((Outputs + "test_imagefileio_scanline.png").c_str());

        CanvasProperties props;
        reader.read_canvas_properties(props);

        EXPECT_EQ(1, props.m_tile_count);
        EXPECT_EQ(100, props.m_tile_width);
        EXPECT_EQ(50, props.m_tile_height);
    }

    TEST_CASE(SetImageAttributes_TurnsKeysIntoFileAttributes)
    {
        Image image(2, 2, 2, 2, 3, PixelFormatFloat);

        ImageAttributes attributes;
        attributes.insert("color_space", "linear");
        attributes.insert("dpi", "72");
        attributes.insert("foo", "bar");
        attributes.insert("author", "someone");
        attributes.insert("red_xy_chromaticity", "0.64 0.33");
        attributes.insert("green_xy_chromaticity", "0.3 0.6");
        attributes.insert("blue_xy_chromaticity", "0.15 0.06");

        write_image(Outputs + "test_imagefileio_attributes_3.exr", image, &attributes);
        const OIIO::ImageSpec spec3 = read_spec(Outputs + "test_imagefileio_attributes_3.exr");

        // Completes the four pairs. The chromaticities attribute needs all eight numbers, so the
        // file written before this line has none.
        attributes.insert("white_xy_chromaticity", "0.3127 0.329");
        write_image(Outputs + "test_imagefileio_attributes_4.exr", image, &attributes);
        const OIIO::ImageSpec spec4 = read_spec(Outputs + "test_imagefileio_attributes_4.exr");

        write_image(Outputs + "test_imagefileio_attributes.tif", image, &attributes);
        const OIIO::ImageSpec tiff_spec = read_spec(Outputs + "test_imagefileio_attributes.tif");

        // Some keys change on the way: color_space linear becomes oiio:ColorSpace Linear, and
        // author becomes Artist. A key without a special meaning, such as foo, keeps its name and
        // value.
        EXPECT_EQ(string("Linear"), string(spec4.get_string_attribute("oiio:ColorSpace")));
        EXPECT_EQ(string("bar"), string(spec4.get_string_attribute("foo")));
        EXPECT_EQ(string("someone"), string(spec4.get_string_attribute("Artist")));
        EXPECT_TRUE(spec3.find_attribute("chromaticities") == nullptr);

        const OIIO::ParamValue* chromaticities = spec4.find_attribute("chromaticities");
        ASSERT_TRUE(chromaticities != nullptr);
        // The eight floats are x, y pairs in the order red, green, blue, white, so index 6 is the
        // x of the white point.
        EXPECT_EQ(8, chromaticities->type().arraylen);
        EXPECT_FEQ(0.3127f, static_cast<const float*>(chromaticities->data())[6]);

        // The dpi text is converted to pixels per centimeter: 72 / 2.54 = 28.346457. The tolerance
        // leaves room for rounding.
        EXPECT_FEQ_EPS(28.346457f, tiff_spec.get_float_attribute("XResolution"), 1.0e-5f);
        EXPECT_FEQ_EPS(28.346457f, tiff_spec.get_float_attribute("YResolution"), 1.0e-5f);
        EXPECT_EQ(string("cm"), string(tiff_spec.get_string_attribute("ResolutionUnit")));

        // OpenEXR stores pixels per inch.
        EXPECT_EQ(72.0f, spec4.get_float_attribute("XResolution"));
        EXPECT_EQ(72.0f, spec4.get_float_attribute("YResolution"));
        EXPECT_EQ(string("in"), string(spec4.get_string_attribute("ResolutionUnit")));
    }

    TEST_CASE(CreateDefaultAttributes_GivesSoftwareAndDPI)
    {
        const ImageAttributes attributes = ImageAttributes::create_default_attributes();

        EXPECT_EQ(2, attributes.size());
        EXPECT_EQ(string("72"), string(attributes.get("dpi")));
        EXPECT_EQ(string(Lanterrow::get_synthetic_version_string()), string(attributes.get("software")));
    }

    // The dpi text is parsed when the attributes are set and not when the file is written, so the
    // exception arrives without a call to write().
    TEST_CASE(SetImageAttributes_GivenInvalidDPI_ThrowsStringConversionError)
    {
        Image image(2, 2, 2, 2, 3, PixelFormatFloat);

        ImageAttributes attributes;
        attributes.insert("dpi", "seventy-two");

        GenericImageFileWriter writer((Outputs + "test_imagefileio_dpi.exr").c_str());
        writer.append_image(&image);

        EXPECT_EXCEPTION(ExceptionStringConversionError, { writer.set_image_attributes(attributes); });
    }

    // The extension is checked by the constructor, before an image is appended. If nothing is
    // thrown, message stays empty and the search for the file name fails the test.
    TEST_CASE(Constructor_GivenUnknownExtension_ThrowsIOErrorNamingTheFile)
    {
        const string filename = Outputs + "test_imagefileio.unknownextension";

        string message;
        try
        {
            GenericImageFileWriter writer(filename.c_str());
        }
        catch (const ExceptionIOError& e)
        {
            message = e.what();
        }

        EXPECT_TRUE(message.find(filename) != string::npos);
        EXPECT_FALSE(bf::exists(filename));
    }

    // The writer does not create missing folders. Its message must name the file the caller asked
    // for and not a temporary name, which would mean nothing to the caller.
    TEST_CASE(Write_GivenMissingDirectory_ThrowsIOErrorNamingTheFileAndLeavesNothing)
    {
        const string filename = Outputs + "no such directory/test_imagefileio.png";
        Image image(2, 2, 2, 2, 3, PixelFormatFloat);

        GenericImageFileWriter writer(filename.c_str());
        writer.append_image(&image);

        string message;
        try
        {
            writer.write();
        }
        catch (const ExceptionIOError& e)
        {
            message = e.what();
        }

        EXPECT_TRUE(message.find(filename) != string::npos);
        EXPECT_TRUE(message.find(".tmp") == string::npos);
        EXPECT_FALSE(bf::exists(filename));
        EXPECT_FALSE(has_partial_files());
    }

    // Files cannot grow past a few kilobytes, as on a full disk, while each format
    // writes an image several times larger over an existing file.
    TEST_CASE(Write_GivenFullDisk_ThrowsIOErrorNamingTheFileAndTheReasonAndKeepsTheExistingFile)
    {
        // One output file per row. JPEG and Radiance HDR have no alpha, so they get three
        // channels. The reason is searched for inside the message, so whatever follows it, as
        // after the colon in the SGI row, is free to vary.
        struct Case
        {
            const char*     name;
            std::size_t     channel_count;
            std::size_t     image_count;
            const char*     reason;
        };

        const Case cases[] =
        {
            { "image.png", 4, 1, "File too large" },
            { "image.exr", 4, 1, "File too large" },
            { "multipart.exr", 4, 2, "File too large" },
            { "image.tif", 4, 1, "File too large" },
            { "image.jpg", 3, 1, "File too large" },
            { "image.hdr", 3, 1, "File too large" },
            { "image.tga", 4, 1, "File too large" },
            { "image.bmp", 3, 1, "File too large" },
            { "image.sgi", 4, 1, "the file cannot be read back: " }     // written by the image library itself
        };

        // In bytes. Even at 8 bits and three channels the raw pixels take 256 * 256 * 3 = 196608
        // bytes, twelve times this limit.
        const std::uint64_t SizeLimit = 16 * 1024;
        const bf::path directory = Outputs + "test_imagefileio_full_disk";
        const string previous = "previous contents";

        for (const Case& c : cases)
        {
            bf::remove_all(directory);
            bf::create_directories(directory);

            const string filename = (directory / c.name).string();
            // The target already exists with known text, so a writer that opened it directly would
            // be caught: the contents must survive the failed write.
            file_test::write_file(filename, previous);

            Image image(256, 256, 32, 32, c.channel_count, PixelFormatFloat);
            // Noise hardly compresses. A smooth image could shrink below the limit in a compressed
            // format and never trigger the failure.
            image_test::fill_with_noise(image);

            GenericImageFileWriter writer(filename.c_str());
            for (std::size_t i = 0; i < c.image_count; ++i)
                writer.append_image(&image);

            // Contains neither the file name nor a listed reason, so a write that unexpectedly
            // succeeds fails the checks below.
            string message = "no exception";
            {
                // The limit lasts as long as this object. It must be gone before the second write
                // below, which has to succeed.
                const file_test::FileSizeLimit limit(SizeLimit);

                try
                {
                    writer.write();
                }
                catch (const ExceptionIOError& e)
                {
                    message = e.what();
                }
            }

            EXPECT_TRUE(message.find(filename) != string::npos);
            EXPECT_TRUE(message.find(c.reason) != string::npos);
            EXPECT_TRUE(message.find(".tmp") == string::npos);
            EXPECT_EQ(previous, file_test::read_file(filename));
            EXPECT_EQ(1, std::distance(bf::directory_iterator(directory), bf::directory_iterator()));

            // Without the limit the file is written whole, well past the limit.
            GenericImageFileWriter unlimited_writer(filename.c_str());
            for (std::size_t i = 0; i < c.image_count; ++i)
                unlimited_writer.append_image(&image);
            unlimited_writer.write();

            EXPECT_TRUE(bf::file_size(filename) > 4 * SizeLimit);
            // Reads the last subimage, index 1 for the multipart file and 0 for the others, to
            // show that the last image arrived too.
            EXPECT_EQ(256, read_spec(filename, static_cast<int>(c.image_count) - 1).width);
        }
    }

    TEST_CASE(Open_GivenMissingFile_ThrowsIOErrorNamingTheFileAndStaysClosed)
    {
        const string filename = "unit tests/inputs/no such image.exr";
        GenericProgressiveImageFileReader reader;

        string message;
        try
        {
            reader.open(filename.c_str());
        }
        catch (const ExceptionIOError& e)
        {
            message = e.what();
        }

        EXPECT_TRUE(message.find(filename) != string::npos);
        EXPECT_FALSE(reader.is_open());
    }

    // The file is written correctly and then cut to half its size. Whether the header or the
    // pixels reveal it is left open; the exception type is what counts.
    TEST_CASE(Read_GivenTruncatedFile_ThrowsIOError)
    {
        Image image(64, 64, 64, 64, 3, PixelFormatFloat);
        fill_with_gradient(image);
        const string filename = Outputs + "test_imagefileio_truncated.exr";
        write_image(filename, image);
        bf::resize_file(filename, bf::file_size(filename) / 2);

        GenericImageFileReader reader;
        // The delete matters if nothing is thrown: read() returns an image that the caller owns.
        EXPECT_EXCEPTION(ExceptionIOError, { delete reader.read(filename.c_str()); });
    }

    // Signed 8-bit data comes in as UInt8 with its bits untouched: -1 is stored as 0xFF and reads
    // as 255. A conversion by value could not represent it.
    TEST_CASE(Read_GivenSigned8BitFile_GivesRawBytesAsUInt8)
    {
        const string filename = Outputs + "test_imagefileio_int8.tif";
        const std::int8_t pixels[2] = { -1, 5 };
        {
            // Uses OpenImageIO directly to get signed pixels into the file. The block closes and
            // destroys the output before the reader opens the same file.
            unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(filename);
            const OIIO::ImageSpec spec(2, 1, 1, OIIO::TypeDesc::INT8);
            ASSERT_TRUE(output->open(filename, spec));
            output->write_image(OIIO::TypeDesc::INT8, pixels);
            output->close();
        }

        GenericImageFileReader reader;
        unique_ptr<Image> image(reader.read(filename.c_str()));

        EXPECT_EQ(PixelFormatUInt8, image->properties().m_pixel_format);
        EXPECT_EQ(0xFF, image->tile(0, 0).get_storage()[0]);
        EXPECT_EQ(5, image->tile(0, 0).get_storage()[1]);
    }

    TEST_CASE(ReadImageAttributes_GivenFloatAndMatrixAttributes_GivesTextOfFirstValue)
    {
        const string filename = Outputs + "test_imagefileio_floatattr.exr";
        {
            unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(filename);
            OIIO::ImageSpec spec(2, 2, 3, OIIO::TypeDesc::FLOAT);
            spec.attribute("foo", 0.5f);
            // The first element, 2.5, differs from the zeros and ones in the rest, so the
            // resulting text shows which element was taken.
            const float matrix[16] = { 2.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
            spec.attribute("bar", OIIO::TypeDesc::TypeMatrix44, matrix);
            const float pixels[12] = {};
            ASSERT_TRUE(output->open(filename, spec));
            output->write_image(OIIO::TypeDesc::FLOAT, pixels);
            output->close();
        }

        GenericProgressiveImageFileReader reader;
        reader.open(filename.c_str());
        ImageAttributes attrs;
        reader.read_image_attributes(attrs);

        EXPECT_EQ(string("0.5"), string(attrs.get("foo")));
        EXPECT_EQ(string("2.5"), string(attrs.get("bar")));
    }

    TEST_CASE(Write_GivenEveryUsualFormat_WritesExpectedChannelsDepthAndColorSpace)
    {
        Image image(16, 8, 8, 8, 4, PixelFormatFloat);
        fill_with_gradient(image);

        struct Case
        {
            const char*     name;
            PixelFormat     output_format;
            const char*     color_space;
            int             channels;
            OIIO::TypeDesc  stored_type;
            const char*     stored_color_space;     // as the format records it, if it can
        };

        // Color space names are compared with their capitals: the EXR row expects Linear, the HDR
        // row linear.
        const Case cases[] =
        {
            { "test_imagefileio_usual.exr", PixelFormatHalf, "linear", 4, OIIO::TypeDesc::HALF, "Linear" },
            { "test_imagefileio_usual.png", PixelFormatUInt8, "sRGB", 4, OIIO::TypeDesc::UINT8, "sRGB" },
            { "test_imagefileio_usual.tif", PixelFormatUInt16, "linear", 4, OIIO::TypeDesc::UINT16, "" },
            { "test_imagefileio_usual.jpg", PixelFormatUInt8, "sRGB", 3, OIIO::TypeDesc::UINT8, "sRGB" },
            { "test_imagefileio_usual.hdr", PixelFormatFloat, "linear", 3, OIIO::TypeDesc::FLOAT, "linear" }
        };

        for (const Case& c : cases)
        {
            // The indices 0, 1, 2, 3 keep RGBA. With SkipChannel in the last place alpha is
            // dropped, which gives the three-channel source for JPEG and HDR.
            const std::size_t shuffle[4] = { 0, 1, 2, c.channels == 4 ? 3 : Pixel::SkipChannel };
            const Image source(image, PixelFormatFloat, shuffle);

            ImageAttributes attributes;
            attributes.insert("color_space", c.color_space);

            const string filename = Outputs + c.name;
            GenericImageFileWriter writer(filename.c_str());
            writer.append_image(&source);
            writer.set_image_attributes(attributes);
            // The source is float in each case, so the depth found in the file comes from this
            // call: PixelFormatUInt16 gives UINT16 in the TIFF.
            writer.set_image_output_format(c.output_format);
            writer.write();

            const OIIO::ImageSpec spec = read_spec(filename);
            EXPECT_EQ(16, spec.width);
            EXPECT_EQ(8, spec.height);
            EXPECT_EQ(c.channels, spec.nchannels);
            EXPECT_TRUE(spec.format == c.stored_type);
            EXPECT_EQ(string(c.stored_color_space), string(spec.get_string_attribute("oiio:ColorSpace")));
        }
    }
}
