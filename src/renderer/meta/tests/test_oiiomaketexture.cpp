/*
 * Runs oiio_make_texture on a small generated PNG and reads the results back with OpenImageIO to
 * check texel type, tiling, MIP levels and colour conversion. The cases that expect success write
 * the input first, convert it into the same directory, then inspect the output. The failure case
 * checks only the returned flag and that a message is set. Paths are relative, so files land under
 * the working directory.
 */
#include "renderer/utility/oiiomaketexture.h"

#include "foundation/utility/api/apistring.h"
#include "foundation/utility/test.h"

#include <OpenImageIO/imageio.h>

#include <boost/filesystem/operations.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Utility_OIIOMakeTexture)
{
    const char* OutputDirectory = "unit tests/outputs/test_oiiomaketexture";

    // An 8x8 RGB image of 8-bit texels, with distinct channels so that no texel
    // detection reduces it.
    std::string write_input_image()
    {
        // The directory must exist before the image is opened for writing, and the converted
        // textures go there too. Repeating the call for an existing directory has no effect.
        boost::filesystem::create_directories(OutputDirectory);
        const std::string filepath = std::string(OutputDirectory) + "/input.png";

        std::vector<std::uint8_t> pixels;
        // Rows are the outer loop and channels are interleaved, the layout write_image expects by
        // default. The values fit in 8 bits: red and green peak at 7 * 32 = 224, and blue falls to
        // 255 - 7 * 16 = 143.
        for (int y = 0; y < 8; ++y)
        {
            for (int x = 0; x < 8; ++x)
            {
                pixels.push_back(static_cast<std::uint8_t>(x * 32));
                pixels.push_back(static_cast<std::uint8_t>(y * 32));
                pixels.push_back(static_cast<std::uint8_t>(255 - x * 16));
            }
        }

        std::unique_ptr<OIIO::ImageOutput> output = OIIO::ImageOutput::create(filepath);
        output->open(filepath, OIIO::ImageSpec(8, 8, 3, OIIO::TypeDesc::UINT8));
        output->write_image(OIIO::TypeDesc::UINT8, pixels.data());
        output->close();

        return filepath;
    }

    struct TextureFile
    {
        OIIO::TypeDesc  m_format;
        int             m_tile_width;
        int             m_mip_level_count;
    };

    // A file that cannot be opened yields the initial values, so the caller's comparisons fail
    // without a null reader being dereferenced.
    TextureFile read_texture_file(const std::string& filepath)
    {
        TextureFile result = { OIIO::TypeDesc::UNKNOWN, 0, 0 };

        std::unique_ptr<OIIO::ImageInput> input = OIIO::ImageInput::open(filepath);
        if (input)
        {
            // The spec is read before the loop because seeking changes the current level, and
            // spec() describes that level.
            result.m_format = input->spec().format;
            result.m_tile_width = input->spec().tile_width;
            // Seeking fails at the first absent level, which leaves the count equal to the number
            // of levels present.
            while (input->seek_subimage(0, result.m_mip_level_count))
                ++result.m_mip_level_count;
            input->close();
        }

        return result;
    }

    TEST_CASE(MakeTexture_GivenDepthNames_WritesTiledMipMappedTexelsOfThatType)
    {
        struct Case
        {
            const char*     m_depth;
            const char*     m_extension;
            OIIO::TypeDesc  m_expected_format;
        };

        // An unknown depth name is not an error: it gives the same result as "default", which
        // keeps the 8-bit type of the input.
        const Case cases[] =
        {
            { "default",    ".tx",  OIIO::TypeDesc::UINT8 },
            { "uint16",     ".tx",  OIIO::TypeDesc::UINT16 },
            { "float",      ".tx",  OIIO::TypeDesc::FLOAT },
            { "half",       ".exr", OIIO::TypeDesc::HALF },     // TIFF files store no half texels
            { "no such",    ".tx",  OIIO::TypeDesc::UINT8 }
        };

        const std::string input = write_input_image();

        for (const Case& c : cases)
        {
            const std::string output = std::string(OutputDirectory) + "/" + c.m_depth + c.m_extension;
            // The initial text shows that a successful call leaves the message alone.
            APIString error_msg("untouched");

            EXPECT_TRUE(oiio_make_texture(input.c_str(), output.c_str(), "linear", c.m_depth, error_msg));
            EXPECT_EQ("untouched", error_msg.c_str());

            const TextureFile texture = read_texture_file(output);
            EXPECT_EQ(std::string(c.m_expected_format.c_str()), std::string(texture.m_format.c_str()));
            EXPECT_TRUE(texture.m_tile_width > 0);
            // Halving 8x8 down to 1x1 gives 8, 4, 2 and 1, hence four levels.
            EXPECT_EQ(4, texture.m_mip_level_count);
        }
    }

    TEST_CASE(MakeTexture_GivenSRGBInput_WritesLinearTexels)
    {
        const std::string input = write_input_image();
        const std::string output = std::string(OutputDirectory) + "/linear.exr";
        APIString error_msg;

        // Float texels avoid 8-bit rounding, whose step of 1/255 is far coarser than the 1e-4
        // tolerance used below.
        ASSERT_TRUE(oiio_make_texture(input.c_str(), output.c_str(), "sRGB", "float", error_msg));

        std::unique_ptr<OIIO::ImageInput> file = OIIO::ImageInput::open(output);
        ASSERT_TRUE(file != nullptr);
        std::vector<float> texels(8 * 8 * 3);
        ASSERT_TRUE(file->read_image(0, 0, 0, 3, OIIO::TypeDesc::FLOAT, texels.data()));
        file->close();

        // Texel (4, 2): 128/255 red, 64/255 green, 191/255 blue, through the sRGB curve.
        const auto to_linear = [](const double c)
        {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        // Texels are stored row by row, so the offset is (2 * 8 + 4) * 3 = 60. Red there goes from
        // 0.502 to about 0.216, so a skipped conversion would be caught.
        const float* texel = &texels[(2 * 8 + 4) * 3];
        EXPECT_FEQ_EPS(static_cast<float>(to_linear(128.0 / 255)), texel[0], 1.0e-4f);
        EXPECT_FEQ_EPS(static_cast<float>(to_linear(64.0 / 255)), texel[1], 1.0e-4f);
        EXPECT_FEQ_EPS(static_cast<float>(to_linear(191.0 / 255)), texel[2], 1.0e-4f);
    }

    TEST_CASE(MakeTexture_GivenMissingInputFile_ReturnsFalseWithMessage)
    {
        APIString error_msg;

        const bool success =
            oiio_make_texture(
                "unit tests/outputs/test_oiiomaketexture/doesnotexist.png",
                "unit tests/outputs/test_oiiomaketexture/doesnotexist.tx",
                "sRGB",
                "default",
                error_msg);

        EXPECT_FALSE(success);
        EXPECT_FALSE(error_msg.empty());
    }
}
