/*
 * Exercises rectangle filling, dot drawing and bitmap blitting on a small float canvas, mostly
 * where shapes cross its edges. The fixture supplies an opaque black image, and cases either count
 * the pixels that differ from that background or read single pixels back. Cases that clear to
 * another color rely on single pixels alone, because the count is tied to opaque black.
 */
#include "foundation/image/color.h"
#include "foundation/image/drawing.h"
#include "foundation/image/image.h"
#include "foundation/image/pixel.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <cstdint>

using namespace foundation;

TEST_SUITE(Foundation_Image_Drawing)
{
    struct Fixture
    {
        Image m_image;

        Fixture()
          : m_image(8, 6, 3, 4, 4, PixelFormatFloat)
        {
            m_image.clear(Color4f(0.0f, 0.0f, 0.0f, 1.0f));
        }

        Color4f pixel(const std::size_t x, const std::size_t y) const
        {
            Color4f c;
            m_image.get_pixel(x, y, c);
            return c;
        }

        // Pixels that are no longer opaque black.
        std::size_t painted_count() const
        {
            // The loop bounds repeat the 8 by 6 canvas size passed to the constructor, so both
            // must change together.
            std::size_t count = 0;
            for (std::size_t y = 0; y < 6; ++y)
            {
                for (std::size_t x = 0; x < 8; ++x)
                {
                    if (pixel(x, y) != Color4f(0.0f, 0.0f, 0.0f, 1.0f))
                        ++count;
                }
            }
            return count;
        }
    };

    TEST_CASE_F(DrawFilledRect_GivenRectangleLargerThanCanvas_PaintsWholeCanvas, Fixture)
    {
        // Both corners lie off the canvas, so clipping must leave exactly 8 * 6 = 48 painted
        // pixels.
        Drawing::draw_filled_rect(m_image, Vector2i(-10, -10), Vector2i(18, 16), Color4f(1.0f, 0.5f, 0.25f, 1.0f));

        EXPECT_EQ(48, painted_count());
        EXPECT_EQ(Color4f(1.0f, 0.5f, 0.25f, 1.0f), pixel(7, 5));
    }

    TEST_CASE_F(DrawFilledRect_GivenEmptyRange_PaintsNothing, Fixture)
    {
        // The first range is empty because its x runs from 4 down to 3; the second is well formed
        // but entirely off the canvas.
        Drawing::draw_filled_rect(m_image, Vector2i(4, 0), Vector2i(3, 5), Color4f(1.0f));
        Drawing::draw_filled_rect(m_image, Vector2i(-5, -5), Vector2i(-1, -1), Color4f(1.0f));

        EXPECT_EQ(0, painted_count());
    }

    TEST_CASE_F(DrawFilledRect_GivenHalfOpacityOverOpaqueBlack_GivesHalfTheColor, Fixture)
    {
        // Corners are inclusive, so (1, 1) to (2, 2) covers 4 pixels. Red blends to 0.5 * 1 + 0.5
        // * 0 = 0.5, while alpha stays 0.5 + 0.5 * 1 = 1.
        Drawing::draw_filled_rect(m_image, Vector2i(1, 1), Vector2i(2, 2), Color4f(1.0f, 0.5f, 0.0f, 0.5f));

        EXPECT_EQ(4, painted_count());
        EXPECT_EQ(Color4f(0.5f, 0.25f, 0.0f, 1.0f), pixel(2, 2));
    }

    TEST_CASE_F(DrawDot_AtTopLeftCorner_PaintsFourClippedPixels, Fixture)
    {
        // Starting from zero alpha lets each pixel's alpha show the dot's own coverage.
        m_image.clear(Color4f(0.0f));
        Drawing::draw_dot(m_image, Vector2d(0.0, 0.0), Color4f(1.0f));

        EXPECT_FEQ(255 * 0.003921569f, pixel(0, 0).a);
        EXPECT_FEQ(231 * 0.003921569f, pixel(1, 0).a);
        EXPECT_FEQ(241 * 0.003921569f, pixel(0, 1).a);
        EXPECT_FEQ(112 * 0.003921569f, pixel(1, 1).a);
        EXPECT_EQ(0.0f, pixel(2, 0).a);
        EXPECT_EQ(0.0f, pixel(0, 2).a);
    }

    TEST_CASE_F(DrawDot_AtBottomRightCorner_PaintsFourClippedPixels, Fixture)
    {
        m_image.clear(Color4f(0.0f));
        // Position (1, 1) maps to pixel (8, 6), just past the last one, so only the dot's upper
        // left part remains visible.
        Drawing::draw_dot(m_image, Vector2d(1.0, 1.0), Color4f(1.0f));

        EXPECT_FEQ(24 * 0.003921569f, pixel(6, 4).a);
        EXPECT_FEQ(171 * 0.003921569f, pixel(7, 4).a);
        EXPECT_FEQ(159 * 0.003921569f, pixel(6, 5).a);
        EXPECT_FEQ(255 * 0.003921569f, pixel(7, 5).a);
        EXPECT_EQ(0.0f, pixel(5, 5).a);
    }

    TEST_CASE_F(DrawDot_GivenOpaqueColor_CenterReceivesExactColor, Fixture)
    {
        // Positions are fractions of the canvas: (0.5, 0.5) lands on pixel (4, 3). Away from the
        // edges all 16 pixels of the dot are painted.
        Drawing::draw_dot(m_image, Vector2d(0.5, 0.5), Color4f(0.25f, 0.5f, 0.75f, 1.0f));

        EXPECT_EQ(16, painted_count());
        EXPECT_FEQ(Color4f(0.25f, 0.5f, 0.75f, 1.0f), pixel(4, 3));
    }

    TEST_CASE_F(BlitBitmap_ReplacesWithOpaquePixelsAndSkipsTransparentOnes, Fixture)
    {
        m_image.clear(Color4f(0.0f, 0.0f, 1.0f, 1.0f));

        const std::uint8_t bitmap[2 * 4] = { 255, 0, 0, 255, 0, 0, 0, 0 };
        Drawing::blit_bitmap(m_image, Vector2i(7, 5), bitmap, 2, 1, PixelFormatUInt8, Color4f(1.0f));
        // Shifted left by one, the red pixel is clipped and the transparent one falls on (0, 0),
        // which must stay blue.
        Drawing::blit_bitmap(m_image, Vector2i(-1, 0), bitmap, 2, 1, PixelFormatUInt8, Color4f(1.0f));

        EXPECT_EQ(Color4f(1.0f, 0.0f, 0.0f, 1.0f), pixel(7, 5));
        EXPECT_EQ(Color4f(0.0f, 0.0f, 1.0f, 1.0f), pixel(0, 0));
    }
}
