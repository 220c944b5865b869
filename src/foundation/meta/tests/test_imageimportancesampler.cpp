/*
 * Checks that ImageImportanceSampler picks pixels in proportion to their weight and reports
 * probabilities that agree with get_pdf(). Each test passes rebuild() a sampler object that
 * supplies the weight of a pixel, and calls sample() or get_pdf() after that. The first suite uses
 * simple weights and also draws the picks over image files, to be looked at. The second uses
 * tables small enough to work out the probabilities by hand, with black, aborted and in-pixel
 * cases.
 */
#include "foundation/image/canvasproperties.h"
#include "foundation/image/color.h"
#include "foundation/image/drawing.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/genericimagefilewriter.h"
#include "foundation/image/image.h"
#include "foundation/math/qmc.h"
#include "foundation/math/sampling/imageimportancesampler.h"
#include "foundation/math/sampling/imagesampler.h"
#include "foundation/math/vector.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/test.h"

#include <cstddef>
#include <memory>

using namespace foundation;

TEST_SUITE(Foundation_Math_Sampling_ImageImportanceSampler)
{
    // Weight x / (width - 1): column 0 has no importance, the last column weight 1.
    class HorizontalGradientSampler
    {
      public:
        struct Payload {};

        // The width must be at least 2, since the weight divides by width - 1. With width 5 the
        // columns weigh 0, 0.25, 0.5, 0.75 and 1.
        explicit HorizontalGradientSampler(const std::size_t width)
          : m_width(width)
        {
        }

        void sample(const std::size_t x, const std::size_t y, Payload& payload, float& importance) const
        {
            importance = static_cast<float>(x) / static_cast<float>(m_width - 1);
        }

      private:
        const std::size_t m_width;
    };

    class UniformBlackImageSampler
    {
      public:
        struct Payload {};

        void sample(const std::size_t x, const std::size_t y, Payload& payload, float& importance) const
        {
            importance = 0.0f;
        }
    };

    // Builds the distribution from the input image, marks the picked pixels on it with magenta
    // dots and saves the result. Nothing is asserted: the output is a picture to judge by eye.
    void generate_image(const char* input_filepath, const char* output_filepath, const std::size_t sample_count)
    {
        GenericImageFileReader reader;
        std::unique_ptr<Image> image(reader.read(input_filepath));

        const std::size_t width = image->properties().m_canvas_width;
        const std::size_t height = image->properties().m_canvas_height;

        ImageImportanceSampler<ImageSampler::Payload, float> importance_sampler(width, height);
        ImageSampler sampler(*image);
        importance_sampler.rebuild(sampler, nullptr);

        for (std::size_t i = 0; i < sample_count; ++i)
        {
            // A Hammersley point set: the first coordinate steps evenly and the second mirrors the
            // bits of i, so i = 1, 2, 3 give 0.5, 0.25, 0.75. Both stay below 1, and the pattern
            // is the same in each run.
            const Vector2f s(
                static_cast<float>(i) / static_cast<float>(sample_count),
                radical_inverse_base2<float>(i));

            std::size_t x, y;
            ImageSampler::Payload payload;
            float probability;
            importance_sampler.sample(s, x, y, payload, probability);

            // The dot goes to the center of the pixel, in coordinates from 0 to 1 across the
            // image: x = 0 at width 4 gives 1/8.
            Drawing::draw_dot(
                *image,
                Vector2d(
                    static_cast<double>(2 * x + 1) / static_cast<double>(2 * width),
                    static_cast<double>(2 * y + 1) / static_cast<double>(2 * height)),
                Color4f(1.0f, 0.0f, 1.0f, 1.0f));
        }

        GenericImageFileWriter writer(output_filepath);
        writer.append_image(image.get());
        writer.write();
    }

    TEST_CASE(GetPDF_ReturnsSameProbabilityAsSample)
    {
        HorizontalGradientSampler sampler(5);
        ImageImportanceSampler<HorizontalGradientSampler::Payload, float> importance_sampler(5, 5);
        importance_sampler.rebuild(sampler, nullptr);

        std::size_t x, y;
        HorizontalGradientSampler::Payload payload;
        float probability;
        importance_sampler.sample(Vector2f(0.3f, 0.7f), x, y, payload, probability);

        // Compared without tolerance below: both calls must arrive at the identical float for the
        // picked pixel.
        const float pdf = importance_sampler.get_pdf(x, y);

        EXPECT_EQ(probability, pdf);
    }

    TEST_CASE(ImportanceSampleWhiteImage)
    {
        generate_image(
            "unit tests/inputs/test_imageimportancesampler_white.exr",
            "unit tests/outputs/test_imageimportancesampler_white.png",
            256);
    }

    TEST_CASE(ImportanceSampleBlackImage)
    {
        generate_image(
            "unit tests/inputs/test_imageimportancesampler_black.exr",
            "unit tests/outputs/test_imageimportancesampler_black.png",
            256);
    }

    TEST_CASE(ImportanceSampleCheckerboardImage)
    {
        generate_image(
            "unit tests/inputs/test_imageimportancesampler_checkerboard.exr",
            "unit tests/outputs/test_imageimportancesampler_checkerboard.png",
            256);
    }

    TEST_CASE(ImportanceSampleGradientImage)
    {
        generate_image(
            "unit tests/inputs/test_imageimportancesampler_gradient.exr",
            "unit tests/outputs/test_imageimportancesampler_gradient.png",
            256);
    }

    TEST_CASE(ImportanceSampleLightProbe)
    {
        generate_image(
            "unit tests/inputs/test_imageimportancesampler_lightprobe.exr",
            "unit tests/outputs/test_imageimportancesampler_lightprobe.png",
            256);
    }

    // Without any importance the choice falls back to uniform, so each of the 2x2 pixels has
    // probability 1/4.
    TEST_CASE(Sample_GivenUniformBlackImage)
    {
        UniformBlackImageSampler sampler;
        ImageImportanceSampler<UniformBlackImageSampler::Payload, float> importance_sampler(2, 2);
        importance_sampler.rebuild(sampler, nullptr);

        std::size_t x, y;
        UniformBlackImageSampler::Payload payload;
        float prob_xy;
        importance_sampler.sample(Vector2f(0.0f), x, y, payload, prob_xy);

        EXPECT_EQ(0, x);
        EXPECT_EQ(0, y);
        EXPECT_EQ(0.25f, prob_xy);
    }

    TEST_CASE(GetPDF_GivenUniformBlackImage)
    {
        UniformBlackImageSampler sampler;
        ImageImportanceSampler<UniformBlackImageSampler::Payload, float> importance_sampler(2, 2);
        importance_sampler.rebuild(sampler, nullptr);

        const float pdf = importance_sampler.get_pdf(0, 1);

        EXPECT_EQ(0.25f, pdf);
    }

    TEST_CASE(Sample_SinglePrecision)
    {
        GenericImageFileReader reader;
        std::unique_ptr<Image> image(reader.read("unit tests/inputs/test_imageimportancesampler_doge2.exr"));

        const std::size_t width = image->properties().m_canvas_width;
        const std::size_t height = image->properties().m_canvas_height;

        ImageImportanceSampler<ImageSampler::Payload, float> importance_sampler(width, height);
        ImageSampler sampler(*image);
        importance_sampler.rebuild(sampler, nullptr);

        std::size_t x, y;
        ImageSampler::Payload payload;
        float prob_xy;
        // The second coordinate lies just below 1, where rounding in cumulative sums could carry a
        // search past the last pixel with weight. The macro takes the reference first, so the
        // check asks for prob_xy above 0.
        importance_sampler.sample(Vector2f(0.46664754f, 0.99999976f), x, y, payload, prob_xy);

        EXPECT_GT(0.0f, prob_xy);
    }
}

