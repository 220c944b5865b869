/*
 * Drives sample generators into a recording buffer and checks which sequence indices they visit,
 * what they store and what they log. The first cases use a small subclass of the generator base
 * that notes each index, so batches, abort, reset and warnings are checked without rendering. The
 * later ones build generic generators on a cropped frame and check the pixels sampled. In both,
 * generate_samples() fills the buffer and the test then reads m_samples.
 */
#include "renderer/kernel/rendering/generic/genericsamplegenerator.h"
#include "renderer/kernel/rendering/isamplegenerator.h"
#include "renderer/kernel/rendering/sampleaccumulationbuffer.h"
#include "renderer/kernel/rendering/samplegeneratorbase.h"
#include "renderer/meta/tests/globallogtestutils.h"
#include "renderer/meta/tests/renderingtestutils.h"
#include "renderer/modeling/frame/frame.h"
#include "renderer/utility/paramarray.h"

#include "foundation/image/color.h"
#include "foundation/utility/autoreleaseptr.h"
#include "foundation/utility/job/abortswitch.h"
#include "foundation/utility/statistics.h"
#include "foundation/utility/test.h"
#include "foundation/utility/tostringvector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_samplegenerator
{
    // Keeps every sample stored.
    class RecordingBuffer
      : public renderer::SampleAccumulationBuffer
    {
      public:
        std::vector<renderer::Sample> m_samples;

        void clear() override { m_samples.clear(); }

        // Appends a copy of the samples, so the record outlives the caller's array and grows over
        // several calls. The abort switch is ignored: whatever arrives is kept.
        void store_samples(
            const std::size_t           sample_count,
            const renderer::Sample      samples[],
            foundation::IAbortSwitch&   abort_switch) override
        {
            m_samples.insert(m_samples.end(), samples, samples + sample_count);
        }

        void develop_to_frame(const renderer::Frame&, foundation::IAbortSwitch&) override {}
    };

    // Records the indices it is given; each yields one sample, or an invalid one.
    class IndexGenerator
      : public renderer::SampleGeneratorBase
    {
      public:
        std::vector<std::size_t>    m_indices;
        // When set, each index reports an invalid sample and yields nothing, so a request cannot
        // be met and only the abort switch or the limit on indices ends the call.
        bool                        m_invalid = false;

        IndexGenerator(const std::size_t generator_index, const std::size_t generator_count)
          : renderer::SampleGeneratorBase(generator_index, generator_count)
        {
        }

        using renderer::SampleGeneratorBase::generate_samples;

        // Does nothing, as the tests create this generator on the stack.
        void release() override {}
        void print_settings() const override {}
        foundation::StatisticsVector get_statistics() const override { return foundation::StatisticsVector(); }

      private:
        // Declaring this two-argument overload hides the base's three-argument generate_samples(),
        // which the using-declaration above makes visible again. The return value is the number of
        // samples appended.
        std::size_t generate_samples(const std::size_t sequence_index, std::vector<renderer::Sample>& samples) override
        {
            m_indices.push_back(sequence_index);

            if (m_invalid)
            {
                signal_invalid_sample();
                return 0;
            }

            samples.push_back(renderer::Sample{ 0, 0, foundation::Color4f(1.0f) });
            return 1;
        }
    };

    // Lets unique_ptr end a generator through release() instead of delete.
    struct ReleaseDeleter
    {
        void operator()(renderer::ISampleGenerator* generator) const { generator->release(); }
    };

    // Generic generators over a position sample renderer, on a frame with a crop window.
    struct GenericGenerators
    {
        // The order of the members matters: they are initialized from top to bottom, and each one
        // below is built from those above. Destruction runs the other way, so the frame goes last.
        foundation::auto_release_ptr<renderer::Frame>                                           m_frame;
        foundation::auto_release_ptr<renderer::rendering_test::PositionSampleRendererFactory>  m_sample_renderer_factory;
        std::unique_ptr<renderer::GenericSampleGeneratorFactory>                                m_factory;

        // The crop window is given as minimum x, minimum y, maximum x and maximum y, with both
        // ends included: "10 20 12 21" covers 3 x 2 pixels.
        GenericGenerators(const char* resolution, const char* crop_window)
          : m_frame(
                renderer::rendering_test::create_frame(
                    resolution, "8 8", renderer::ParamArray().insert("crop_window", crop_window)))
          , m_sample_renderer_factory(new renderer::rendering_test::PositionSampleRendererFactory(*m_frame))
          , m_factory(
                new renderer::GenericSampleGeneratorFactory(
                    *m_frame,
                    m_sample_renderer_factory.get(),
                    renderer::ParamArray().insert("sampling_mode", "qmc")))
        {
        }

        std::unique_ptr<renderer::ISampleGenerator, ReleaseDeleter> create(const std::size_t index, const std::size_t count)
        {
            return std::unique_ptr<renderer::ISampleGenerator, ReleaseDeleter>(m_factory->create(index, count));
        }
    };

    // The end is excluded: range(67, 134) holds the 67 values 67 to 133. The result is empty when
    // begin is not below end.
    std::vector<std::size_t> range(const std::size_t begin, const std::size_t end)
    {
        std::vector<std::size_t> result;
        for (std::size_t i = begin; i < end; ++i)
            result.push_back(i);
        return result;
    }
}

