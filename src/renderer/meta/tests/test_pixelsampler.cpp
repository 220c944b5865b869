/*
 * Checks where a pixel sampler puts its sample for given integer subpixel coordinates, with one
 * and with 2x2 subpixels per pixel.
 */
#include "renderer/kernel/rendering/final/pixelsampler.h"

#include "foundation/math/textforms.h"
#include "foundation/math/vector.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>

TEST_SUITE(Renderer_Kernel_Rendering_Final_PixelSampler)
{
    using namespace foundation;
    using namespace renderer;

    template <std::size_t SubpixelGridSize>
    struct Fixture
    {
        PixelSampler m_sampler;

        Fixture()
        {
            m_sampler.initialize(SubpixelGridSize);
        }
    };

    TEST_CASE_F(Sample_SubpixelGridSizeIs1x1_ReturnsSampleAtCenterOfPixel, Fixture<1ul>)
    {
        const Vector2d sample_position = m_sampler.sample(13, 17);

        EXPECT_EQ(Vector2d(13.5, 17.5), sample_position);
    }

    TEST_CASE_F(Sample_SubpixelGridSizeIs2x2_SubpixelAtTopLeftCorner, Fixture<2ul>)
    {
        const Vector2d sample_position = m_sampler.sample(0, 0);

        EXPECT_EQ(Vector2d(0.0, 0.0), sample_position);
    }

    TEST_CASE_F(Sample_SubpixelGridSizeIs2x2_SubpixelAtBottomRightCorner, Fixture<2ul>)
    {
        // Subpixel 63 of a 2x2 grid starts at 63 / 2 = 31.5, and the sample lies 0.4921875
        // further, just short of 32. The value is 4095 / 128, which a double holds exactly, so
        // plain equality works.
        const Vector2d sample_position = m_sampler.sample(63, 63);

        EXPECT_EQ(Vector2d(31.9921875, 31.9921875), sample_position);
    }
}
