/*
 * Times drawing pixels from a distribution built on an image, one pixel per run. The fixture reads
 * the picture, sizes the importance sampler to its canvas and rebuilds it from the pixels, which
 * must happen before the first sample. A run turns two random numbers into a pixel with its
 * payload and probability, and adds the position and probability to totals so that they are used.
 * The two random draws are part of the run.
 */
#include "foundation/image/canvasproperties.h"
#include "foundation/image/genericimagefilereader.h"
#include "foundation/image/image.h"
#include "foundation/math/rng/distribution.h"
#include "foundation/math/rng/xorshift32.h"
#include "foundation/math/sampling/imageimportancesampler.h"
#include "foundation/math/sampling/imagesampler.h"
#include "foundation/math/vector.h"
#include "foundation/utility/benchmark.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace foundation;

// One pick of a pixel by its luminance.
BENCHMARK_SUITE(Foundation_Math_Sampling_ImageImportanceSampler)
{
    typedef ImageImportanceSampler<ImageSampler::Payload, float> ImageImportanceSamplerType;

    struct Fixture
    {
        std::unique_ptr<ImageImportanceSamplerType>     m_importance_sampler;
        // Kept between runs, so successive runs continue the sequence instead of repeating the
        // same pick.
        Xorshift32                                      m_rng;
        std::uint64_t                                   m_x_total;
        std::uint64_t                                   m_y_total;
        float                                           m_probability_total;

        Fixture()
          : m_x_total(0)
          , m_y_total(0)
          , m_probability_total(0.0f)
        {
            GenericImageFileReader reader;
            // The image and the ImageSampler below last only as long as the constructor; the
            // importance sampler is what the runs use.
            const std::unique_ptr<Image> image(reader.read("unit tests/inputs/test_imageimportancesampler_doge2.exr"));

            const std::size_t width = image->properties().m_canvas_width;
            const std::size_t height = image->properties().m_canvas_height;

            m_importance_sampler.reset(new ImageImportanceSamplerType(width, height));

            ImageSampler sampler(*image);
            m_importance_sampler->rebuild(sampler);
        }
    };

    BENCHMARK_CASE_F(Sample, Fixture)
    {
        const float s0 = rand_float2(m_rng);
        const float s1 = rand_float2(m_rng);

        std::size_t x, y;
        ImageSampler::Payload payload;
        float probability;
        m_importance_sampler->sample(Vector2f(s0, s1), x, y, payload, probability);

        m_x_total += x;
        m_y_total += y;
        m_probability_total += probability;
    }
}