TEST_SUITE(Foundation_Math_Sampling_ImageImportanceSampler_Distributions)
{
    // One non-zero pixel per row, given by a table, width 4.
    class TableSampler
    {
      public:
        struct Payload { std::size_t m_index; };

        // Keeps the pointer without copying the table, so the array must outlive the calls that
        // read it.
        explicit TableSampler(const float* importances)
          : m_importances(importances)
        {
        }

        void sample(const std::size_t x, const std::size_t y, Payload& payload, float& importance) const
        {
            // Rows of four weights follow one another, so pixel (2, 1) reads entry 6. The 4 must
            // equal the width given to SamplerType. The index doubles as payload, which lets a
            // test see that the payload belongs to the picked pixel.
            payload.m_index = y * 4 + x;
            importance = m_importances[y * 4 + x];
        }

      private:
        const float* m_importances;
    };

    typedef ImageImportanceSampler<TableSampler::Payload, float> SamplerType;

    // The probability of every pixel sampled over a grid of sample points matches get_pdf().
    bool samples_match_pdf(const SamplerType& importance_sampler, std::size_t& max_x, std::size_t& max_y)
    {
        // Covers 64 * 64 = 4096 points, from 0 to 63/64 in each direction. A picked pixel must
        // have a probability above 0, which rules out black ones, and the payload of its own
        // position. The largest coordinates go back to the caller to show how far the picks reach.
        bool match = true;
        max_x = max_y = 0;

        for (std::size_t i = 0; i < 64; ++i)
        {
            for (std::size_t j = 0; j < 64; ++j)
            {
                std::size_t x, y;
                TableSampler::Payload payload;
                float probability;
                importance_sampler.sample(Vector2f(i / 64.0f, j / 64.0f), x, y, payload, probability);

                match = match && probability > 0.0f && probability == importance_sampler.get_pdf(x, y) && payload.m_index == y * 4 + x;
                max_x = std::max(max_x, x);
                max_y = std::max(max_y, y);
            }
        }

        return match;
    }

    TEST_CASE(Sample_GivenBlackRowAndColumns_NeverPicksThem)
    {
        // Row 1 and the last column are black.
        const float Importances[] =
        {
            1.0f, 2.0f, 3.0f, 0.0f,
            0.0f, 0.0f, 0.0f, 0.0f,
            0.5f, 0.0f, 4.0f, 0.0f,
        };

        TableSampler sampler(Importances);
        SamplerType importance_sampler(4, 3);
        importance_sampler.rebuild(sampler);

        std::size_t max_x, max_y;
        // The rows sum to 6, 0 and 4.5, so pixel (2, 2) has probability 4 / 10.5, about 0.38. A
        // max_x of 2 shows that the black column is not reached.
        EXPECT_TRUE(samples_match_pdf(importance_sampler, max_x, max_y));
        EXPECT_EQ(2, max_x);
        EXPECT_EQ(0.0f, importance_sampler.get_pdf(1, 1));
    }

    TEST_CASE(Sample_GivenSinglePixel_AlwaysPicksItWithProbabilityOne)
    {
        const float Importances[] =
        {
            0.0f, 0.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 7.0f, 0.0f,
        };

        TableSampler sampler(Importances);
        SamplerType importance_sampler(4, 2);
        importance_sampler.rebuild(sampler);

        std::size_t x, y;
        TableSampler::Payload payload;
        float probability;
        // A uniform choice would take this point to pixel (3, 0). The weights bring it to (2, 1),
        // the sole pixel with importance, with probability 7 / 7.
        importance_sampler.sample(Vector2f(0.9f, 0.1f), x, y, payload, probability);

        EXPECT_EQ(2, x);
        EXPECT_EQ(1, y);
        EXPECT_EQ(1.0f, probability);
    }

    TEST_CASE(Rebuild_GivenAbortBeforeFirstRow_PicksUniformly)
    {
        const float Importances[] =
        {
            1.0f, 0.0f, 0.0f, 0.0f,
            0.0f, 0.0f, 0.0f, 0.0f,
        };

        TableSampler sampler(Importances);
        SamplerType importance_sampler(4, 2);

        AbortSwitch abort_switch;
        // With the abort set beforehand the table has no effect. It would give pixel (0, 0)
        // probability 1; instead the eight pixels get 1/8 each and the point maps directly: 0.9 *
        // 4 = 3.6 is column 3, 0.6 * 2 = 1.2 is row 1.
        abort_switch.abort();
        importance_sampler.rebuild(sampler, &abort_switch);

        std::size_t x, y;
        TableSampler::Payload payload;
        float probability;
        importance_sampler.sample(Vector2f(0.9f, 0.6f), x, y, payload, probability);

        EXPECT_EQ(3, x);
        EXPECT_EQ(1, y);
        EXPECT_EQ(0.125f, probability);
        EXPECT_EQ(0.125f, importance_sampler.get_pdf(0, 0));
    }

    TEST_CASE(Sample_GivenWhiteImage_PicksEveryPixelWithSameProbability)
    {
        const float Importances[] =
        {
            1.0f, 1.0f, 1.0f, 1.0f,
            1.0f, 1.0f, 1.0f, 1.0f,
        };

        TableSampler sampler(Importances);
        SamplerType importance_sampler(4, 2);
        importance_sampler.rebuild(sampler);

        std::size_t max_x, max_y;
        EXPECT_TRUE(samples_match_pdf(importance_sampler, max_x, max_y));
        // Eight equal weights give 1/8 each, and the maxima below confirm that the picks reach the
        // last column and row.
        EXPECT_FEQ(0.125f, importance_sampler.get_pdf(3, 1));
        EXPECT_EQ(3, max_x);
        EXPECT_EQ(1, max_y);
    }

    TEST_CASE(Sample_GivenInPixelOutput_IsUniformWithinTheChosenPixel)
    {
        // Pixel (2, 0) is chosen by s in [0.25, 1) x [0, 0.5), pixel (1, 1) by
        // [0, 1) x [0.5, 1): the rescaled sample spans each pixel evenly.
        const float Importances[] =
        {
            1.0f, 0.0f, 3.0f, 0.0f,
            0.0f, 4.0f, 0.0f, 0.0f,
        };

        TableSampler sampler(Importances);
        SamplerType importance_sampler(4, 2);
        importance_sampler.rebuild(sampler);

        struct Row { Vector2f m_s; std::size_t m_x, m_y; Vector2f m_in_pixel; };
        // Both rows sum to 4, so each takes half of the second coordinate. In the first entry the
        // in-pixel position is (0.625 - 0.25) / 0.75 = 0.5 across and 0.25 / 0.5 = 0.5 down. The
        // second entry sits on a lower bound, which belongs to the pixel that starts there.
        const Row rows[] =
        {
            { Vector2f(0.625f, 0.25f), 2, 0, Vector2f(0.5f, 0.5f) },
            { Vector2f(0.25f, 0.0f), 2, 0, Vector2f(0.0f, 0.0f) },
            { Vector2f(0.125f, 0.125f), 0, 0, Vector2f(0.5f, 0.25f) },
            { Vector2f(0.75f, 0.875f), 1, 1, Vector2f(0.75f, 0.75f) }
        };

        for (const Row& row : rows)
        {
            std::size_t x, y;
            TableSampler::Payload payload;
            float probability;
            Vector2f in_pixel;
            importance_sampler.sample(row.m_s, x, y, payload, probability, in_pixel);

            EXPECT_EQ(row.m_x, x);
            EXPECT_EQ(row.m_y, y);
            EXPECT_EQ(importance_sampler.get_pdf(x, y), probability);
            EXPECT_FEQ_EPS(row.m_in_pixel[0], in_pixel[0], 1.0e-6f);
            EXPECT_FEQ_EPS(row.m_in_pixel[1], in_pixel[1], 1.0e-6f);
        }
    }

    TEST_CASE(Sample_GivenInPixelOutputAndNoImportance_IsTheFractionOfTheUniformChoice)
    {
        const float Importances[8] = {};

        TableSampler sampler(Importances);
        SamplerType importance_sampler(4, 2);
        importance_sampler.rebuild(sampler);

        std::size_t x, y;
        TableSampler::Payload payload;
        float probability;
        Vector2f in_pixel;
        // Scaling by the size gives pixel and fraction at once: 0.625 * 4 = 2.5 is column 2 at
        // 0.5, and 0.75 * 2 = 1.5 is row 1 at 0.5.
        importance_sampler.sample(Vector2f(0.625f, 0.75f), x, y, payload, probability, in_pixel);

        EXPECT_EQ(2, x);
        EXPECT_EQ(1, y);
        EXPECT_EQ(0.125f, probability);
        EXPECT_FEQ_EPS(0.5f, in_pixel[0], 1.0e-6f);
        EXPECT_FEQ_EPS(0.5f, in_pixel[1], 1.0e-6f);

        // A coordinate of exactly 1 scales to 4 and 2, one past the last column and row, so it
        // must be held to pixel (3, 1) with in-pixel values still below 1.
        importance_sampler.sample(Vector2f(1.0f, 1.0f), x, y, payload, probability, in_pixel);
        EXPECT_EQ(3, x);
        EXPECT_EQ(1, y);
        EXPECT_LT(1.0f, in_pixel[0]);
        EXPECT_LT(1.0f, in_pixel[1]);
    }
}
