/*
 * Checks conversion of pixel channel values between integer, half, float and double formats,
 * including rounding, clamping, strides and channel shuffling. Integers become fractions by
 * dividing by their largest value, while floats become integers by multiplying by a power of two,
 * clamping and truncating. Source ranges are given as begin and end pointers with a stride counted
 * in values. Several cases preload the destination with 7 to show which elements were left alone.
 */
#include "foundation/image/half.h"
#include "foundation/image/pixel.h"
#include "foundation/utility/test.h"

#include <cstdint>
#include <cstring>
#include <limits>

using namespace foundation;

TEST_SUITE(Foundation_Image_Pixel)
{
    TEST_CASE(ConvertToFormat_HalfToUInt32)
    {
        const Half input(1.0f);
        std::uint32_t output;

        Pixel::convert_to_format(&input, &input + 1, 1, PixelFormatUInt32, &output, 1);

        // Scaling 1.0 by 2^32 gives 4294967296, one more than 32 bits can hold, so the result
        // depends on clamping.
        EXPECT_EQ(4294967295ull, output);
    }

    TEST_CASE(ConvertToFormat_FloatToUInt32)
    {
        const float input = 1.0f;
        std::uint32_t output;

        Pixel::convert_to_format(&input, &input + 1, 1, PixelFormatUInt32, &output, 1);

        EXPECT_EQ(4294967295ull, output);
    }

    TEST_CASE(ConvertFromFormat_HalfToUInt32)
    {
        const Half input(1.0f);
        std::uint32_t output;

        Pixel::convert_from_format(PixelFormatHalf, &input, &input + 1, 1, &output, 1);

        EXPECT_EQ(4294967295ull, output);
    }

    TEST_CASE(ConvertFromFormat_FloatToUInt32)
    {
        const float input = 1.0f;
        std::uint32_t output;

        Pixel::convert_from_format(PixelFormatFloat, &input, &input + 1, 1, &output, 1);

        EXPECT_EQ(4294967295ull, output);
    }
}