TEST_SUITE(Renderer_Kernel_Rendering_SampleGenerator)
{
    using namespace foundation;
    using namespace renderer;
    using namespace test_samplegenerator;

    // With batches of 67 indices, generator 1 of 4 takes 67 to 133 and then skips the batches of
    // the other three: 67 + 4 * 67 = 335. Asking for 68 samples forces that jump.
    TEST_CASE(GenerateSamples_GivenFourGenerators_GeneratesTheSecondGeneratorsBatchesAndStartsAgainAfterReset)
    {
        IndexGenerator generator(1, 4);
        RecordingBuffer buffer;
        AbortSwitch abort_switch;

        generator.generate_samples(68, buffer, abort_switch);

        std::vector<std::size_t> expected = range(67, 134);
        expected.push_back(335);
        EXPECT_EQ(expected, generator.m_indices);
        EXPECT_EQ(68, buffer.m_samples.size());

        generator.reset();
        // The record belongs to the test class and survives reset(), so it is emptied separately.
        generator.m_indices.clear();
        generator.generate_samples(1, buffer, abort_switch);
        EXPECT_EQ(std::vector<std::size_t>{ 67 }, generator.m_indices);
    }

    TEST_CASE(GenerateSamples_GivenZeroSamples_StoresNothingAndKeepsItsPosition)
    {
        IndexGenerator generator(0, 2);
        RecordingBuffer buffer;
        AbortSwitch abort_switch;

        generator.generate_samples(0, buffer, abort_switch);

        EXPECT_TRUE(generator.m_indices.empty());
        EXPECT_TRUE(buffer.m_samples.empty());
        // Generator 0 starts at index 0, so an unchanged position reads 0.
        EXPECT_EQ(0, generator.get_sequence_index());
    }

    TEST_CASE(GenerateSamples_WhenAborted_FinishesTheBatch)
    {
        IndexGenerator generator(0, 1);
        RecordingBuffer buffer;
        AbortSwitch abort_switch;
        // The switch is set before the call, yet the whole first batch, indices 0 to 66, still
        // runs: an abort takes effect only between batches.
        abort_switch.abort();

        // Invalid samples leave the request for 1000 unmet, and logged() takes up the warnings
        // they cause.
        generator.m_invalid = true;
        global_log_test::logged([&]() { generator.generate_samples(1000, buffer, abort_switch); });

        EXPECT_EQ(range(0, 67), generator.m_indices);
    }

    TEST_CASE(GenerateSamples_GivenOnlyInvalidSamples_ReturnsAndWarnsFiveTimesThenOnce)
    {
        IndexGenerator generator(0, 1);
        generator.m_invalid = true;
        RecordingBuffer buffer;
        AbortSwitch never_set;

        const std::string log = global_log_test::logged([&]() { generator.generate_samples(250, buffer, never_set); });

        // The call gives up after many times as many indices as samples asked for.
        EXPECT_TRUE(buffer.m_samples.empty());
        // The count may pass the limit, but by less than one batch of 67 indices.
        EXPECT_TRUE(generator.m_indices.size() >= 250 * SampleGeneratorBase::MaxIndicesPerSample);
        EXPECT_TRUE(generator.m_indices.size() < 250 * SampleGeneratorBase::MaxIndicesPerSample + 67);

        std::string expected;
        for (int i = 0; i < 5; ++i)
            expected += "warning: a sample had nan, negative or infinite components and was ignored.\n";
        expected += "warning: more invalid samples found, omitting warning messages for brevity.\n";
        EXPECT_EQ(expected, log);

        // A reset starts the counting again.
        generator.reset();
        // Even a request for a single sample has to meet enough invalid ones to bring out all six
        // lines again.
        const std::string after_reset = global_log_test::logged([&]() { generator.generate_samples(1, buffer, never_set); });
        EXPECT_EQ(expected, after_reset);
    }

    TEST_CASE(Generic_GivenAOneByOneCropWindow_SamplesThatPixelAtEveryIndex)
    {
        // Equal bounds select one pixel: x from 5 to 5 and y from 7 to 7.
        GenericGenerators generators("16 16", "5 7 5 7");
        auto generator = generators.create(0, 1);
        RecordingBuffer buffer;
        AbortSwitch abort_switch;

        generator->generate_samples(67, buffer, abort_switch);

        ASSERT_EQ(67, buffer.m_samples.size());
        for (const Sample& sample : buffer.m_samples)
        {
            EXPECT_EQ(5, sample.m_x);
            EXPECT_EQ(7, sample.m_y);
        }
    }

    TEST_CASE(Generic_SamplesOnlyTheCropWindowStartingAtItsOrigin)
    {
        GenericGenerators generators("64 48", "10 20 12 21");
        auto generator = generators.create(0, 1);
        RecordingBuffer buffer;
        AbortSwitch abort_switch;

        generator->generate_samples(600, buffer, abort_switch);

        ASSERT_TRUE(buffer.m_samples.size() >= 600);
        EXPECT_EQ(10, buffer.m_samples[0].m_x);
        EXPECT_EQ(20, buffer.m_samples[0].m_y);

        // Indexed by row and column relative to the window's origin: pixel (12, 21) is
        // counts[1][2].
        std::size_t counts[2][3] = {};
        for (const Sample& sample : buffer.m_samples)
        {
            // This has to hold before the next line, where a coordinate outside the window would
            // index outside counts.
            ASSERT_TRUE(sample.m_x >= 10 && sample.m_x <= 12 && sample.m_y >= 20 && sample.m_y <= 21);
            ++counts[sample.m_y - 20][sample.m_x - 10];

            // The position sample renderer's red and green are the pixel's.
            EXPECT_EQ(static_cast<float>(sample.m_x), sample.m_color[0]);
            EXPECT_EQ(static_cast<float>(sample.m_y), sample.m_color[1]);
        }

        // The Halton points spread evenly over the window's 6 pixels.
        for (const auto& row : counts)
        {
            // An even share of 600 samples is 600 / 6 = 100 per pixel, and the bounds allow a
            // small deviation from it.
            for (const std::size_t count : row)
                EXPECT_TRUE(count >= 95 && count <= 106);
        }

        // Compares the factory's own tally with the buffer: as many samples were rendered for the
        // six pixels as were stored, so none was lost or stored twice on the way.
        EXPECT_EQ(
            static_cast<std::uint32_t>(buffer.m_samples.size()),
            generators.m_sample_renderer_factory->get_sample_count(10, 20) +
            generators.m_sample_renderer_factory->get_sample_count(11, 20) +
            generators.m_sample_renderer_factory->get_sample_count(12, 20) +
            generators.m_sample_renderer_factory->get_sample_count(10, 21) +
            generators.m_sample_renderer_factory->get_sample_count(11, 21) +
            generators.m_sample_renderer_factory->get_sample_count(12, 21));
    }
}
