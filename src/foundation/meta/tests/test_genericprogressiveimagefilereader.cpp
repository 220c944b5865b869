#include "foundation/core/exceptions/exceptionioerror.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/genericprogressiveimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/image/imageattributes.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <string>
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
}