TEST_SUITE(Foundation_Image_Pixel_Conversions)
{
    // S and D must be the C++ types that match the two format tags, because the conversion sees
    // untyped memory described by the tags. The result starts uninitialized, so both formats have
    // to be valid ones.
    template <typename S, typename D>
    D convert_one(const PixelFormat src_format, const S value, const PixelFormat dest_format)
    {
        D result;
        Pixel::convert(src_format, &value, &value + 1, 1, dest_format, &result, 1);
        return result;
    }

    TEST_CASE(Convert_IntegerToFloat_ReadsLargestValueAsOne)
    {
        // The extra parentheses around the call keep the comma between the template arguments from
        // splitting the macro's arguments.
        EXPECT_EQ(1.0f, (convert_one<std::uint8_t, float>(PixelFormatUInt8, 255, PixelFormatFloat)));
        EXPECT_EQ(1.0f, (convert_one<std::uint16_t, float>(PixelFormatUInt16, 65535, PixelFormatFloat)));
        EXPECT_EQ(1.0f, (convert_one<std::uint32_t, float>(PixelFormatUInt32, 4294967295u, PixelFormatFloat)));
        EXPECT_EQ(1.0, (convert_one<std::uint32_t, double>(PixelFormatUInt32, 4294967295u, PixelFormatDouble)));
        // The divisor is 255, not 256: 128 / 255 is 0.50196081. Going back, 0.50196081 * 256 is
        // about 128.5, which truncates to 128 again.
        EXPECT_EQ(0.50196081f, (convert_one<std::uint8_t, float>(PixelFormatUInt8, 128, PixelFormatFloat)));
    }

    TEST_CASE(Convert_FloatToUInt8_MultipliesBy256ClampsAndTruncates)
    {
        // 0.999 * 256 is 255.744 and truncates to 255, while 1.0 and 2.0 scale to 256 and 512 and
        // are clamped. NaN compares false with any bound, so its mapping to 0 needs a case of its
        // own.
        struct { float input; std::uint8_t expected; } cases[] =
        {
            { 1.0f, 255 }, { 0.999f, 255 }, { 2.0f, 255 }, { 0.5f, 128 },
            { -0.1f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 }
        };

        for (const auto& c : cases)
            EXPECT_EQ(c.expected, (convert_one<float, std::uint8_t>(PixelFormatFloat, c.input, PixelFormatUInt8)));
    }

    TEST_CASE(Convert_FloatOneToWideIntegers_GivesLargestValue)
    {
        EXPECT_EQ(65535, (convert_one<float, std::uint16_t>(PixelFormatFloat, 1.0f, PixelFormatUInt16)));
        EXPECT_EQ(4294967295u, (convert_one<float, std::uint32_t>(PixelFormatFloat, 1.0f, PixelFormatUInt32)));
        EXPECT_EQ(4294967295u, (convert_one<double, std::uint32_t>(PixelFormatDouble, 1.0, PixelFormatUInt32)));
    }

    TEST_CASE(Convert_BetweenIntegers_ReplicatesOrKeepsHighBits)
    {
        // Narrowing keeps the high bits: 300 is 0x012C and its upper byte is 1, with no rounding.
        EXPECT_EQ(1, (convert_one<std::uint16_t, std::uint8_t>(PixelFormatUInt16, 300, PixelFormatUInt8)));
        // Widening repeats the byte: 1 becomes 0x0101 = 257, or 0x01010101 = 16843009 in 32 bits.
        // This way 0 and the largest value map exactly to 0 and the largest value of the wider
        // type.
        EXPECT_EQ(257, (convert_one<std::uint8_t, std::uint16_t>(PixelFormatUInt8, 1, PixelFormatUInt16)));
        EXPECT_EQ(16843009u, (convert_one<std::uint8_t, std::uint32_t>(PixelFormatUInt8, 1, PixelFormatUInt32)));
        EXPECT_EQ(4294967295u, (convert_one<std::uint8_t, std::uint32_t>(PixelFormatUInt8, 255, PixelFormatUInt32)));
        EXPECT_EQ(0x12u, (convert_one<std::uint32_t, std::uint8_t>(PixelFormatUInt32, 0x12345678u, PixelFormatUInt8)));
        EXPECT_EQ(0x1234u, (convert_one<std::uint32_t, std::uint16_t>(PixelFormatUInt32, 0x12345678u, PixelFormatUInt16)));
    }

    TEST_CASE(Convert_SameFloatingPointFormat_CopiesBits)
    {
        // A signaling NaN, with its quiet bit clear. Passing it through arithmetic or a widening
        // conversion would typically set that bit and change the pattern, so the test demands a
        // plain copy.
        const std::uint32_t nan_bits = 0x7FA12345u;
        float nan;
        std::memcpy(&nan, &nan_bits, sizeof(nan));

        const float f = convert_one<float, float>(PixelFormatFloat, nan, PixelFormatFloat);
        std::uint32_t f_bits;
        std::memcpy(&f_bits, &f, sizeof(f_bits));

        const Half h = convert_one<Half, Half>(PixelFormatHalf, Half::from_bits(0x7D01), PixelFormatHalf);

        // The bits are compared because a NaN never equals itself as a float.
        EXPECT_EQ(nan_bits, f_bits);
        EXPECT_EQ(0x7D01, h.bits());
    }

    TEST_CASE(Convert_GivenRunNotMultipleOfStride_ConvertsPartialLastStep)
    {
        const float src[2] = { 0.5f, 0.25f };
        std::uint8_t dest[2] = { 7, 7 };

        // With a stride of 3 over two values, the first step reads src[0] and the next would start
        // past the end. That makes one output, so a partial last step still counts as a whole one.
        Pixel::convert(PixelFormatFloat, src, src + 2, 3, PixelFormatUInt8, dest, 1);

        EXPECT_EQ(128, dest[0]);
        EXPECT_EQ(7, dest[1]);
    }

    TEST_CASE(Convert_GivenInvalidFormat_WritesNothing)
    {
        const float src = 1.0f;
        std::uint8_t dest = 7;

        // A format value that matches no case must leave the destination untouched and report a
        // size of 0.
        Pixel::convert(PixelFormatFloat, &src, &src + 1, 1, static_cast<PixelFormat>(6), &dest, 1);

        EXPECT_EQ(7, dest);
        EXPECT_EQ(0, Pixel::size(static_cast<PixelFormat>(6)));
        EXPECT_EQ(std::string(), std::string(pixel_format_name(static_cast<PixelFormat>(6))));
        EXPECT_EQ(std::string("half"), std::string(pixel_format_name(PixelFormatHalf)));
    }

    TEST_CASE(ConvertAndShuffle_GivenRGBAAndSkipAlpha_WritesRGB)
    {
        const std::size_t shuffle[4] = { 0, 1, 2, Pixel::SkipChannel };
        const float src[8] = { 0.0f, 0.5f, 1.0f, 0.25f, 1.0f, 0.5f, 0.0f, 0.75f };
        std::uint8_t dest[6];

        EXPECT_EQ(3, Pixel::get_dest_channel_count(4, shuffle));

        // Two source pixels of four floats become two of three bytes. The alphas 0.25 and 0.75 are
        // dropped, and the second pixel's red must land at dest[3], directly after the first
        // pixel's blue.
        Pixel::convert_and_shuffle(PixelFormatFloat, 4, src, src + 8, PixelFormatUInt8, 3, dest, shuffle);

        const std::uint8_t expected[6] = { 0, 128, 255, 255, 128, 0 };
        EXPECT_ARRAY_EQ(expected, dest);
    }

    TEST_CASE(ConvertAndShuffle_GivenOnlySkipMarkers_WritesNothing)
    {
        const std::size_t shuffle[2] = { Pixel::SkipChannel, Pixel::SkipChannel };
        const float src[2] = { 1.0f, 1.0f };
        std::uint8_t dest = 7;

        EXPECT_EQ(0, Pixel::get_dest_channel_count(2, shuffle));

        // No channel survives, so the destination has zero channels per pixel and the single byte
        // behind the pointer must not be touched.
        Pixel::convert_and_shuffle(PixelFormatFloat, 2, src, src + 2, PixelFormatUInt8, 0, &dest, shuffle);

        EXPECT_EQ(7, dest);
    }
}
