// bcd headers.
#include "bcd/deepimage.h"
#include "bcd/imageio.h"

// Lanterrow foundation headers.
#include "foundation/utility/test.h"

// OpenEXR headers.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>

// Standard headers.
#include <cstdio>
#include <string>
#include <vector>

// Writes and reads real EXR files to check that pixels, depth and errors come through the image
// functions correctly. One case makes a round trip through the library's own writer and reader.
// The cases that need unusual files, with gaps in the channel names or a shifted data window,
// create them directly through OpenEXR with write_file(). Paths are relative, so the tests need a
// working directory that contains the unit test folders.
TEST_SUITE(BCD_ImageIO)
{
    using namespace bcd;

    // Tests by opening for reading, so a file that exists but cannot be opened counts as absent.
    bool file_exists(const char* path)
    {
        std::FILE* file = std::fopen(path, "rb");
        if (file == nullptr)
            return false;
        std::fclose(file);
        return true;
    }

    // A file of 2x2 float channels of the given names, channel i holding i + pixel / 10,
    // over a data window from (x0, y0).
    void write_file(const char* path, const std::vector<std::string>& names, const int x0 = 0, const int y0 = 0)
    {
        // Box corners are inclusive, so a window from x0 to x0 + 1 is 2 pixels wide. The display
        // window stays the same wherever the data window lies.
        Imf::Header header(Imath::Box2i(Imath::V2i(0, 0), Imath::V2i(40, 40)), Imath::Box2i(Imath::V2i(x0, y0), Imath::V2i(x0 + 1, y0 + 1)));
        // Sized once for all channels, because the frame buffer keeps pointers into it until the
        // pixels are written; growing it later could move the values away.
        std::vector<float> data(names.size() * 4);
        Imf::FrameBuffer frameBuffer;
        for (std::size_t c = 0; c < names.size(); ++c)
        {
            for (int p = 0; p < 4; ++p)
                data[c * 4 + p] = static_cast<float>(c) + p / 10.0f;
            header.channels().insert(names[c], Imf::Channel(Imf::FLOAT));
            // Slice::Make takes the address of the window's first pixel and its origin, and works
            // out the base address that OpenEXR expects for pixel (0, 0). Neighbours are one float
            // apart, rows two floats.
            frameBuffer.insert(names[c], Imf::Slice::Make(Imf::FLOAT, &data[c * 4], Imath::V2i(x0, y0), 2, 2, sizeof(float), 2 * sizeof(float)));
        }
        Imf::OutputFile file(path, header);
        file.setFrameBuffer(frameBuffer);
        // Writes the two scan lines of the window, reading them from the buffer above.
        file.writePixels(2);
    }

    TEST_CASE(WriteMultiChannelsEXR_ThenLoad_GivesTheSameImageOfDepth13)
    {
        // Thirteen channels go past index 9, where numbers without padding would sort 10 before 2
        // and mix up the channels.
        DeepImage<float> image(5, 3, 13);
        // Steps of a quarter from -7 to 41.5 are exact in a float, so the round trip can be
        // compared without a tolerance.
        for (std::size_t i = 0; i < image.size(); ++i)
            image.data()[i] = static_cast<float>(i) * 0.25f - 7.0f;

        const char* path = "unit tests/outputs/test_bcd_imageio_depth13.exr";
        ASSERT_TRUE(ImageIO::writeMultiChannelsEXR(image, path));

        DeepImage<float> loaded;
        ASSERT_TRUE(ImageIO::loadMultiChannelsEXR(loaded, path));
        ASSERT_EQ(5, loaded.width());
        ASSERT_EQ(3, loaded.height());
        ASSERT_EQ(13, loaded.depth());
        EXPECT_SEQUENCE_EQ(image.size(), image.data(), loaded.data());
    }

    TEST_CASE(LoadMultiChannelsEXR_StopsCountingAtTheFirstMissingChannel)
    {
        const char* path = "unit tests/outputs/test_bcd_imageio_gap.exr";
        // Bin_0002 is absent, so the count stops at 2 although a later channel exists.
        write_file(path, { "Bin_0000", "Bin_0001", "Bin_0003" });

        DeepImage<float> image;
        ASSERT_TRUE(ImageIO::loadMultiChannelsEXR(image, path));

        EXPECT_EQ(2, image.depth());
        // Row 1, column 1 is pixel 3 of the file, and channel 1 holds 1 + 3 / 10 there.
        EXPECT_FEQ(1.3f, image.get(1, 1, 1));
    }

    // Data windows on either side of (0, 0): OpenEXR addresses the image from the
    // file's pixel (0, 0), outside it.
    TEST_CASE(LoadEXR_PutsTheDataWindowsCornerAtRow0Column0AndReadsMissingChannelsAs0)
    {
        const int corners[][2] = { { 10, 20 }, { -10, -20 } };

        for (const auto& corner : corners)
        {
            const char* path = "unit tests/outputs/test_bcd_imageio_window.exr";
            // B is the first name and holds 0 to 0.3, R the second and holds 1 to 1.3. The loader
            // must order them as R, G, B whatever their order in the file.
            write_file(path, { "B", "R" }, corner[0], corner[1]);

            DeepImage<float> image;
            ASSERT_TRUE(ImageIO::loadEXR(image, path));

            ASSERT_EQ(2, image.width());
            ASSERT_EQ(3, image.depth());
            EXPECT_FEQ(1.0f, image.get(0, 0, 0));       // R
            EXPECT_FEQ(0.0f, image.get(0, 0, 1));       // G, missing
            EXPECT_FEQ(0.1f, image.get(0, 1, 2));       // B
        }
    }

    TEST_CASE(WriteEXR_GivenDepth4_ReturnsFalseAndCreatesNoFile)
    {
        const char* path = "unit tests/outputs/test_bcd_imageio_depth4.exr";
        // Removes a file left by an earlier run, which would make the check for its absence fail.
        std::remove(path);

        std::string error;
        EXPECT_FALSE(ImageIO::writeEXR(DeepImage<float>(2, 2, 4), path, &error));
        EXPECT_FALSE(file_exists(path));
        EXPECT_FALSE(error.empty());
    }

    TEST_CASE(Operations_GivenPathsThatCannotBeUsed_ReturnFalseWithTheReason)
    {
        DeepImage<float> image(2, 2, 3);
        std::string error;

        EXPECT_FALSE(ImageIO::loadEXR(image, "unit tests/inputs/no such file.exr", &error));
        EXPECT_FALSE(error.empty());

        // Emptied so that the next check sees only the text of the second call.
        error.clear();
        EXPECT_FALSE(ImageIO::writeMultiChannelsEXR(image, "unit tests/outputs/no such directory/file.exr", &error));
        EXPECT_FALSE(error.empty());
    }
}
