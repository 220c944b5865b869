/*
 * Draws into small zeroed byte buffers and compares every byte, so a write outside the intended
 * pixels shows up as well as a missing one. Strides are given in bytes, and lengths in pixels.
 */
#include "foundation/image/nativedrawing.h"
#include "foundation/image/pixel.h"
#include "foundation/image/tile.h"
#include "foundation/utility/test.h"

#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Image_NativeDrawing)
{
    const std::uint8_t Pixel2[2] = { 0xAB, 0xCD };

    TEST_CASE(Clear_FillsRectangleAndLeavesRowPadding)
    {
        std::uint8_t buffer[3 * 8] = {};
        // Each row has 3 pixels of 2 bytes in a stride of 8, so its last 2 bytes must stay zero.
        NativeDrawing::clear(buffer, 3, 3, 8, Pixel2, 2);

        const std::uint8_t expected[3 * 8] =
        {
            0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0, 0,
            0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0, 0,
            0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0, 0
        };
        EXPECT_ARRAY_EQ(expected, buffer);
    }

    TEST_CASE(DrawHLine_GivenNegativeLength_WritesTowardsLowerAddresses)
    {
        std::uint8_t buffer[8] = {};
        // The starting pixel counts: length -3 from offset 6 fills offsets 6, 4 and 2.
        NativeDrawing::draw_hline(buffer + 6, -3, Pixel2, 2);

        const std::uint8_t expected[8] = { 0, 0, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD };
        EXPECT_ARRAY_EQ(expected, buffer);
    }

    TEST_CASE(DrawVLine_GivenPositiveLength_StepsByRowStride)
    {
        std::uint8_t buffer[9] = {};
        // Two pixels at stride 3 land on offsets 0 and 3.
        NativeDrawing::draw_vline(buffer, 3, 2, Pixel2, 2);

        const std::uint8_t expected[9] = { 0xAB, 0xCD, 0, 0xAB, 0xCD, 0, 0, 0, 0 };
        EXPECT_ARRAY_EQ(expected, buffer);
    }

    TEST_CASE(Blit_CopiesTileRows)
    {
        Tile tile(2, 2, 1, PixelFormatUInt8);
        tile.get_storage()[0] = 1;
        tile.get_storage()[1] = 2;
        tile.get_storage()[2] = 3;
        tile.get_storage()[3] = 4;

        std::uint8_t buffer[6] = {};
        // The tile's rows are 2 bytes and the target's 3, so byte 2 of each target row is skipped.
        NativeDrawing::blit(buffer, 3, tile);

        const std::uint8_t expected[6] = { 1, 2, 0, 3, 4, 0 };
        EXPECT_ARRAY_EQ(expected, buffer);
    }
}
