/*
 * Checks two measures on small images: the average luminance of one image and the root-mean-square
 * deviation between two. Uniform images make the expected values easy to derive, and varied tile
 * sizes, channel counts and pixel formats show that storage does not affect the deviation. Only
 * the canvas dimensions have to match, or the comparison throws.
 */
#include "foundation/image/analysis.h"
#include "foundation/image/color.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace foundation;

TEST_SUITE(Foundation_Image_Analysis)
{
    TEST_CASE(ComputeAverageLuminance_GivenImageFilledWithZeroes_ReturnsZero)
    {
        Image image(4, 4, 2, 2, 4, PixelFormatFloat);
        image.clear(Color4f(0.0f));

        const double average_luminance = compute_average_luminance(image);

        EXPECT_EQ(0.0, average_luminance);
    }

    TEST_CASE(ComputeAverageLuminance_GivenImageFilledWithOnes_ReturnsOne)
    {
        Image image(4, 4, 2, 2, 4, PixelFormatFloat);
        image.clear(Color4f(1.0f));

        const double average_luminance = compute_average_luminance(image);

        // Luminance is a weighted sum of the color channels, so the tolerance leaves room for
        // rounding.
        EXPECT_FEQ_EPS(1.0, average_luminance, 1.0e-6);
    }

    TEST_CASE(ComputeAverageLuminance_GivenImageFilledWithMinusOnes_ReturnsZero)
    {
        Image image(4, 4, 2, 2, 4, PixelFormatFloat);
        image.clear(Color4f(-1.0f));

        const double average_luminance = compute_average_luminance(image);

        // Negative pixels contribute nothing; summed as they are, they would give an average of
        // -1.
        EXPECT_EQ(0.0, average_luminance);
    }

    TEST_CASE(ComputeAverageLuminance_GivenImageFilledWithOnesAndOnePixelSetToSNaN_ReturnsOne)
    {
        Image image(4, 4, 2, 2, 4, PixelFormatFloat);
        image.clear(Color4f(1.0f));

        // All exponent bits set and a non-zero mantissa make a NaN in IEEE 754 single precision.
        // Copying the bytes sets this exact bit pattern, which a numeric conversion would not.
        const std::uint32_t nan_bits = 0x7FFFFFFFu;
        float nan;
        std::memcpy(&nan, &nan_bits, sizeof(nan));
        image.tile(0, 0).set_pixel(1, 1, Color4f(nan));

        const double average_luminance = compute_average_luminance(image);

        // A plain sum would turn into NaN. The pixel is left out of the count as well: counting it
        // as zero would give 15 / 16 = 0.9375.
        EXPECT_FEQ_EPS(1.0, average_luminance, 1.0e-6);
    }

    TEST_CASE(ComputeRMSDeviation_GivenBothImagesFilledWithZeroes_ReturnsZero)
    {
        Image image1(4, 4, 2, 2, 4, PixelFormatFloat);
        image1.clear(Color4f(0.0f));

        Image image2(4, 4, 2, 2, 4, PixelFormatFloat);
        image2.clear(Color4f(0.0f));

        const double rmsd = compute_rms_deviation(image1, image2);

        EXPECT_EQ(0.0, rmsd);
    }

    TEST_CASE(ComputeRMSDeviation_GivenBothImagesFilledWithOnes_ReturnsZero)
    {
        Image image1(4, 4, 2, 2, 4, PixelFormatFloat);
        image1.clear(Color4f(1.0f));

        Image image2(4, 4, 2, 2, 4, PixelFormatFloat);
        image2.clear(Color4f(1.0f));

        const double rmsd = compute_rms_deviation(image1, image2);

        EXPECT_EQ(0.0, rmsd);
    }

    TEST_CASE(ComputeRMSDeviation_GivenOneImageFilledWithZeroesAndOneImageFilledWithOnes_ReturnsOne)
    {
        Image image1(4, 4, 2, 2, 4, PixelFormatFloat);
        image1.clear(Color4f(0.0f));

        Image image2(4, 4, 2, 2, 4, PixelFormatFloat);
        image2.clear(Color4f(1.0f));

        const double rmsd = compute_rms_deviation(image1, image2);

        EXPECT_FEQ(1.0, rmsd);
    }

    TEST_CASE(ComputeRMSDeviation_GivenImagesOfDifferentChannelSizes_ReturnsOne)
    {
        // The images have three and four channels. The fourth has no counterpart and must not
        // disturb the result.
        Image image1(4, 4, 2, 2, 3, PixelFormatFloat);
        image1.clear(Color3f(0.0f));

        Image image2(4, 4, 2, 2, 4, PixelFormatFloat);
        image2.clear(Color4f(1.0f));

        const double rmsd = compute_rms_deviation(image1, image2);

        EXPECT_FEQ(1.0, rmsd);
    }

    TEST_CASE(ComputeRMSDeviation_GivenImagesOfDifferentTileSizes_ReturnsOne)
    {
        // Sixteen tiles of one pixel against four tiles of 2 x 2, so pixels have to be matched by
        // their position in the image and not by tile index.
        Image image1(4, 4, 1, 1, 4, PixelFormatFloat);
        image1.clear(Color4f(0.0f));

        Image image2(4, 4, 2, 2, 4, PixelFormatFloat);
        image2.clear(Color4f(1.0f));

        const double rmsd = compute_rms_deviation(image1, image2);

        EXPECT_FEQ(1.0, rmsd);
    }

    TEST_CASE(ComputeRMSDeviation_GivenRedImageAndBlueImage_ReturnsRootTwoThirds)
    {
        Image image1(4, 4, 2, 2, 4, PixelFormatFloat);
        image1.clear(Color4f(1.0f, 0.0f, 0.0f, 0.0f));

        Image image2(4, 4, 2, 2, 4, PixelFormatFloat);
        image2.clear(Color4f(0.0f, 1.0f, 0.0f, 0.0f));

        const double rmsd = compute_rms_deviation(image1, image2);

        // Two channels differ by 1 in each pixel, giving a squared error of 2. The mean is taken
        // over three channels, hence 2 / 3; with the fourth included it would be 2 / 4.
        EXPECT_FEQ_EPS(std::sqrt(2.0 / 3.0), rmsd, 1.0e-6);
    }
}

TEST_SUITE(Foundation_Image_Analysis_Compatibility)
{
    TEST_CASE(ComputeRMSDeviation_GivenImagesOfDifferentCanvasSizes_ThrowsExceptionIncompatibleImages)
    {
        const Image image1(4, 4, 2, 2, 4, PixelFormatFloat);
        // One row taller, with the same tile size, channel count and format, so the canvas height
        // alone causes the mismatch. The pixels need no values, as the exception is expected
        // before a result exists.
        const Image image2(4, 5, 2, 2, 4, PixelFormatFloat);

        EXPECT_FALSE(are_images_compatible(image1, image2));
        EXPECT_EXCEPTION(ExceptionIncompatibleImages, { compute_rms_deviation(image1, image2); });
    }

    TEST_CASE(ComputeRMSDeviation_GivenImagesOfDifferentPixelFormats_ReturnsOne)
    {
        // With a width of 3 and tiles 2 wide, the last tile column is only one pixel wide, while
        // the other image has tiles 1 wide. The values 0 and 1 are exact in both formats, so
        // converting them adds no error.
        Image image1(3, 2, 2, 2, 4, PixelFormatUInt8);
        image1.clear(Color4f(0.0f));

        Image image2(3, 2, 1, 2, 4, PixelFormatHalf);
        image2.clear(Color4f(1.0f));

        EXPECT_FEQ(1.0, compute_rms_deviation(image1, image2));
    }
}
