/*
 * Checks the image comparison and point cloud helpers used by other tests. The comparison cases
 * build small images in memory, change one property or one component at a time, and expect
 * are_images_feq to accept or reject the pair. The point cloud cases check the mapping into the
 * unit square by value, and the drawing by writing a PNG file and reading it back. That last case
 * touches the disk through a relative path, so it depends on the working directory.
 */
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/pixel.h"
#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/testutils.h"

#include <memory>
#include <vector>

using namespace foundation;

TEST_SUITE(Foundation_Utility_TestUtils_Images)
{
    // Wraps each value in a one-pixel, one-channel image, so that an expectation depends on a
    // single comparison with a tolerance of 0.001.
    bool single_pixels_feq(const float a, const float b)
    {
        Image image1(1, 1, 1, 1, 1, PixelFormatFloat);
        Image image2(1, 1, 1, 1, 1, PixelFormatFloat);
        image1.tile(0, 0).set_component(0, 0, a);
        image2.tile(0, 0).set_component(0, 0, b);
        return are_images_feq(image1, image2, 0.001f);
    }

    TEST_CASE(AreImagesFeq_ComparesEveryChannelRelativelyOrAgainstZero)
    {
        // The tolerance is relative for nonzero values: 0.05 / 100 = 0.0005 passes, while 0.2 /
        // 100 = 0.002 does not.
        EXPECT_TRUE(single_pixels_feq(100.0f, 100.05f));
        EXPECT_FALSE(single_pixels_feq(100.0f, 100.2f));
        // A relative error against zero is meaningless, so here the tolerance acts as an absolute
        // bound, whichever side holds the zero.
        EXPECT_TRUE(single_pixels_feq(0.0f, 0.0005f));
        EXPECT_FALSE(single_pixels_feq(0.0f, 0.002f));
        EXPECT_TRUE(single_pixels_feq(0.0005f, 0.0f));
    }

    TEST_CASE(AreImagesFeq_GivenDifferentSizesOrChannelCounts_ReturnsFalse)
    {
        const Image image(2, 2, 2, 2, 4, PixelFormatFloat);

        EXPECT_FALSE(are_images_feq(image, Image(2, 3, 2, 2, 4, PixelFormatFloat), 0.001f));
        EXPECT_FALSE(are_images_feq(image, Image(3, 2, 2, 2, 4, PixelFormatFloat), 0.001f));
        EXPECT_FALSE(are_images_feq(image, Image(2, 2, 2, 2, 3, PixelFormatFloat), 0.001f));
    }

    TEST_CASE(AreImagesFeq_GivenSamePixelsInOtherFormatAndTiling_ReturnsTrue)
    {
        Image image1(3, 3, 2, 2, 4, PixelFormatFloat);
        image1.clear(Color4f(0.0f, 0.5f, 1.0f, 0.25f));

        // Tiles of 3x1 against 2x2 force a comparison by image position rather than tile by tile.
        // The four values are exactly representable in half precision, which is why a tolerance of
        // 1.0e-6 still holds.
        Image image2(3, 3, 3, 1, 4, PixelFormatHalf);
        image2.clear(Color4f(0.0f, 0.5f, 1.0f, 0.25f));

        EXPECT_TRUE(are_images_feq(image1, image2, 1.0e-6f));
    }

    TEST_CASE(AreImagesFeq_GivenOneDifferentPixel_ReturnsFalse)
    {
        Image image1(3, 3, 2, 2, 3, PixelFormatFloat);
        image1.clear(Color3f(0.5f));

        Image image2(image1);
        // With 2x2 tiles over 3x3 pixels, tile (1, 1) holds just the pixel (2, 2), so the
        // difference sits in the last channel of the last pixel.
        image2.tile(1, 1).set_pixel(0, 0, Color3f(0.5f, 0.5f, 0.6f));

        EXPECT_FALSE(are_images_feq(image1, image2, 0.001f));
    }

    TEST_CASE(AreImagesFeq_GivenMoreThanFourChannels_ComparesEveryChannel)
    {
        const float values[6] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f };
        Image image1(2, 1, 2, 1, 6, PixelFormatFloat);
        image1.tile(0, 0).set_pixel(0, values, 6);
        image1.tile(0, 0).set_pixel(1, values, 6);

        Image image2(image1);
        EXPECT_TRUE(are_images_feq(image1, image2, 0.001f));

        // Channel 5 of the second pixel is out of reach of a comparison that stops at four
        // channels.
        image2.tile(0, 0).set_component(1, 5, 0.7f);
        EXPECT_FALSE(are_images_feq(image1, image2, 0.001f));
    }

    TEST_CASE(FitPointCloudToImage_CentersPointsInUnitSquare)
    {
        std::vector<Vector2d> points;
        points.push_back(Vector2d(0.0, 0.0));
        points.push_back(Vector2d(2.0, 1.0));

        fit_point_cloud_to_image(points);

        // One scale serves both axes: the larger extent, 2, is fitted to 0.8, giving 0.4. The
        // height becomes 1 * 0.4 = 0.4, centered between 0.3 and 0.7.
        EXPECT_FEQ(Vector2d(0.1, 0.3), points[0]);
        EXPECT_FEQ(Vector2d(0.9, 0.7), points[1]);
    }

    TEST_CASE(WritePointCloudImage_DrawsWhiteDotsOnBlack)
    {
        std::vector<Vector2d> points;
        points.push_back(Vector2d(0.5, 0.25));

        write_point_cloud_image("unit tests/outputs/test_imagetestutils_pointcloud.png", 64, 32, points);

        GenericImageFileReader reader;
        std::unique_ptr<Image> image(reader.read("unit tests/outputs/test_imagetestutils_pointcloud.png"));

        Color4f center, corner;
        // The point lands at 0.5 * 64 = 32 and 0.25 * 32 = 8, so y is not flipped.
        image->get_pixel(32, 8, center);
        image->get_pixel(0, 0, corner);

        EXPECT_EQ(Color4f(1.0f), center);
        EXPECT_EQ(Color4f(0.0f, 0.0f, 0.0f, 1.0f), corner);
    }
}
