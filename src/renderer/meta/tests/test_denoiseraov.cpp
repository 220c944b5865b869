/*
 * Feeds hand-made samples to the denoiser AOV through its accumulator and checks the histograms,
 * sums, sample counts and covariances that it gathers, and the two files that it writes. The
 * fixture creates the AOV's images, then an accumulator, and opens tile (0, 0). Each recorded
 * sample is then bracketed by a begin and an end call, with one write per layer between them. The
 * deep images are addressed by row, column and layer, so y comes before x wherever they are read.
 */
#include "renderer/kernel/aov/aovaccumulator.h"
#include "renderer/kernel/aov/aovcomponents.h"
#include "renderer/kernel/aov/imagestack.h"
#include "renderer/kernel/rendering/pixelcontext.h"
#include "renderer/kernel/shading/shadingcomponents.h"
#include "renderer/kernel/shading/shadingresult.h"
#include "renderer/meta/tests/aovtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/aov/denoiseraov.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "bcd/deepimage.h"
#include "bcd/imageio.h"

#include "foundation/image/color.h"
#include "foundation/image/imageattributes.h"
#include "foundation/math/vector.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/test.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

using namespace foundation;
using namespace renderer;

TEST_SUITE(Renderer_Modeling_AOV_DenoiserAOV)
{
    // A 4x4 frame of 2x2 tiles and the AOV's images for it.
    struct Fixture
    {
        auto_release_ptr<Frame>         m_frame;
        auto_release_ptr<DenoiserAOV>   m_aov;
        auto_release_ptr<AOVAccumulator> m_accumulator;

        Fixture()
          : m_frame(rendering_test::create_frame("4 4", "2 2", ParamArray()))
          , m_aov(DenoiserAOVFactory::create(2.5f, 20))
        {
            // The order matters: the images must exist before an accumulator can record into them,
            // and a tile must be open before samples arrive. Tile (0, 0) covers pixels 0 and 1 in
            // both directions, so samples elsewhere fall outside it.
            ImageStack stack(4, 4, 2, 2);
            m_aov->create_image(4, 4, 2, 2, stack);
            m_accumulator = m_aov->create_accumulator();
            m_accumulator->on_tile_begin(*m_frame, 0, 0, 1);
        }

        // Records one sample of the given layers (non-premultiplied RGBA) at a pixel.
        void sample(const int x, const int y, const std::initializer_list<Color4f> layers)
        {
            const PixelContext pixel_context(Vector2i(x, y), Vector2d(x + 0.5, y + 0.5));
            m_accumulator->on_sample_begin(pixel_context);
            for (const Color4f& layer : layers)
            {
                ShadingResult result;
                result.m_main = layer;
                result.m_aov_count = 0;
                m_accumulator->write(pixel_context, aov_test::unread_shading_point(), ShadingComponents(), AOVComponents(), result);
            }
            m_accumulator->on_sample_end(pixel_context);
        }

        float bin(const int x, const int y, const int channel, const int index) const
        {
            // The 20 bins of red, green and blue follow one another in layers 0 to 59. Layer 60,
            // which the tests read directly, holds the number of samples.
            return m_aov->histograms_image().get(y, x, channel * 20 + index);
        }
    };

    TEST_CASE_F(Record_BinsValuesBetweenNeighboursAndTheExcessIntoTheLastBin, Fixture)
    {
        // A value is raised to 1 / 2.2, divided by the maximum 2.5 and multiplied by 18 to find
        // its bin. For 2.5 this gives 1.517 / 2.5 * 18 = 10.92, so bin 10 gets 0.08 and bin 11
        // gets 0.92. For 2.5 to the power 2.2 it gives exactly 18. Big comes to about 2.009 times
        // the maximum after the root, just above the factor of 2 from which the last bin takes the
        // whole sample.
        const float Big = std::pow(2.0f, 2.2f) * std::pow(2.5f, 2.2f) * 1.01f;
        sample(0, 0, { Color4f(0.0f, 2.5f, std::pow(2.5f, 2.2f), 1.0f) });
        sample(1, 0, { Color4f(Big, 0.0f, 1.0f, 1.0f) });

        EXPECT_FEQ(1.0f, bin(0, 0, 0, 0));
        EXPECT_FEQ_EPS(0.08f, bin(0, 0, 1, 10), 0.01f);
        EXPECT_FEQ_EPS(0.92f, bin(0, 0, 1, 11), 0.01f);
        EXPECT_FEQ_EPS(1.0f, bin(0, 0, 2, 18), 1.0e-4f);
        EXPECT_FEQ(1.0f, bin(1, 0, 0, 19));
        EXPECT_FEQ(1.0f, bin(1, 0, 1, 0));
        EXPECT_FEQ(1.0f, m_aov->histograms_image().get(0, 0, 60));

        // Every sample adds exactly 1 to the bins of each channel.
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int i = 0; i < 20; ++i)
                sum += bin(0, 0, c, i);
            EXPECT_FEQ_EPS(1.0f, sum, 1.0e-6f);
        }
    }

    TEST_CASE_F(Record_CompositesLayersFrontToBackAndUnpremultiplies, Fixture)
    {
        // A half-transparent red layer over an opaque blue one.
        sample(0, 1, { Color4f(1.0f, 0.0f, 0.0f, 0.5f), Color4f(0.0f, 0.0f, 1.0f, 1.0f) });
        // Only invisible layers: recorded without unpremultiplying.
        sample(1, 1, { Color4f(0.25f, 0.25f, 0.25f, 0.0f) });

        const bcd::DeepImage<float>& sums = m_aov->sum_image();
        // The front layer adds 1 * 0.5 of red and lets half of the light through, so the blue
        // layer adds 0.5. The alpha adds up to 1, and dividing by it changes nothing.
        EXPECT_FEQ(0.5f, sums.get(1, 0, 0));
        EXPECT_FEQ(0.0f, sums.get(1, 0, 1));
        EXPECT_FEQ(0.5f, sums.get(1, 0, 2));
        // With an alpha of 0 the premultiplied colour is 0, and dividing by that alpha would give
        // NaN. The sample still counts, as the next check shows.
        EXPECT_FEQ(0.0f, sums.get(1, 1, 0));
        EXPECT_FEQ(1.0f, m_aov->histograms_image().get(1, 1, 60));
    }

    TEST_CASE_F(Record_IgnoresSamplesOutsideTheTileAndSamplesWithoutValidLayer, Fixture)
    {
        // Column 2 belongs to the next tile. The other two calls hit a pixel of the open tile but
        // bring an invalid layer or none at all, so the sample count must stay 0.
        sample(2, 0, { Color4f(1.0f) });
        sample(0, 0, { Color4f(-1.0f) });
        sample(0, 0, {});

        EXPECT_EQ(0.0f, m_aov->histograms_image().get(0, 2, 60));
        EXPECT_EQ(0.0f, m_aov->histograms_image().get(0, 0, 60));
    }

    // Both means are 2 for red and blue, so the squared deviations add up to 2 and 8, and the
    // products of red with blue to 4, at index 4. They are divided by n - 1 = 1; dividing by n
    // would halve them. For a single sample n - 1 is 0, and the result has to be 0 instead of a
    // division by zero.
    TEST_CASE_F(ComputeCovariancesImage_GivesTheUnbiasedSampleCovarianceAnd0ForOneSample, Fixture)
    {
        sample(0, 0, { Color4f(1.0f, 2.0f, 0.0f, 1.0f) });
        sample(0, 0, { Color4f(3.0f, 2.0f, 4.0f, 1.0f) });
        sample(1, 0, { Color4f(3.0f, 2.0f, 4.0f, 1.0f) });

        bcd::DeepImage<float> covariances;
        m_aov->compute_covariances_image(covariances);

        // R: 1, 3; G: 2, 2; B: 0, 4.
        const float Expected[6] = { 2.0f, 0.0f, 8.0f, 0.0f, 4.0f, 0.0f };
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_FEQ_EPS(Expected[i], covariances.get(0, 0, i), 1.0e-5f);
            EXPECT_FEQ_EPS(0.0f, covariances.get(0, 1, i), 1.0e-5f);
        }
    }

    TEST_CASE_F(FillEmptySamples_GivesUnrenderedPixelsOneSampleInTheFirstBins, Fixture)
    {
        sample(0, 0, { Color4f(1.0f) });

        m_aov->fill_empty_samples();

        bcd::DeepImage<float> counts, covariances;
        m_aov->extract_num_samples_image(counts);
        m_aov->compute_covariances_image(covariances);
        EXPECT_EQ(1.0f, counts.get(3, 3, 0));
        EXPECT_EQ(1.0f, bin(3, 3, 0, 0));
        EXPECT_EQ(1.0f, bin(3, 3, 1, 0));
        EXPECT_EQ(1.0f, bin(3, 3, 2, 0));
        EXPECT_EQ(0.0f, covariances.get(3, 3, 0));
        // The rendered pixel must be left alone. Its value 1 falls at 1 / 2.5 * 18 = 7.2, between
        // bins 7 and 8, so anything in bin 0 would come from the filling.
        EXPECT_EQ(0.0f, bin(0, 0, 0, 0));
    }

    TEST_CASE_F(WriteImages_WritesHistogramsAndCovariancesBesideThePath, Fixture)
    {
        sample(0, 0, { Color4f(0.5f, 0.25f, 1.5f, 1.0f) });
        sample(0, 0, { Color4f(1.5f, 0.75f, 0.5f, 1.0f) });

        ASSERT_TRUE(m_aov->write_images("unit tests/outputs/test_denoiseraov_beauty.exr", ImageAttributes()));

        // The covariances are not stored by the AOV but computed on request, so the values to
        // compare with are computed again from the same samples.
        bcd::DeepImage<float> histograms, covariances, expected_covariances;
        ASSERT_TRUE(bcd::ImageIO::loadMultiChannelsEXR(histograms, "unit tests/outputs/test_denoiseraov_beauty.hist.exr"));
        ASSERT_TRUE(bcd::ImageIO::loadMultiChannelsEXR(covariances, "unit tests/outputs/test_denoiseraov_beauty.cov.exr"));
        m_aov->compute_covariances_image(expected_covariances);

        // 61 layers are 3 * 20 bins plus the sample count. The depths are checked first because
        // the comparisons below run over the size of the loaded images.
        ASSERT_EQ(61, histograms.depth());
        ASSERT_EQ(6, covariances.depth());
        EXPECT_SEQUENCE_EQ(histograms.size(), m_aov->histograms_image().data(), histograms.data());
        EXPECT_SEQUENCE_EQ(covariances.size(), expected_covariances.data(), covariances.data());
    }

    // A failure to write is reported through the return value.
    TEST_CASE_F(WriteImages_GivenDirectoryThatDoesNotExist_ReturnsFalse, Fixture)
    {
        EXPECT_FALSE(m_aov->write_images("unit tests/outputs/no such directory/beauty.exr", ImageAttributes()));
    }
}
