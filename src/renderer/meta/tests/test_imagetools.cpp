/*
 * Defines two small image operators, one for a single image and one for a pair, and tests them
 * together with a pair of equally luminant colours. Both apply() overloads check the image
 * properties first, then run a functor over the pixels and hand back a new image that the caller
 * must delete. The functors may return values out of range, since apply() clamps. One case writes
 * random points of the two colours to a PNG file and reads it back to count the colours in it.
 */
#include "foundation/core/exceptions/exception.h"
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/math/rng/simdmersennetwister.h"
#include "foundation/math/scalar.h"
#include "foundation/utility/casts.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

using namespace foundation;

TEST_SUITE(ImageTools)
{
    // A pure blue and a dark red of the same relative luminance (weights 0.212671,
    // 0.715160, 0.072169): the linear red level is 0.072169 / 0.212671, and IsoLumRed
    // holds it encoded with the sRGB transfer function.
    const Color3f IsoLumBlue(0.0f, 0.0f, 1.0f);
    const float IsoLumRedComp = 0.33934572f;
    const Color3f IsoLumRed(0.6174914f, 0.0f, 0.0f);

    struct IOnePixelOp
    {
        // The functor sees alpha but returns a colour alone; apply() decides the alpha of the
        // result.
        virtual Color3f operator()(const Color4f& pixel) const = 0;
    };

    struct ITwoPixelOp
    {
        virtual Color3f operator()(const Color4f& lhs, const Color4f& rhs) const = 0;
    };

    // Two separate types let the tests tell which of the checks in apply() rejected the input.
    struct ExceptionUnsupportedChannelCount : public Exception {};
    struct ExceptionNonMatchingImageCharacteristics : public Exception {};

    // A new image of the same properties: op's colour and the source's alpha, clamped to [0, 1].
    Image* apply(const Image& image, const IOnePixelOp& op)
    {
        const CanvasProperties& props = image.properties();

        if (props.m_channel_count != 4)
            throw ExceptionUnsupportedChannelCount();

        // Held by a smart pointer so that an exception from op or from pixel access does not leak
        // the image; release() at the end passes ownership to the caller.
        std::unique_ptr<Image> result(new Image(props));

        for (std::size_t y = 0; y < props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < props.m_canvas_width; ++x)
            {
                Color4f pixel;
                image.get_pixel(x, y, pixel);
                // Alpha goes through the clamp as well: a source alpha of 1.5 comes out as 1.
                result->set_pixel(x, y, saturate(Color4f(op(pixel), pixel.a)));
            }
        }

        return result.release();
    }

    // A copy of lhs in which every pixel not transparent in both images becomes op's
    // colour, clamped to [0, 1], with alpha 1.
    Image* apply(const Image& lhs, const Image& rhs, const ITwoPixelOp& op)
    {
        const CanvasProperties& lhs_props = lhs.properties();
        const CanvasProperties& rhs_props = rhs.properties();

        // This check comes before the one for four channels, so an RGBA and an RGB image are
        // reported as not matching. Tile sizes and pixel formats are not compared; the result
        // takes those of lhs.
        if (lhs_props.m_canvas_width != rhs_props.m_canvas_width ||
            lhs_props.m_canvas_height != rhs_props.m_canvas_height ||
            lhs_props.m_channel_count != rhs_props.m_channel_count)
            throw ExceptionNonMatchingImageCharacteristics();

        if (lhs_props.m_channel_count != 4)
            throw ExceptionUnsupportedChannelCount();

        // The copy supplies the canvas, tiling and format; the loop then overwrites each of its
        // pixels.
        std::unique_ptr<Image> result(new Image(lhs));

        for (std::size_t y = 0; y < lhs_props.m_canvas_height; ++y)
        {
            for (std::size_t x = 0; x < lhs_props.m_canvas_width; ++x)
            {
                Color4f lhs_pixel, rhs_pixel;
                lhs.get_pixel(x, y, lhs_pixel);
                rhs.get_pixel(x, y, rhs_pixel);

                // Where both alphas are exactly 0, op is not called and the pixel becomes zero in
                // all channels, whatever colour lhs held: (0.75, 0.5, 0, 0) against (0.25, 1, 0,
                // 0) gives (0, 0, 0, 0).
                result->set_pixel(
                    x,
                    y,
                    lhs_pixel.a == 0.0f && rhs_pixel.a == 0.0f
                        ? Color4f(0.0f)
                        : Color4f(saturate(op(lhs_pixel, rhs_pixel)), 1.0f));
            }
        }

        return result.release();
    }

    TEST_CASE(CheckPointsIsoluminance)
    {
        const char* FilePath = "unit tests/outputs/test_compareimages_checkpointsisoluminance.png";

        {
            Image image(256, 256, 32, 32, 3, PixelFormatFloat);
            // The fixed seed gives the same points on each run.
            SimdMersenneTwister rng(5489);

            // There are as many points as pixels (256 * 256), but they land at random: some pixels
            // are hit more than once and others stay black, which is why black is expected below.
            for (std::size_t i = 0; i < 65536; ++i)
            {
                // Drawn in separate statements to fix the order, first x and then y.
                const std::uint32_t r1 = rng.rand_uint32();
                const std::uint32_t r2 = rng.rand_uint32();
                const Color3f color = saturate(i % 2 == 0 ? IsoLumBlue : IsoLumRed);

                // Scales by 2^-32 into [0, 1). In double the largest draw stays below 1, so x is
                // at most 255; in float it would round up to 1 and give column 256, outside the
                // image.
                const double u1 = r1 * (1.0 / 4294967296.0);
                const double u2 = r2 * (1.0 / 4294967296.0);
                const std::size_t x = static_cast<std::size_t>((1.0 - u1) * 0.0 + u1 * 256.0);
                const std::size_t y = static_cast<std::size_t>((1.0 - u2) * 0.0 + u2 * 256.0);

                image.set_pixel(x, y, color);
            }

            // The enclosing block destroys the writer and the image before the file is read back.
            GenericImageFileWriter writer(FilePath);
            writer.append_image(&image);
            writer.write();
        }

        // The file holds black and the two colours only, both of them.
        const std::unique_ptr<Image> written(GenericImageFileReader().read(FilePath));
        std::map<std::tuple<int, int, int>, std::size_t> counts;

        for (std::size_t y = 0; y < 256; ++y)
        {
            for (std::size_t x = 0; x < 256; ++x)
            {
                Color3f pixel;
                written->get_pixel(x, y, pixel);
                // Channels are rounded to 8-bit levels to serve as exact keys: 0.6174914 * 255 =
                // 157.46 becomes 157.
                ++counts[std::make_tuple(
                    static_cast<int>(std::lround(pixel.r * 255.0f)),
                    static_cast<int>(std::lround(pixel.g * 255.0f)),
                    static_cast<int>(std::lround(pixel.b * 255.0f)))];
            }
        }

        // The reference value comes first in these macros, so this asks for a count above 0.
        EXPECT_GT(0, counts[std::make_tuple(0, 0, 255)]);
        EXPECT_GT(0, counts[std::make_tuple(157, 0, 0)]);
        EXPECT_GT(0, counts[std::make_tuple(0, 0, 0)]);
        // A lookup with [] inserts a missing key with count 0. The three checks above rule that
        // out, so a size of 3 means that no other colour was read.
        EXPECT_EQ(3, counts.size());
    }

    TEST_CASE(IsoluminanceColors_HoldTheirStoredValuesAndMatchTheirDefinitions)
    {
        // Comparing bit patterns pins the constants to the last bit, which the tolerances below
        // would not do.
        EXPECT_EQ(0x3EADBEB9u, binary_cast<std::uint32_t>(IsoLumRedComp));
        EXPECT_EQ(0x3F1E13EBu, binary_cast<std::uint32_t>(IsoLumRed.r));

        EXPECT_FEQ_EPS(0.072169f / 0.212671f, IsoLumRedComp, 1.0e-7f);
        // The power branch of the sRGB curve applies, since 0.339 lies far above the short linear
        // part near black.
        EXPECT_FEQ_EPS(1.055f * std::pow(IsoLumRedComp, 1.0f / 2.4f) - 0.055f, IsoLumRed.r, 1.0e-7f);
        // Weighted by the red coefficient, the red level gives back the luminance of pure blue.
        EXPECT_FEQ_EPS(0.072169f, 0.212671f * IsoLumRedComp, 1.0e-7f);
    }

    struct Invert : public IOnePixelOp
    {
        Color3f operator()(const Color4f& pixel) const override
        {
            return Color3f(1.0f) - pixel.rgb();
        }
    };

    // lhs - rhs, counting its calls.
    struct Difference : public ITwoPixelOp
    {
        // Mutable because the interface declares the call operator const.
        mutable std::size_t m_calls = 0;

        Color3f operator()(const Color4f& lhs, const Color4f& rhs) const override
        {
            ++m_calls;
            return lhs.rgb() - rhs.rgb();
        }
    };

    TEST_CASE(Apply_GivenImagesOfOtherChannelCountsOrSizes_Throws)
    {
        const Image rgb(4, 4, 4, 4, 3, PixelFormatFloat);
        const Image rgba(4, 4, 4, 4, 4, PixelFormatFloat);
        const Image wider_rgb(5, 4, 4, 4, 3, PixelFormatFloat);

        // The delete frees the result if apply() returns instead of throwing.
        EXPECT_EXCEPTION(ExceptionUnsupportedChannelCount, { delete apply(rgb, Invert()); });
        // Passing the same image twice satisfies the matching check, which leaves the channel
        // count to fail.
        EXPECT_EXCEPTION(ExceptionUnsupportedChannelCount, { delete apply(rgb, rgb, Difference()); });
        // Both images also have an unsupported channel count, but the difference in width is found
        // first.
        EXPECT_EXCEPTION(ExceptionNonMatchingImageCharacteristics, { delete apply(wider_rgb, rgb, Difference()); });
        EXPECT_EXCEPTION(ExceptionNonMatchingImageCharacteristics, { delete apply(rgba, rgb, Difference()); });
    }

    TEST_CASE(Apply_ClampsResultsAndKeepsOrSetsAlpha)
    {
        Image lhs(2, 1, 1, 1, 4, PixelFormatFloat);
        Image rhs(2, 1, 1, 1, 4, PixelFormatFloat);

        lhs.set_pixel(0, 0, Color4f(-0.5f, 0.25f, 2.0f, 1.5f));
        lhs.set_pixel(1, 0, Color4f(0.75f, 0.5f, 0.0f, 0.0f));
        rhs.set_pixel(1, 0, Color4f(0.25f, 1.0f, 0.0f, 0.0f));

        const std::unique_ptr<Image> inverted(apply(lhs, Invert()));
        Color4f pixel;
        inverted->get_pixel(0, 0, pixel);
        // Unclamped, the inverse of (-0.5, 0.25, 2) is (1.5, 0.75, -1); the clamp gives (1, 0.75,
        // 0), and alpha 1.5 becomes 1.
        EXPECT_EQ(Color4f(1.0f, 0.75f, 0.0f, 1.0f), pixel);

        // Pixel 1 is transparent in both images, pixel 0 in rhs only.
        const Difference difference;
        const std::unique_ptr<Image> differences(apply(lhs, rhs, difference));
        EXPECT_EQ(1, difference.m_calls);

        differences->get_pixel(0, 0, pixel);
        // Pixel 0 of rhs was never set and reads as zero, so the difference is lhs itself, (-0.5,
        // 0.25, 2), clamped to (0, 0.25, 1).
        EXPECT_EQ(Color4f(0.0f, 0.25f, 1.0f, 1.0f), pixel);
        differences->get_pixel(1, 0, pixel);
        EXPECT_EQ(Color4f(0.0f), pixel);
    }
}
